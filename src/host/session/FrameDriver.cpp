#include "host/session/FrameDriver.h"

#include "platform/display/Stage.h"
#include "platform/events/Event.h"

#include <cmath>

namespace host {

namespace {

// A display within a few hertz of the frame rate (59.94 Hz, 59 Hz) gets every frame: skipping one
// now and then would make a steady movement jerk, for next to nothing saved.
constexpr int SLOWER_DISPLAY = platform::EventLoop::FRAMES_PER_SECOND - 3;

}  // namespace

FrameDriver::FrameDriver(platform::EventLoop& loop, platform::Stage& stage)
    : _loop(loop), _stage(stage), _framebuffer(platform::PixelData::make(stage.stageWidth(), stage.stageHeight())) {
    _frameHandler =
        _loop.addFrameHandler([this] { _frameRan = true; }, [this] { return _shown && (_redraw || _stage.changed()); });
}

FrameDriver::~FrameDriver() { _loop.removeFrameHandler(_frameHandler); }

bool FrameDriver::turn() {
    _loop.runDue();
    return drawIfDue();
}

bool FrameDriver::drawIfDue() {
    // Between frames the render queue may not have run yet: what it would lay out is drawn once,
    // after the frame.
    if (!_frameRan) return false;
    _frameRan = false;
    if (!_shown) return false;
    if (_displayRate > 0 && _displayRate < SLOWER_DISPLAY) {
        const auto refresh = static_cast<long long>(std::floor(_loop.now() * _displayRate / 1000.0));
        if (refresh == _lastRefresh) return false;
        _lastRefresh = refresh;
    }
    const bool forced = _redraw;
    _redraw = false;
    return draw(forced ? platform::Renderer::Redraw::Always : platform::Renderer::Redraw::IfChanged);
}

void FrameDriver::setShown(bool shown) {
    if (shown && !_shown) _redraw = true;
    _shown = shown;
}

const platform::PixelData& FrameDriver::drawNow() {
    // Listeners of RENDER run first, so layout they still owe gets into this picture. _frameRan
    // stays as it was.
    _loop.runGuarded([this] { _stage.dispatchEvent(std::make_shared<platform::Event>(platform::Event::RENDER)); });
    const bool forced = _redraw;
    _redraw = false;
    draw(forced ? platform::Renderer::Redraw::Always : platform::Renderer::Redraw::IfChanged);
    return *_framebuffer;
}

bool FrameDriver::draw(platform::Renderer::Redraw when) {
    // A replaced buffer holds no earlier picture to patch, so IfChanged becomes Always.
    if (_framebuffer->width() != _stage.stageWidth() || _framebuffer->height() != _stage.stageHeight()) {
        _framebuffer = platform::PixelData::make(_stage.stageWidth(), _stage.stageHeight());
        when = platform::Renderer::Redraw::Always;
    }
    if (!_renderer.renderStage(_stage, *_framebuffer, when)) return false;
    ++_framesDrawn;
    return true;
}

}  // namespace host
