// Drives the program in real time, as a window does: each turn runs the posted work and whatever
// timers and frame fell due, and after a frame draws the stage into the frame buffer, but only
// when something on it changed, and then only the damaged part. Between turns the host sleeps for
// msUntilNext(), or until the loop's wake handler says that another thread posted work, so an
// idle screen costs little. No more pictures are drawn than the display shows: at most one per
// refresh of a display slower than the frames, and none while the window cannot be seen.
#pragma once

#include "platform/display/PixelData.h"
#include "platform/render/Renderer.h"
#include "platform/time/EventLoop.h"

#include <memory>
#include <vector>

namespace platform {
class Stage;
}

namespace host {

class FrameDriver {
public:
    // The stage's own frame handler must be on the loop already, so the picture is drawn after
    // the frame that changed it.
    FrameDriver(platform::EventLoop& loop, platform::Stage& stage);
    ~FrameDriver();
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    // One turn; true when a new picture is in framebuffer().
    bool turn();
    // The drawing half of a turn, for a host that runs the loop itself: after a frame that
    // changed something, draws the picture; true when it did.
    bool drawIfDue();
    // How long the host may sleep before the next turn.
    double msUntilNext() const { return _loop.msUntilNext(); }
    // The next frame draws the whole stage even if nothing changed (the window was exposed).
    void requestRedraw() { _redraw = true; }
    // The display's refresh rate in hertz, 0 when it is not known. Clearly below the frame rate,
    // a picture is drawn only on a frame that falls in a refresh no picture was drawn in yet;
    // what changed meanwhile waits for the next one.
    void setDisplayRate(int perSecond) { _displayRate = perSecond; }
    // Whether the window can be seen. A hidden or minimised one gets no picture, and no frame
    // runs for its sake; shown again, it gets a whole one on the next frame.
    void setShown(bool shown);
    // Runs the render pass and brings the picture up to date now: the picture a screenshot takes.
    const platform::PixelData& drawNow();
    // What the last drawing repainted of framebuffer(); a host presents only that.
    const std::vector<platform::Rect>& repainted() const { return _renderer.repainted(); }
    // Draws every picture whole instead of by damage, for comparison.
    void setWholeRedraw(bool whole) { _renderer.setWholeRedraw(whole); }

    // The last picture, of the stage's size.
    const platform::PixelData& framebuffer() const { return *_framebuffer; }
    // Pictures drawn so far.
    long framesDrawn() const { return _framesDrawn; }

private:
    bool draw(platform::Renderer::Redraw when);

    platform::EventLoop& _loop;
    platform::Stage& _stage;
    platform::Renderer _renderer;
    std::shared_ptr<platform::PixelData> _framebuffer;
    platform::EventLoop::FrameHandlerId _frameHandler = 0;
    bool _frameRan = false;
    bool _redraw = true;
    bool _shown = true;
    int _displayRate = 0;
    // The refresh of the display that the last picture was drawn in.
    long long _lastRefresh = -1;
    long _framesDrawn = 0;
};

}  // namespace host
