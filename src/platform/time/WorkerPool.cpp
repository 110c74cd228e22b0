/*
 * Runs queued jobs on a fixed set of threads and counts them per group. submit() raises the
 * group's count and queues the job; a worker takes the oldest job, runs it outside the lock and
 * lowers the count, and wait() sleeps until that count is zero. One mutex guards the queue and the
 * stop flag, while each group has its own.
 */
#include "platform/time/WorkerPool.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace platform {

void TaskGroup::enter() {
    std::lock_guard lock(_mutex);
    ++_pending;
}

void TaskGroup::leave() {
    std::lock_guard lock(_mutex);
    if (--_pending == 0) _idle.notify_all();
}

void TaskGroup::wait() {
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [this] { return _pending == 0; });
}

int TaskGroup::pending() const {
    std::lock_guard lock(_mutex);
    return _pending;
}

WorkerPool::WorkerPool(int workers) {
    if (workers < 1)
        throw std::invalid_argument("WorkerPool: at least one worker is needed, not " + std::to_string(workers));
    _threads.reserve(static_cast<size_t>(workers));
    for (int i = 0; i < workers; ++i) _threads.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _ready.notify_all();
    for (std::thread& thread : _threads) thread.join();
}

WorkerPool& WorkerPool::shared() {
    static WorkerPool pool(defaultSize());
    return pool;
}

int WorkerPool::defaultSize() {
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0 when the number is unknown; the clamp turns that into 1,
    // and 16 cores into 8.
    return std::clamp(static_cast<int>(cores), 1, MAX_WORKERS);
}

void WorkerPool::submit(const std::shared_ptr<TaskGroup>& group, Task task) {
    if (!group) throw std::invalid_argument("WorkerPool::submit: no task group");
    // Counted before the job is queued; a fast worker could otherwise call leave() first and take
    // the count to -1.
    group->enter();
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back({group, std::move(task)});
    }
    _ready.notify_one();
}

void WorkerPool::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(_mutex);
            _ready.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            // Work already submitted still runs, so every group's count comes back to zero.
            if (_jobs.empty()) return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        job.task();
        job.group->leave();
    }
}

}  // namespace platform
