/*
 * Joins the event loop to the renderer through two flags. A frame handler on the loop sets
 * _frameRan, which drawIfDue() consumes to decide whether to render; _redraw, true from
 * construction, asks for a frame by itself and turns the next drawing into a full one. The timed
 * path and drawNow() both end in draw().
 */
#include "host/session/FrameDriver.h"

#include "platform/display/Stage.h"
#include "platform/events/Event.h"

namespace host {

FrameDriver::FrameDriver(platform::EventLoop& loop, platform::Stage& stage)
    : _loop(loop), _stage(stage), _framebuffer(platform::PixelData::make(stage.stageWidth(), stage.stageHeight())) {
    _frameHandler = _loop.addFrameHandler([this] { _frameRan = true; }, [this] { return _redraw || _stage.changed(); });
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
    const bool forced = _redraw;
    _redraw = false;
    return draw(forced ? platform::Renderer::Redraw::Always : platform::Renderer::Redraw::IfChanged);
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
