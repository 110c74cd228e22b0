/*
 * Drives an event loop with a virtual clock and checks what ran, in which order and at what time.
 * Handlers write the clock's time and a name into a log, and exceptions end up in a list of
 * messages, so most tests queue work, step the loop and compare the two lists. Work enters as
 * timers, frame handlers or posted functions. The loop runs it when advance, runDue, runPending or
 * waitForBackgroundWork is called. Worker threads only post and report their end, while what they
 * posted runs on the thread that drives the loop.
 */
#include "platform/time/EventLoop.h"

#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace platform {
namespace {

// A frame lasts about 16.67 ms, so every third one falls on a whole multiple of 50 ms.
constexpr double FRAME = 1000.0 / 60.0;

class EventLoopTest : public ::testing::Test {
protected:
    EventLoopTest() {
        loop.makeCurrent();
        // Collects the messages instead of writing them to standard error, so that tests can
        // compare them.
        loop.setErrorReporter([this](const std::string& message) { errors.push_back(message); });
    }

    // Records what ran and when, as the handlers saw the clock.
    void note(const std::string& what) { log.emplace_back(loop.now(), what); }

    // Declared before the loop, which is built from it. The fixture keeps its own reference so
    // that a test can move the clock without stepping the loop.
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    EventLoop loop{clock};
    std::vector<std::pair<double, std::string>> log;
    std::vector<std::string> errors;
};

using Log = std::vector<std::pair<double, std::string>>;

TEST_F(EventLoopTest, TimersAndFramesRunInTimeOrderWithTimersFirstOnTies) {
    loop.addFrameHandler([this] { note("frame"); });
    loop.setTimeout([this] { note("t16"); }, 16);
    loop.setTimeout([this] { note("t50"); }, 50);
    loop.setTimeout([this] { note("t40"); }, 40);

    // Covers the frames at 16.67, 33.33 and 50; the next would be at 66.67. At 50 a timer and a
    // frame coincide, and the timer goes first. The clock still ends at 60, where nothing is due.
    loop.advance(60);

    Log expected{{16, "t16"}, {FRAME, "frame"}, {2 * FRAME, "frame"}, {40, "t40"}, {50, "t50"}, {50, "frame"}};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(loop.now(), 60);
}

TEST_F(EventLoopTest, FramesFallOnExactMultiplesWhateverTheSteps) {
    std::vector<double> times;
    loop.addFrameHandler([&] { times.push_back(loop.now()); });

    // 100 steps of 7 make 700, 300 more make 1000, and six frames bring it to 1100 ms, which holds
    // 1100 * 60 / 1000 = 66 frames.
    for (int i = 0; i < 100; ++i) loop.advance(7);
    loop.advance(300);
    for (int i = 0; i < 6; ++i) loop.advance(FRAME);  // fractional steps summing to 1100

    ASSERT_EQ(times.size(), 66u);
    // Compared exactly, not within a tolerance: a frame's time has to come from its number. Adding
    // up frame lengths would let rounding errors grow.
    for (size_t k = 0; k < times.size(); ++k) EXPECT_EQ(times[k], (k + 1) * 1000.0 / 60.0) << "frame " << k + 1;
    EXPECT_EQ(times[59], 1000.0);
}

TEST_F(EventLoopTest, FrameHandlersAddedOrRemovedDuringAFrame) {
    // Captured by reference, because the first handler needs this id before the second handler has
    // been added.
    EventLoop::FrameHandlerId second = 0;
    bool added = false;
    loop.addFrameHandler([&] {
        note("first");
        // Adds and removes only during the first frame; otherwise each frame would add another
        // "late".
        if (!added) {
            added = true;
            loop.addFrameHandler([this] { note("late"); });
            loop.removeFrameHandler(second);
        }
    });
    second = loop.addFrameHandler([this] { note("second"); });
    loop.addFrameHandler([this] { note("third"); });

    loop.advance(2 * FRAME);

    // A handler removed during a frame is skipped in that same frame, while one added during it
    // waits for the next and runs last.
    Log expected{{FRAME, "first"}, {FRAME, "third"}, {2 * FRAME, "first"}, {2 * FRAME, "third"}, {2 * FRAME, "late"}};
    EXPECT_EQ(log, expected);
}

TEST_F(EventLoopTest, FrameHandlerMayRemoveItself) {
    // The handler reads its own id by reference, as the id is known only once addFrameHandler has
    // returned.
    EventLoop::FrameHandlerId self = 0;
    self = loop.addFrameHandler([&] {
        note("once");
        loop.removeFrameHandler(self);
    });
    loop.addFrameHandler([this] { note("after"); });

    loop.advance(2 * FRAME);

    // Removing the running handler must not make the loop skip the one after it.
    Log expected{{FRAME, "once"}, {FRAME, "after"}, {2 * FRAME, "after"}};
    EXPECT_EQ(log, expected);
}

TEST_F(EventLoopTest, SetTimeoutAndClearTimeout) {
    EventLoop::TimerId cleared = loop.setTimeout([this] { note("cleared"); }, 30);
    // Due at 20, but the timer at 10 clears it first, so clearing also has to work in the middle
    // of an advance.
    EventLoop::TimerId clearedByEarlier = loop.setTimeout([this] { note("clearedByEarlier"); }, 20);
    loop.setTimeout(
        [&] {
            note("first");
            loop.clearTimeout(clearedByEarlier);
        },
        10);
    loop.setTimeout([this] { note("a"); }, 25);
    loop.setTimeout([this] { note("b"); }, 25);  // same time: the order they were set
    loop.clearTimeout(cleared);
    loop.clearTimeout(cleared);  // again: harmless

    loop.advance(100);

    Log expected{{10, "first"}, {25, "a"}, {25, "b"}};
    EXPECT_EQ(log, expected);
}

TEST_F(EventLoopTest, DelaysBelowTheMinimumWaitOneMillisecond) {
    // Zero, negative and NaN delays are all raised to 1 ms. The clock is not reset between rounds,
    // so they start at 0, 5 and 10.
    for (double delay : {0.0, -5.0, std::nan("")}) {
        log.clear();
        loop.setTimeout(
            [&] {
                note("outer");
                // Set at start + 1 and raised to 1 ms, so it runs at start + 2 within the same
                // advance. The minimum keeps a timer that sets itself again from holding the clock
                // still.
                loop.setTimeout([this] { note("inner"); }, 0);
            },
            delay);
        double start = loop.now();
        loop.advance(5);
        Log expected{{start + 1, "outer"}, {start + 2, "inner"}};
        EXPECT_EQ(log, expected) << "delay " << delay;
    }
}

TEST_F(EventLoopTest, ATimerSetForAPastTimeRunsAtTheNextStepWithoutMovingTheClockBack) {
    loop.advance(100);
    // Takes a point on the clock, not a delay: 40 is already 60 ms in the past.
    loop.setTimeoutAt([this] { note("late"); }, 40);
    // A step of zero still runs what is due. The handler sees 100, as time never goes back to 40.
    loop.advance(0);
    EXPECT_EQ(log, (Log{{100, "late"}}));
}

TEST_F(EventLoopTest, AnExceptionIsReportedAndTheLoopGoesOn) {
    loop.setTimeout([] { throw std::runtime_error("timer broke"); }, 10);
    loop.setTimeout([this] { note("next timer"); }, 10);
    loop.addFrameHandler([] { throw std::logic_error("frame broke"); });
    loop.addFrameHandler([this] { note("next frame handler"); });
    // An int carries no message, so it is reported as "unknown exception".
    loop.post([] { throw 42; });
    loop.post([this] { note("next posted"); });

    loop.advance(FRAME);

    // Posted work runs first, at time 0, before the clock starts to move. In each of the three
    // kinds, the handler after the failing one still runs.
    Log expected{{0, "next posted"}, {10, "next timer"}, {FRAME, "next frame handler"}};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(errors, (std::vector<std::string>{"unknown exception", "timer broke", "frame broke"}));
}

TEST_F(EventLoopTest, DefaultReporterWritesOneLineOnStderr) {
    // An empty function brings back the default reporter.
    loop.setErrorReporter({});
    ::testing::internal::CaptureStderr();
    loop.runGuarded([] { throw std::runtime_error("bad input"); });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "uncaught error: bad input\n");
}

TEST_F(EventLoopTest, AFailingReporterFallsBackToStderr) {
    loop.setErrorReporter([](const std::string&) { throw std::runtime_error("reporter broke"); });
    ::testing::internal::CaptureStderr();
    // The exception thrown by the reporter is dropped, and the message it was given goes to
    // standard error, so the first error is not lost.
    loop.runGuarded([] { throw std::runtime_error("first"); });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "uncaught error: first\n");
}

TEST_F(EventLoopTest, DrivingMisuse) {
    // The nested call throws inside the handler, so the loop reports it like any other handler
    // error. The outer advance carries on to 10.
    loop.setTimeout([this] { loop.advance(10); }, 5);
    loop.setTimeout([this] { loop.runDue(); }, 6);
    loop.advance(10);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "EventLoop::advance called from inside a handler");
    EXPECT_EQ(errors[1], "EventLoop::runDue called from inside a handler");
    EXPECT_EQ(loop.now(), 10);

    // Outside a handler the exceptions reach the caller directly.
    EXPECT_THROW(loop.advance(-1), std::invalid_argument);
    EXPECT_THROW(loop.advance(std::nan("")), std::invalid_argument);
    EXPECT_THROW(loop.setTimeout({}, 1), std::invalid_argument);
    EXPECT_THROW(loop.post({}), std::invalid_argument);

    // Only a virtual clock can be moved by hand.
    EventLoop realTime(std::make_shared<SystemClock>());
    EXPECT_THROW(realTime.advance(1), std::logic_error);
}

TEST(EventLoopCurrent, InstalledByMakeCurrentAndUninstalledByTheDestructor) {
    // A plain TEST without the fixture, whose constructor would already have installed a loop.
    EXPECT_FALSE(EventLoop::hasCurrent());
    EXPECT_THROW(EventLoop::current(), std::logic_error);
    {
        EventLoop first(std::make_shared<VirtualClock>());
        first.makeCurrent();
        EXPECT_EQ(&EventLoop::current(), &first);
        std::weak_ptr<EventLoop> ref = first.weakRef();
        {
            EventLoop second(std::make_shared<VirtualClock>());
            second.makeCurrent();
            EXPECT_EQ(&EventLoop::current(), &second);
            EventLoop unused(std::make_shared<VirtualClock>());
        }
        // Destroying the current loop leaves none installed; the earlier one does not come back by
        // itself.
        EXPECT_FALSE(EventLoop::hasCurrent());
        // The weak reference follows the life of its loop, not whether that loop is current.
        EXPECT_FALSE(ref.expired());
        // Installed again so that the check after this block covers the destructor of first as
        // well.
        first.makeCurrent();
    }
    EXPECT_FALSE(EventLoop::hasCurrent());
}

TEST_F(EventLoopTest, RunDueRunsWhatIsDueAndOnlyTheLatestOfSeveralMissedFrames) {
    loop.addFrameHandler([this] { note("frame"); });
    loop.setTimeout([this] { note("t10"); }, 10);
    loop.setTimeout([this] { note("t120"); }, 120);

    // Six frames end exactly at 100 ms. Only the latest is run, so one "frame" is logged instead
    // of six, and the timer for 120 has to wait.
    clock->setElapsed(100);  // the host slept through six frames
    loop.runDue();
    // Handlers read the clock, which a real host does not move while they run.
    EXPECT_EQ(log, (Log{{100, "t10"}, {100, "frame"}}));
    // The seventh frame, at about 116.67, comes before the timer at 120, so the wait is about
    // 16.67 ms.
    EXPECT_DOUBLE_EQ(loop.msUntilNext(), 7 * FRAME - 100);

    log.clear();
    // Written as one division to hit the frame's exact time. A value slightly below it would leave
    // the frame not yet due.
    const double seventh = 7000.0 / 60;
    clock->setElapsed(seventh);
    loop.runDue();
    EXPECT_EQ(log, (Log{{seventh, "frame"}}));
    EXPECT_DOUBLE_EQ(loop.msUntilNext(), 120 - seventh);

    loop.post([] {});
    // Posted work is due at once, so the host must not sleep.
    EXPECT_EQ(loop.msUntilNext(), 0);
}

TEST_F(EventLoopTest, FramesNoHandlerWantsLetTheHostSleepUntilATimer) {
    bool animating = false;
    // The second function tells whether the handler wants frames at the moment.
    loop.addFrameHandler([this] { note("resting"); }, [&] { return animating; });
    EXPECT_FALSE(loop.framesWanted());
    EXPECT_EQ(loop.msUntilNext(), std::numeric_limits<double>::infinity()) << "nothing at all is due";

    loop.setTimeout([this] { note("t500"); }, 500);
    EXPECT_DOUBLE_EQ(loop.msUntilNext(), 500) << "the frames in between are not waited for";

    // The loop is not told of the change, so it has to ask the handler anew each time the wait is
    // computed.
    animating = true;
    EXPECT_DOUBLE_EQ(loop.msUntilNext(), FRAME);
    animating = false;
    const auto always = loop.addFrameHandler([this] { note("always"); });
    EXPECT_DOUBLE_EQ(loop.msUntilNext(), FRAME) << "a handler without a wish always wants frames";
    loop.removeFrameHandler(always);
    EXPECT_DOUBLE_EQ(loop.msUntilNext(), 500);

    // The wish affects only how long a host may sleep. The handler still runs for both frames
    // although animating is false.
    loop.advance(2 * FRAME);
    EXPECT_EQ(log, (Log{{FRAME, "resting"}, {2 * FRAME, "resting"}})) << "a virtual clock still runs every frame";
}

TEST_F(EventLoopTest, PostedWorkFromOtherThreadsArrivesInOrderAtTheNextStep) {
    // Atomic because post calls the wake handler on the posting thread, here the worker.
    std::atomic<int> wakes = 0;
    loop.setWakeHandler([&] { ++wakes; });
    std::vector<int> delivered;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) loop.post([&delivered, i] { delivered.push_back(i); });
    });
    worker.join();
    // Posting from the worker runs nothing there; the work waits for the loop to be driven. The
    // wake handler, though, was called once for each post.
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(wakes, 100);

    loop.post([&] {
        loop.post([&] { delivered.push_back(-1); });  // posted by posted work: the next call
    });
    // Runs what was queued when the call began. The function posted from inside stays for the next
    // step, so exactly 100 numbers have been delivered so far.
    loop.runPending();
    ASSERT_EQ(delivered.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(delivered[i], i);
    loop.advance(0);
    EXPECT_EQ(delivered.back(), -1);
}

TEST_F(EventLoopTest, WaitForBackgroundWorkDeliversChainedTasks) {
    std::vector<std::thread> workers;
    std::vector<std::string> results;
    // A task whose result, delivered on the loop, starts a second task: both are waited for.
    auto startTask = [&](std::string name, auto& self) -> void {
        // Counted before the thread starts, so the wait below cannot find the count at zero while
        // a task is on its way.
        loop.beginBackgroundTask();
        workers.emplace_back([this, &results, &self, name] {
            // Posted before the task is reported as ended. In the other order the loop could see
            // no task and no posted work, and stop waiting too early.
            loop.post([&results, &self, name] {
                results.push_back(name);
                // Runs on the loop's thread, so starting another task adds to workers without a
                // race. The name passed on differs, which ends the chain after one step.
                if (name == "decode") self(std::string("decode done"), self);
            });
            loop.endBackgroundTask();
        });
    };
    startTask("load", startTask);
    startTask("decode", startTask);

    loop.waitForBackgroundWork();

    // The threads may finish in any order, so the results are sorted before they are compared.
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (std::vector<std::string>{"decode", "decode done", "load"}));
    for (auto& worker : workers) worker.join();
    // Every task begun has ended by now, so one more end has no matching begin and is refused.
    EXPECT_THROW(loop.endBackgroundTask(), std::logic_error);
}

TEST_F(EventLoopTest, FinishBeforeClockMovesDeliversBackgroundWorkAtTheOldTime) {
    // Under this policy the clock may not move on while background tasks are running.
    loop.setBackgroundPolicy(BackgroundPolicy::FinishBeforeClockMoves);
    std::thread worker;
    loop.setTimeout(
        [&] {
            loop.beginBackgroundTask();
            worker = std::thread([this] {
                loop.post([this] { note("decoded"); });
                loop.endBackgroundTask();
            });
        },
        10);

    // Would go straight from 10 to 20, but a task was begun at 10, so the loop waits there and
    // delivers the result first.
    loop.advance(20);
    // Needed even though the result has arrived: destroying a thread that was not joined ends the
    // program.
    worker.join();

    // Delivered before the clock left 10 ms, however long the worker took.
    EXPECT_EQ(log, (Log{{10, "decoded"}}));
}

}  // namespace
}  // namespace platform
