// The shaker on the virtual clock, with the run-wide random source seeded so that every run sees
// the same jumps.
#include "engine/utils/ShakeManager.h"

#include "platform/display/DisplayContainer.h"
#include "platform/system/SystemInfo.h"
#include "ui/components/Page.h"

#include <gtest/gtest.h>

#include "support/StageFixture.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using engine::ShakeManager;
using platform::Point;
using platform::SystemInfo;

namespace {

// Shakes a node on the virtual clock and checks its jumps, its return to the origin and the
// completion event. The constructor seeds the random source, puts a page on the stage and records
// where the page stands each time a completion is heard. Tests call startShake() with an
// amplitude, a delay in milliseconds and a repeat count, then advance the clock and compare
// positions. The random source is shared by the whole run, so tests that need known draws seed it
// again themselves.
class ShakeManagerTest : public ::testing::Test {
protected:
    ShakeManagerTest() {
        SystemInfo::seedRandom(20240601);
        stage.stage->addChild(screen);
        stage.flush();
        shaker.addEventListener(ShakeManager::SHAKE_COMPLETE, [this](platform::Event&) {
            completions.push_back({screen->x(), screen->y()});
        });
    }

    // The positions after each of `count` ticks of `delay` ms.
    std::vector<Point> ticks(int count, double delay) {
        std::vector<Point> seen;
        for (int i = 0; i < count; ++i) {
            stage.advance(delay);
            seen.push_back({screen->x(), screen->y()});
        }
        return seen;
    }

    testsupport::StageFixture stage;
    ui::PagePtr screen = ui::Component::create<ui::Page>();
    // Built from the page, so it has to be declared after it: members are initialised in the order
    // of declaration.
    ShakeManager shaker{screen};
    std::vector<Point> completions;
};

TEST_F(ShakeManagerTest, FiveJumpsFiftyMsApartThenBackAtRest) {
    shaker.startShake(10, 50, 5);
    // One millisecond before the first tick: starting a shake does not itself move a target that
    // is at rest.
    stage.advance(49);
    EXPECT_EQ(screen->x(), 0);
    EXPECT_EQ(screen->y(), 0);
    std::vector<Point> seen = ticks(5, 50);  // at 49 + 50·k ms: one tick each, at 50·k ms
    // Ticks 1 to 4 are jumps; the fifth one jumps, reports and puts the target back, so the
    // completion's listener sees a jump and the test sees the rest position.
    bool moved = false;
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(seen[i].x, -10);
        EXPECT_LE(seen[i].x, 10);
        EXPECT_GE(seen[i].y, -10);
        EXPECT_LE(seen[i].y, 10);
        EXPECT_EQ(seen[i].x, std::round(seen[i].x)) << "a component's position is a whole pixel";
        moved = moved || seen[i].x != 0 || seen[i].y != 0;
    }
    // The range checks alone would also pass for a page that never moved.
    EXPECT_TRUE(moved);
    EXPECT_EQ(seen[4], (Point{0, 0}));
    ASSERT_EQ(completions.size(), 1u);
    // Read inside the listener, before the page is put back, so it may be anywhere within the
    // amplitude rather than at 0.
    EXPECT_LE(std::abs(completions[0].x), 10);
    EXPECT_FALSE(shaker.shaking());
    stage.advance(500);
    EXPECT_EQ(screen->x(), 0);
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(ShakeManagerTest, EachJumpIsTakenFromTheOriginWithTwoFreshDraws) {
    // A plain node keeps fractions, so the offsets can be compared exactly. It stands away from
    // (0, 0), where a screen caught mid-slide would: the first shake puts it at the first
    // origin, (0, 0), and jumps around that.
    auto node = std::make_shared<platform::DisplayContainer>();
    node->setX(100);
    node->setY(720);
    shaker.setTarget(node);

    SystemInfo::seedRandom(7);
    // Works out the jumps in advance, drawing x before y. With amplitude 4 a draw r becomes r · 8
    // - 4, so 0.75 gives 2 and the result stays between -4 and 4.
    std::vector<Point> expected;
    for (int i = 0; i < 3; ++i) {
        double rx = SystemInfo::random();
        double ry = SystemInfo::random();
        expected.push_back({rx * 8 - 4, ry * 8 - 4});
    }
    // Rewinds to the same sequence. The comparison holds only if startShake() draws nothing itself
    // and each tick draws exactly twice.
    SystemInfo::seedRandom(7);
    // Four ticks for three compared jumps, because the last tick ends with the target back at its
    // origin.
    shaker.startShake(4, 20, 4);
    for (int i = 0; i < 3; ++i) {
        stage.advance(20);
        EXPECT_DOUBLE_EQ(node->x(), expected[i].x) << "jump " << i + 1;
        EXPECT_DOUBLE_EQ(node->y(), expected[i].y) << "jump " << i + 1;
    }
    stage.advance(20);
    EXPECT_EQ(node->x(), 0);
    EXPECT_EQ(node->y(), 0);
}

TEST_F(ShakeManagerTest, TheSameSeedGivesTheSameShake) {
    SystemInfo::seedRandom(99);
    shaker.startShake(10, 50, 5);
    std::vector<Point> first = ticks(4, 50);
    // Lets the fifth tick run, so the first shake is over before the source is seeded again.
    stage.advance(50);

    SystemInfo::seedRandom(99);
    shaker.startShake(10, 50, 5);
    EXPECT_EQ(ticks(4, 50), first);
}

TEST_F(ShakeManagerTest, SixteenJumpsOfAHundredMsLastOnePointSixSeconds) {
    shaker.startShake(20, 100, 16);
    // 16 · 100 = 1600 ms, so this stops one millisecond short of the last tick.
    stage.advance(1599);
    EXPECT_TRUE(shaker.shaking());
    EXPECT_TRUE(completions.empty());
    stage.advance(1);
    EXPECT_FALSE(shaker.shaking());
    EXPECT_EQ(completions.size(), 1u);
    EXPECT_EQ(screen->x(), 0);
    EXPECT_EQ(screen->y(), 0);
}

TEST_F(ShakeManagerTest, ASecondShakeDuringAShakeEndsWhereTheFirstStarted) {
    shaker.startShake(10, 50, 5);
    // Ticks at 50 and 100 ms have passed, so the page may stand away from its origin when the
    // second shake starts.
    stage.advance(120);
    shaker.startShake(5, 30, 3);
    // Put back at once, before any tick of the new shake. Otherwise the displaced position would
    // be taken as the new origin and the page would drift.
    EXPECT_EQ(screen->x(), 0);
    EXPECT_EQ(screen->y(), 0);
    EXPECT_EQ(shaker.originX(), 0);
    EXPECT_EQ(shaker.amplitude(), 5);
    stage.advance(1000);
    EXPECT_EQ(screen->x(), 0);
    EXPECT_EQ(screen->y(), 0);
    // The second shake is done after 3 · 30 = 90 ms. The replaced one never reports.
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(ShakeManagerTest, RepeatCountZeroShakesUntilALaterShakeRunsOut) {
    shaker.startShake(10, 50, 0);
    // A hundred ticks without an end.
    stage.advance(5000);
    EXPECT_TRUE(shaker.shaking());
    EXPECT_TRUE(completions.empty());
    // Two ticks of 50 ms fill the next 100 ms exactly; rounding up to 3 would leave the shake
    // still running at the check.
    shaker.startShake(10, 50, 2.9);  // cut to 2
    stage.advance(100);
    EXPECT_FALSE(shaker.shaking());
    EXPECT_EQ(screen->x(), 0);
    EXPECT_EQ(screen->y(), 0);
}

// endShake() only restores the position. One of three ticks has run, so the timer goes on and
// shaking() stays true.
TEST_F(ShakeManagerTest, EndShakePutsTheTargetBackWithoutStopping) {
    shaker.startShake(10, 50, 3);
    stage.advance(50);
    shaker.endShake();
    EXPECT_EQ(screen->x(), 0);
    EXPECT_EQ(screen->y(), 0);
    EXPECT_TRUE(shaker.shaking());
}

// With no target, startShake() does not start the timer, and endShake() may still be called.
TEST_F(ShakeManagerTest, WithoutATargetNothingHappens) {
    ShakeManager idle;
    EXPECT_EQ(idle.target(), nullptr);
    idle.startShake(10, 50, 5);
    EXPECT_FALSE(idle.shaking());
    idle.endShake();
    EXPECT_EQ(idle.originX(), 0);
}

TEST_F(ShakeManagerTest, ATargetThatIsDestroyedMidShakeIsNotKeptAlive) {
    auto node = std::make_shared<platform::DisplayContainer>();
    std::weak_ptr<platform::DisplayContainer> gone = node;
    shaker.setTarget(node);
    shaker.startShake(10, 50, 5);
    stage.advance(60);
    // The test held the only owning pointer, since this node was never added to the stage. Expiry
    // shows that the shaker merely observes its target; the remaining ticks must then cope with
    // having none.
    node.reset();
    EXPECT_TRUE(gone.expired());
    stage.advance(500);
    EXPECT_EQ(shaker.target(), nullptr);
}

TEST_F(ShakeManagerTest, BadValuesAreRefusedBeforeAnythingChanges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value, delay, repeatCount;
    };
    // Away from the origin (0, 0), so a refused call that had already put the target back would be
    // noticed.
    screen->setX(5);
    // Covers an amplitude that is not finite, a delay that is negative or not finite, and a repeat
    // count that is negative, NaN or, like 1e10, beyond a 32-bit integer.
    for (const Case& c : {Case{nan, 50, 5}, Case{inf, 50, 5}, Case{10, -1, 5}, Case{10, nan, 5}, Case{10, inf, 5},
                          Case{10, 50, -1}, Case{10, 50, nan}, Case{10, 50, 1e10}}) {
        EXPECT_THROW(shaker.startShake(c.value, c.delay, c.repeatCount), std::invalid_argument)
            << c.value << " " << c.delay << " " << c.repeatCount;
    }
    EXPECT_FALSE(shaker.shaking());
    EXPECT_EQ(shaker.originX(), 0);
    EXPECT_EQ(screen->x(), 5);
}

TEST(ShakeManagerLifetime, ACompletionListenerMayDropTheManager) {
    testsupport::StageFixture stage;
    auto node = std::make_shared<platform::DisplayContainer>();
    auto shaker = std::make_shared<ShakeManager>(node);
    bool heard = false;
    // Drops the last owner while the manager is still dispatching, at the second tick after 100
    // ms. The flag is set first because the reset may destroy the running listener along with the
    // manager.
    shaker->addEventListener(ShakeManager::SHAKE_COMPLETE, [&](platform::Event&) {
        heard = true;
        shaker.reset();
    });
    shaker->startShake(10, 50, 2);
    stage.advance(200);
    EXPECT_TRUE(heard);
    EXPECT_EQ(shaker, nullptr);
}

}  // namespace
