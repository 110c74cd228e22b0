// A fixed set of worker threads that run submitted tasks in submission order: the program's
// reading and decoding share one such pool instead of starting a thread per file.
//
// shared() is the program's pool, one worker per core and at most MAX_WORKERS. Tasks are
// submitted with a TaskGroup, so that an owner can wait for its own tasks (and ask the ones not
// yet begun to skip their work) without waiting for anyone else's. A task must not wait for its
// own group, and catches what it can throw (it reports its own failures).
//
// Thread-safe. Destroying a pool runs the tasks already submitted, then joins the workers.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// The tasks of one owner that have been submitted and have not finished yet.
class TaskGroup {
public:
    // Blocks until every task submitted with this group has finished.
    void wait();
    // Tasks read this to skip work whose result nobody wants any more.
    void cancel() { _cancelled.store(true); }
    bool cancelled() const { return _cancelled.load(); }
    int pending() const;

private:
    friend class WorkerPool;
    void enter();
    void leave();

    mutable std::mutex _mutex;
    std::condition_variable _idle;
    int _pending = 0;
    std::atomic<bool> _cancelled{false};
};

class WorkerPool {
public:
    using Task = std::function<void()>;

    static constexpr int MAX_WORKERS = 8;

    // Throws std::invalid_argument for fewer than one worker.
    explicit WorkerPool(int workers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The program's pool of defaultSize() workers, started on first use.
    static WorkerPool& shared();
    // One per core, at least 1 and at most MAX_WORKERS.
    static int defaultSize();

    int size() const { return static_cast<int>(_threads.size()); }
    // Queues `task` for the next free worker; `group` (which must outlive the task) counts it
    // until it has run.
    void submit(const std::shared_ptr<TaskGroup>& group, Task task);

private:
    struct Job {
        std::shared_ptr<TaskGroup> group;
        Task task;
    };
    void work();

    std::mutex _mutex;
    std::condition_variable _ready;
    std::deque<Job> _jobs;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

}  // namespace platform
