// The frame driver draws no more pictures than the display shows: one per refresh of a display
// slower than the frames, none while the window is hidden, a whole one when it is shown again.
#include "host/session/FrameDriver.h"
#include "platform/core/Clock.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/time/EventLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::EventLoop;

// A stage whose one shape moves on every frame, as an animation does.
class Moving {
public:
    Moving() : clock(std::make_shared<platform::VirtualClock>()), loop(clock), stage(platform::Stage::make(200, 100)) {
        platform::Clock::setCurrent(clock);
        loop.makeCurrent();
        platform::Stage* s = stage.get();
        loop.addFrameHandler([s] { s->advanceFrame(); }, [s] { return s->renderRequested(); });
        shape->graphics().beginFill(0xFF0000);
        shape->graphics().drawRect(0, 0, 10, 10);
        stage->addChild(shape);
        driver = std::make_unique<host::FrameDriver>(loop, *stage);
        loop.addFrameHandler(
            [this] {
                if (moving) shape->setX(shape->x() >= 150 ? 0 : shape->x() + 1);
            },
            [this] { return moving; });
    }

    ~Moving() {
        driver.reset();
        platform::Clock::setCurrent(std::make_shared<platform::SystemClock>());
    }

    // Pictures drawn over `frames` frames, each a turn of the host after the frame.
    long drawn(int frames) {
        const long before = driver->framesDrawn();
        for (int i = 0; i < frames; ++i) {
            loop.advance(loop.nextFrameTime() - loop.now());
            driver->drawIfDue();
        }
        return driver->framesDrawn() - before;
    }

    std::shared_ptr<platform::VirtualClock> clock;
    EventLoop loop;
    platform::StagePtr stage;
    std::shared_ptr<platform::Shape> shape = std::make_shared<platform::Shape>();
    std::unique_ptr<host::FrameDriver> driver;
    bool moving = true;
};

TEST(FrameDriver, DrawsAtMostOnePicturePerRefreshOfTheDisplay) {
    const struct {
        int rate;
        long pictures;
    } cases[] = {{0, 600}, {60, 600}, {144, 600}, {59, 600}, {50, 500}, {30, 300}, {24, 240}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        Moving screen;
        screen.drawn(1);
        screen.driver->setDisplayRate(c.rate);
        // Ten seconds may touch one refresh more than they hold.
        const long pictures = screen.drawn(10 * EventLoop::FRAMES_PER_SECOND);
        EXPECT_GE(pictures, c.pictures) << "in ten seconds";
        EXPECT_LE(pictures, c.pictures + 1) << "in ten seconds";
        // The last move is drawn once the display's next refresh comes.
        screen.moving = false;
        screen.drawn(3);
        const double x = screen.shape->x();
        EXPECT_EQ(screen.drawn(EventLoop::FRAMES_PER_SECOND), 0) << "nothing moves";
        EXPECT_FALSE(screen.stage->changed()) << "what moved last is in the picture";
        EXPECT_EQ(screen.shape->x(), x);
    }
}

TEST(FrameDriver, AHiddenWindowGetsNoPictureAndAWholeOneWhenShown) {
    Moving screen;
    screen.drawn(1);
    screen.driver->setShown(false);
    EXPECT_EQ(screen.drawn(30), 0);
    screen.moving = false;
    screen.drawn(1);
    EXPECT_FALSE(screen.loop.framesWanted()) << "no frame runs for a picture nobody sees";
    screen.driver->setShown(true);
    EXPECT_TRUE(screen.loop.framesWanted());
    EXPECT_EQ(screen.drawn(1), 1);
    EXPECT_EQ(screen.driver->repainted().size(), 1u);
    EXPECT_EQ(screen.driver->repainted()[0], (platform::Rect{0, 0, 200, 100})) << "the whole picture";
    EXPECT_EQ(screen.drawn(5), 0);
}

}  // namespace
