/*
 * Checks tweens on a virtual clock: how values move, when completions run, and what ends a tween
 * early. Tween::to and Tween::from hand their tweens to the one TweenEngine, which steps them on
 * the frames of the current event loop, so a loop must be current before a tween is made. Frames
 * come every 1000/60 ms, and the instants tested are chosen to fall on frames where exact values
 * matter. The engine outlives the tests while loops come and go, which is why several tests check
 * its active count at the end. The easing functions are tested on their own, without a loop.
 */
#include "platform/tween/Tween.h"

#include "platform/tween/TweenEngine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
namespace {

class TweenTest : public ::testing::Test {
protected:
    TweenTest() {
        loop.makeCurrent();
        // Collects the text of exceptions that the loop catches from handlers, so that a test can
        // check a failure without being ended by it.
        loop.setErrorReporter([this](const std::string& message) { errors.push_back(message); });
    }

    // Moves the virtual clock to `ms` after the start of the test.
    void at(double ms) { loop.advance(ms - loop.now()); }

    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    EventLoop loop{clock};
    std::shared_ptr<DisplayNode> node = std::make_shared<DisplayNode>();
    std::vector<std::string> errors;
};

struct Checkpoint {
    double ms;
    double x;
};

struct ValueCase {
    const char* name;
    Tween::Kind kind;
    double delaySec;
    // Null keeps the default ease that TweenVars comes with.
    Easing::Function ease;
    std::vector<Checkpoint> checkpoints;
};

// x starts at 0; each tween is 1 s long with x = 100 as its target (to) or start (from) value.
// Every checkpoint lies on a frame (multiples of 50 ms are), so the values are exact.
TEST_F(TweenTest, ValuesAtChosenInstants) {
    // The default ease-out gives 1 - 0.5 * 0.5 = 0.75 at half time, so x is 75 for a to tween and
    // 25 for a from tween, which runs from 100 back to 0. With a delay of 0.5 s, 1000 ms is half
    // way through the movement, hence 50.
    const std::vector<ValueCase> cases{
        {"to, default quadratic ease-out", Tween::Kind::To, 0, nullptr, {{0, 0}, {500, 75}, {1000, 100}, {2000, 100}}},
        {"from, default ease", Tween::Kind::From, 0, nullptr, {{0, 100}, {500, 25}, {1000, 0}, {2000, 0}}},
        {"to, linear, delay 0.5 s",
         Tween::Kind::To,
         0.5,
         Easing::linear,
         {{0, 0}, {250, 0}, {500, 0}, {1000, 50}, {1500, 100}}},
        {"from, linear, delay 0.5 s: held through the delay",
         Tween::Kind::From,
         0.5,
         Easing::linear,
         {{0, 100}, {250, 100}, {500, 100}, {1000, 50}, {1500, 0}}},
        {"to, cubic ease-in-out",
         Tween::Kind::To,
         0,
         Easing::cubicInOut,
         {{250, 6.25}, {500, 50}, {750, 93.75}, {1000, 100}}},
    };
    for (const ValueCase& c : cases) {
        // A loop of its own starts each case at 0 ms, so the checkpoint times hold without an
        // offset.
        EventLoop caseLoop(std::make_shared<VirtualClock>());
        caseLoop.makeCurrent();
        auto target = std::make_shared<DisplayNode>();
        TweenVars vars;
        vars.x = 100;
        vars.delay = c.delaySec;
        if (c.ease) vars.ease = c.ease;
        if (c.kind == Tween::Kind::To)
            Tween::to(target, 1, vars);
        else
            Tween::from(target, 1, vars);
        for (const Checkpoint& point : c.checkpoints) {
            // For the 0 ms checkpoint this advances by nothing, so a from tween must show its
            // start value before any time has passed.
            caseLoop.advance(point.ms - caseLoop.now());
            EXPECT_DOUBLE_EQ(target->x(), point.x) << c.name << " at " << point.ms << " ms";
        }
    }
}

TEST_F(TweenTest, ADelayedToTweenStartsFromTheValueFoundWhenItBegins) {
    Tween::to(node, 1, {.x = 100, .delay = 0.5, .ease = Easing::linear});
    at(250);
    // Changed during the delay. The tween begins at 500 ms from 20 and is half way at 1000: 20 +
    // 80 * 0.5 = 60. A start value taken at creation would give 50.
    node->setX(20);
    at(1000);
    EXPECT_DOUBLE_EQ(node->x(), 60);
}

TEST_F(TweenTest, SeveralPropertiesAtOnce) {
    node->setY(10);
    Tween::to(node, 0.5, {.x = 40, .y = -10, .alpha = 0, .ease = Easing::linear});
    // Half of the 0.5 s: x goes from 0 to 40, y from 10 to -10 and alpha from 1 to 0, so each is
    // at its midpoint.
    at(250);
    EXPECT_DOUBLE_EQ(node->x(), 20);
    EXPECT_DOUBLE_EQ(node->y(), 0);
    EXPECT_DOUBLE_EQ(node->alpha(), 0.5);
}

TEST_F(TweenTest, CompletionRunsOnTheFrameOnWhichTheTweenEndsAfterItsFinalValues) {
    struct Case {
        double durationSec;
        double expectedMs;
    };
    // 0.1 s ends on frame 6 exactly; 0.11 s between frames 6 and 7, so on frame 7.
    for (Case c : {Case{0.1, 100}, Case{0.11, 7000.0 / 60}, Case{0, 1000.0 / 60}}) {
        EventLoop caseLoop(std::make_shared<VirtualClock>());
        caseLoop.makeCurrent();
        auto target = std::make_shared<DisplayNode>();
        std::vector<std::pair<double, double>> completions;  // (time, x seen)
        Tween::to(target, c.durationSec,
                  {.x = 30, .onComplete = [&] { completions.emplace_back(caseLoop.now(), target->x()); }});
        caseLoop.advance(500);
        ASSERT_EQ(completions.size(), 1u) << c.durationSec;
        EXPECT_DOUBLE_EQ(completions[0].first, c.expectedMs) << c.durationSec;
        // Compared exactly: a tween that ends between two frames must land on its target, not run
        // past it or stop just short.
        EXPECT_EQ(completions[0].second, 30) << c.durationSec;
    }
}

// The overlay pattern: fade to black over half the time, back over the second half.
TEST_F(TweenTest, TwoTweensOfOnePropertyHandOverAtTheDelay) {
    node->setAlpha(0);
    std::vector<std::string> done;
    Tween::to(node, 0.5,
              {.alpha = 1, .onComplete = [&] { done.push_back("in at " + std::to_string(int(loop.now()))); }});
    // Made while alpha is still 0, its own target. It fades from 1 because it reads its start
    // value when the delay ends, after the first tween has arrived.
    Tween::to(node, 0.5, {.alpha = 0, .delay = 0.5, .onComplete = [&] {
                              done.push_back("out at " + std::to_string(int(loop.now())));
                          }});
    at(500);
    EXPECT_EQ(node->alpha(), 1);
    at(750);
    EXPECT_DOUBLE_EQ(node->alpha(), 0.25);  // 1 - quadOut(0.5)
    at(1000);
    EXPECT_EQ(node->alpha(), 0);
    EXPECT_EQ(done, (std::vector<std::string>{"in at 500", "out at 1000"}));
    EXPECT_EQ(TweenEngine::instance().activeCount(), 0u);
}

TEST_F(TweenTest, KillStopsWithoutCompletion) {
    auto other = std::make_shared<DisplayNode>();
    int completions = 0;
    auto first = Tween::to(node, 1, {.x = 100, .onComplete = [&] { ++completions; }});
    Tween::to(node, 1, {.y = 100, .onComplete = [&] { ++completions; }});
    Tween::to(other, 1, {.x = 100, .ease = Easing::linear});
    at(500);
    // Ends this one tween through its handle and leaves x at 75; the tween of y on the same node
    // runs on.
    first->kill();
    EXPECT_FALSE(first->active());
    at(600);
    // Goes by target, so it ends the remaining tween of the node at 600 ms, while the one on the
    // other node reaches 100.
    Tween::killTweensOf(node.get());
    at(2000);
    EXPECT_DOUBLE_EQ(node->x(), 75);
    EXPECT_DOUBLE_EQ(node->y(), 84);  // quadOut(0.6) * 100
    EXPECT_EQ(other->x(), 100);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(TweenEngine::instance().activeCount(), 0u);
}

TEST_F(TweenTest, ATargetDestroyedMidTweenEndsItSilently) {
    int completions = 0;
    auto tween = Tween::to(node, 1, {.x = 100, .onComplete = [&] { ++completions; }});
    at(500);
    // The test's only reference. A tween that owned its target would keep the node alive, and
    // target() would not become null.
    node.reset();
    at(2000);
    EXPECT_FALSE(tween->active());
    EXPECT_EQ(tween->target(), nullptr);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(TweenEngine::instance().activeCount(), 0u);
}

TEST_F(TweenTest, ChainedTweenFromACompletionAndAFailingCompletion) {
    auto other = std::make_shared<DisplayNode>();
    Tween::to(node, 0.5, {.x = 50, .onComplete = [&] {
                              // Adds a tween while the engine is still handling the end of this
                              // one, so the engine must cope with its tweens changing during a
                              // step. The new tween starts at 500 ms from 50 and is at 25 by 750.
                              Tween::to(node, 0.5, {.x = 0, .ease = Easing::linear});
                              // Thrown after the chained tween is made: the failure reaches the
                              // error reporter and undoes neither that tween nor the step of the
                              // others.
                              throw std::runtime_error("completion broke");
                          }});
    Tween::to(other, 1, {.x = 100, .ease = Easing::linear});
    at(500);
    EXPECT_EQ(errors, (std::vector<std::string>{"completion broke"}));
    EXPECT_EQ(node->x(), 50);
    EXPECT_DOUBLE_EQ(other->x(), 50);  // stepped on the same frame, after the failure
    at(750);
    EXPECT_DOUBLE_EQ(node->x(), 25);
}

TEST_F(TweenTest, AnEngineAttachedFirstSetsValuesBeforeLaterFrameHandlers) {
    // Must come before addFrameHandler: handlers run in the order they were added, and a handler
    // added ahead of the engine would see x before this frame's step.
    TweenEngine::instance().attach(loop);
    std::vector<double> seen;
    loop.addFrameHandler([&] { seen.push_back(node->x()); });
    // Lasts a single frame, so the one value seen is already the final 10.
    Tween::to(node, 1.0 / 60, {.x = 10});
    at(1000.0 / 60);
    EXPECT_EQ(seen, std::vector<double>{10});
}

TEST_F(TweenTest, TweensOfAReplacedLoopAreDropped) {
    std::shared_ptr<Tween> old;
    {
        EventLoop earlier(std::make_shared<VirtualClock>());
        earlier.makeCurrent();
        // Belongs to the loop that is destroyed at the end of this block, with the tween still
        // unfinished.
        old = Tween::to(node, 1, {.x = 100});
    }
    loop.makeCurrent();
    // Making a tween on the new loop must not revive the old one: the count is 1 and x stays at 0,
    // although both tweens have the same node.
    Tween::to(node, 1, {.y = 100});
    EXPECT_FALSE(old->active());
    EXPECT_EQ(TweenEngine::instance().activeCount(), 1u);
    at(1000);
    EXPECT_EQ(node->x(), 0);
    EXPECT_EQ(node->y(), 100);
}

TEST_F(TweenTest, Misuse) {
    // The fixture's loop is current here, so the null target is the only reason to throw.
    EXPECT_THROW(Tween::to(nullptr, 1, {.x = 1}), std::invalid_argument);
    {
        EventLoop temporary(std::make_shared<VirtualClock>());
        // Takes the place of the fixture's loop and leaves no loop current when it is destroyed;
        // the earlier one does not come back by itself.
        temporary.makeCurrent();
    }
    ASSERT_FALSE(EventLoop::hasCurrent());
    EXPECT_THROW(Tween::to(node, 1, {.x = 1}), std::logic_error);
}

struct EaseCase {
    const char* name;
    Easing::Function ease;
    double t;
    double expected;
};

TEST(EasingTest, Values) {
    // The in-out curves are sampled on both sides of 0.5, where their two halves meet. Cubic at
    // 0.25 is 4 * 0.25^3 = 0.0625, and at 0.9 it is 1 - 4 * 0.1^3 = 0.996.
    const std::vector<EaseCase> cases{
        {"linear", Easing::linear, 0.3, 0.3},           {"quadIn", Easing::quadIn, 0.5, 0.25},
        {"quadOut", Easing::quadOut, 0.5, 0.75},        {"quadInOut", Easing::quadInOut, 0.25, 0.125},
        {"quadInOut", Easing::quadInOut, 0.75, 0.875},  {"cubicIn", Easing::cubicIn, 0.5, 0.125},
        {"cubicOut", Easing::cubicOut, 0.5, 0.875},     {"cubicInOut", Easing::cubicInOut, 0.25, 0.0625},
        {"cubicInOut", Easing::cubicInOut, 0.5, 0.5},   {"cubicInOut", Easing::cubicInOut, 0.75, 0.9375},
        {"cubicInOut", Easing::cubicInOut, 0.9, 0.996},
    };
    for (const EaseCase& c : cases) EXPECT_NEAR(c.ease(c.t), c.expected, 1e-12) << c.name << "(" << c.t << ")";

    for (Easing::Function ease : {Easing::linear, Easing::quadIn, Easing::quadOut, Easing::quadInOut, Easing::cubicIn,
                                  Easing::cubicOut, Easing::cubicInOut}) {
        // The ends are compared without a tolerance: a tween must start and finish on the exact
        // values.
        EXPECT_EQ(ease(0), 0);
        EXPECT_EQ(ease(1), 1);
    }
}

}  // namespace
}  // namespace platform
