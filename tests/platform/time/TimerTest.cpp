/*
 * Runs Timer on a virtual clock, so long spans pass at once and tick times can be compared
 * exactly. The fixture makes its event loop current before a test body runs, and a timer's ticks
 * arrive while loop.advance moves the time on. Tests about order use watch(), which turns the
 * timer's events into (time, text) pairs in one log shared with the callbacks. That log fixes the
 * order within a tick: the callback first, then the TIMER listeners, then completion if the repeat
 * count is reached.
 */
#include "platform/time/Timer.h"

#include "platform/time/TimerEvent.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace {

using Log = std::vector<std::pair<double, std::string>>;

class TimerTest : public ::testing::Test {
protected:
    TimerTest() { loop.makeCurrent(); }

    // Logs every tick and completion of `timer`, both through the events and the callbacks.
    void watch(Timer& timer, const std::string& name) {
        // The name is captured by value because the listener outlives this call; the timer is
        // captured by reference, so it must stay at the same address while it is watched.
        timer.addEventListener(TimerEvent::TIMER, [this, &timer, name](Event& e) {
            EXPECT_EQ(e.target(), &timer);
            note(name + " timer " + std::to_string(timer.currentCount()));
        });
        timer.addEventListener(TimerEvent::TIMER_COMPLETE, [this, name](Event&) { note(name + " complete"); });
    }
    void note(const std::string& what) { log.emplace_back(loop.now(), what); }

    // Declared before the loop, which is built from it: members are initialised in the order of
    // declaration.
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    EventLoop loop{clock};
    Log log;
};

TEST_F(TimerTest, TicksEveryDelayFromItsStartWithoutDrift) {
    Timer timer(50);
    int ticks = 0;
    timer.onTick([&] { ++ticks; });
    // Starting at 10 ms puts the ticks at 60, 110, 160 and 210 ms, the last one at the very end of
    // the advance below.
    loop.advance(10);
    timer.start();
    loop.advance(200);
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(timer.currentCount(), 4);
    EXPECT_TRUE(timer.running());

    Timer fractional(1000.0 / 3);
    fractional.start();
    // 300 ticks of 333.33 ms fill the 100000 ms exactly, so lateness that added up from tick to
    // tick would leave the count at 299.
    loop.advance(100000);
    EXPECT_EQ(fractional.currentCount(), 300);
}

TEST_F(TimerTest, RepeatCountEndsWithOneCompletion) {
    Timer timer(100, 3);
    watch(timer, "t");
    timer.onTick([this] { note("tick callback"); });
    timer.onComplete([this, &timer] {
        // The timer has already stopped when completion is announced, which lets a handler tell a
        // finished run from a live one.
        EXPECT_FALSE(timer.running());
        note("complete callback");
    });
    timer.start();
    loop.advance(1000);

    Log expected{{100, "tick callback"}, {100, "t timer 1"}, {200, "tick callback"},     {200, "t timer 2"},
                 {300, "tick callback"}, {300, "t timer 3"}, {300, "complete callback"}, {300, "t complete"}};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(timer.running());
    EXPECT_EQ(timer.currentCount(), 3);

    // Started again after completing, it goes on counting and completes on its next tick.
    log.clear();
    // Empty functions remove the callbacks, so the second run logs the listeners' entries alone.
    timer.onTick({});
    timer.onComplete({});
    // The clock stands at 1000 ms and the count is still 3. The next tick, at 1100, makes it 4,
    // which is past the repeat count of 3 and so completes at once.
    timer.start();
    loop.advance(1000);
    EXPECT_EQ(log, (Log{{1100, "t timer 4"}, {1100, "t complete"}}));
}

// The action runs in the tick callback, ahead of the listeners, so they see its effect: after a
// reset on tick 2 the second entry reads "t timer 0", after a stop "t timer 2".
TEST_F(TimerTest, StopOrResetInsideATick) {
    struct Case {
        const char* name;
        int repeatCount;
        std::function<void(Timer&)> action;
        int expectedCount;
    };
    const std::vector<Case> cases{
        {"stop on tick 2", 0,
         [](Timer& t) {
             if (t.currentCount() == 2) t.stop();
         },
         2},
        {"reset on tick 2", 0,
         [](Timer& t) {
             if (t.currentCount() == 2) t.reset();
         },
         0},
        {"stop on the last tick", 2,
         [](Timer& t) {
             if (t.currentCount() == 2) t.stop();
         },
         2},
    };
    for (const Case& c : cases) {
        log.clear();
        Timer timer(10, c.repeatCount);
        watch(timer, "t");
        timer.onTick([&] { c.action(timer); });
        timer.start();
        loop.advance(100);
        // The stopping tick is still delivered to the listeners; nothing comes after it, not
        // even the completion.
        ASSERT_EQ(log.size(), 2u) << c.name;
        // Only the text is compared, because the cases share one loop and its time runs on from
        // case to case.
        EXPECT_EQ(log.back().second, "t timer " + std::to_string(c.expectedCount)) << c.name;
        EXPECT_FALSE(timer.running()) << c.name;
        EXPECT_EQ(timer.currentCount(), c.expectedCount) << c.name;
    }
}

// At 20 ms the callback resets and starts the timer before the listeners are told, so they log
// count 0 and the old run does not complete. The new run ticks at 30 and 40 ms and completes at
// 40.
TEST_F(TimerTest, RestartInsideTheLastTickStartsAfreshFromThatTime) {
    Timer timer(10, 2);
    watch(timer, "t");
    bool restarted = false;
    timer.onTick([&] {
        if (timer.currentCount() == 2 && !restarted) {
            // Without this flag the second run would restart itself on its own tick 2 and never
            // complete.
            restarted = true;
            timer.reset();
            timer.start();
        }
    });
    timer.start();
    loop.advance(100);
    Log expected{{10, "t timer 1"}, {20, "t timer 0"}, {30, "t timer 1"}, {40, "t timer 2"}, {40, "t complete"}};
    EXPECT_EQ(log, expected);
}

TEST_F(TimerTest, DestroyedInsideItsOwnTick) {
    auto owned = std::make_shared<Timer>(10);
    int ticks = 0;
    owned->addEventListener(TimerEvent::TIMER, [&](Event&) {
        ++ticks;
        // Lets go of the test's only reference while the event is being dispatched. It comes last
        // in the handler, as the closure and its captures may go with the timer.
        owned.reset();
    });
    owned->start();
    loop.advance(100);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(owned, nullptr);

    auto byValue = std::make_unique<Timer>(10);
    ticks = 0;
    byValue->onTick([&] {
        ++ticks;
        // The same from the callback, which belongs to the timer being destroyed.
        byValue.reset();
    });
    byValue->start();
    loop.advance(100);
    EXPECT_EQ(ticks, 1);
}

TEST_F(TimerTest, ChangingDelayAndRepeatCountWhileRunning) {
    Timer timer(100);
    watch(timer, "t");
    timer.start();
    // At 150 ms the tick of 100 ms has passed and the one due at 200 is pending; the change
    // replaces it with one at 170.
    loop.advance(150);
    timer.setDelay(20);  // the next tick one new delay after the change
    loop.advance(50);
    timer.setRepeatCount(5);
    loop.advance(100);
    Log expected{{100, "t timer 1"}, {170, "t timer 2"}, {190, "t timer 3"},
                 {210, "t timer 4"}, {230, "t timer 5"}, {230, "t complete"}};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(timer.running());

    Timer slow(100);
    slow.start();
    loop.advance(250);
    // Two ticks have passed by now, so a repeat count equal to the current count is enough to stop
    // the timer.
    slow.setRepeatCount(2);  // already past: stops without completing
    EXPECT_FALSE(slow.running());
}

TEST_F(TimerTest, DelayBelowTheMinimumAndBadRepeatCounts) {
    for (double delay : {0.0, -10.0}) {
        Timer timer(delay);
        EXPECT_EQ(timer.delay(), EventLoop::MIN_TIMER_DELAY_MS);
        timer.start();
        loop.advance(5);
        // Five ticks in 5 ms tie this check to a minimum delay of 1 ms; a larger minimum would
        // lower the count.
        EXPECT_EQ(timer.currentCount(), 5) << "delay " << delay;
        timer.setDelay(-1);
        EXPECT_EQ(timer.delay(), EventLoop::MIN_TIMER_DELAY_MS);
    }
    EXPECT_THROW(Timer(10, -1), std::invalid_argument);
    Timer timer(10);
    EXPECT_THROW(timer.setRepeatCount(-2), std::invalid_argument);
}

TEST_F(TimerTest, AStoppedTimerNeverTicksAndStartTwiceIsOneStart) {
    Timer timer(10);
    timer.start();
    // A second start that scheduled its own ticks would bring the count to 2 after 10 ms.
    timer.start();
    loop.advance(10);
    EXPECT_EQ(timer.currentCount(), 1);
    timer.stop();
    loop.advance(100);
    EXPECT_EQ(timer.currentCount(), 1);
    EXPECT_FALSE(timer.running());
}

TEST_F(TimerTest, ATimerOutlivingItsLoopStopsAndStartsOnTheNextOne) {
    auto timer = std::make_shared<Timer>(10);
    {
        EventLoop shortLived(std::make_shared<VirtualClock>());
        // Takes over from the fixture's loop, so the timer is started on the loop that is about to
        // be destroyed.
        shortLived.makeCurrent();
        timer->start();
        shortLived.advance(10);
        EXPECT_TRUE(timer->running());
    }
    EXPECT_FALSE(timer->running());
    loop.makeCurrent();
    timer->start();
    loop.advance(20);
    // One tick on the destroyed loop and two on this one: the count survives the change of loop.
    EXPECT_EQ(timer->currentCount(), 3);
}

TEST(TimerEventTest, CloneKeepsTheClass) {
    TimerEvent event(TimerEvent::TIMER_COMPLETE);
    std::shared_ptr<Event> copy = event.clone();
    // The cast fails if clone() makes a plain Event, which the type string alone would not show.
    ASSERT_NE(dynamic_cast<TimerEvent*>(copy.get()), nullptr);
    EXPECT_EQ(copy->type(), "timerComplete");
    EXPECT_EQ(copy->toString(), "[TimerEvent type=\"timerComplete\" bubbles=false cancelable=false eventPhase=0]");
}

}  // namespace
}  // namespace platform
