// The shared pool of workers: never more tasks at once than workers, every task run once, and
// each owner waiting for its own tasks only.
#include "platform/time/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace platform {
namespace {

TEST(WorkerPoolTest, RunsEveryTaskOnceOnNoMoreThreadsThanItHas) {
    WorkerPool pool(3);
    auto group = std::make_shared<TaskGroup>();
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::atomic<int> runs{0};
    for (int i = 0; i < 200; ++i) {
        pool.submit(group, [&] {
            const int now = ++running;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {}
            std::this_thread::yield();
            --running;
            ++runs;
        });
    }
    group->wait();
    EXPECT_EQ(runs.load(), 200);
    EXPECT_EQ(group->pending(), 0);
    EXPECT_LE(most.load(), 3);
    EXPECT_GE(WorkerPool::defaultSize(), 1);
    EXPECT_LE(WorkerPool::defaultSize(), WorkerPool::MAX_WORKERS);
}

TEST(WorkerPoolTest, AGroupWaitsForItsOwnTasksNotForOthers) {
    WorkerPool pool(2);
    auto blocked = std::make_shared<TaskGroup>();
    auto mine = std::make_shared<TaskGroup>();
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    pool.submit(blocked, [&] {
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return release; });
    });
    std::atomic<bool> ran{false};
    pool.submit(mine, [&] { ran = true; });
    mine->wait();  // returns although the other group's task is still held
    EXPECT_TRUE(ran.load());
    EXPECT_EQ(blocked->pending(), 1);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    blocked->wait();
    EXPECT_EQ(blocked->pending(), 0);
}

TEST(WorkerPoolTest, DestroyingThePoolRunsWhatWasSubmitted) {
    auto group = std::make_shared<TaskGroup>();
    std::atomic<int> runs{0};
    {
        WorkerPool pool(1);
        for (int i = 0; i < 20; ++i) pool.submit(group, [&] { ++runs; });
        group->cancel();  // tasks see it and may skip their work; the count still comes back
    }
    EXPECT_EQ(runs.load(), 20);
    EXPECT_EQ(group->pending(), 0);
    EXPECT_TRUE(group->cancelled());
}

TEST(WorkerPoolTest, MisuseThrows) {
    EXPECT_THROW(WorkerPool(0), std::invalid_argument);
    WorkerPool pool(1);
    EXPECT_THROW(pool.submit(nullptr, [] {}), std::invalid_argument);
}

}  // namespace
}  // namespace platform
