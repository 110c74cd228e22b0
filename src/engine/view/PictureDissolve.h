// Changes what a DisplayResizer shows, at once or by dissolving the old picture into the new one
// over some seconds on the loop's clock.
//
// While a change dissolves, the old content stays in the resizer where it stood, beneath the new
// one, and the new one's opacity rises linearly from 0 to 1. Over an opaque old picture (Cover,
// for backgrounds and pictures that fill their box) that is exactly a cross-dissolve; where the
// pictures have transparent parts (Cross, for characters) the old one's opacity falls from 1 to 0
// at the same time, so what only it covered fades out too. Either way each frame draws two
// pictures at an opacity into the resizer's box and nothing more, which is what a fade costs
// over the same area.
//
// A change while another dissolves first completes the earlier one; complete() jumps to the end
// at once, as a click does. Fading out to nothing is a change to no content: the resizer is
// left empty at the end.
#pragma once

#include "platform/display/DisplayNode.h"
#include "platform/tween/Tween.h"
#include "ui/components/DisplayResizer.h"

#include <functional>
#include <memory>

namespace engine {

class PictureDissolve {
public:
    enum class Mode { Cover, Cross };

    // The resizer must outlive this.
    explicit PictureDissolve(ui::DisplayResizer& target) : _target(target) {}
    ~PictureDissolve();
    PictureDissolve(const PictureDissolve&) = delete;
    PictureDissolve& operator=(const PictureDissolve&) = delete;

    // Shows `picture` (null: nothing) in the resizer, dissolving over `seconds` when that is a
    // positive finite number, else at once; a resizer that is not visible dissolves from
    // nothing. `onEnd` runs once the picture stands alone, at the
    // end of the dissolve or on complete() (at once for a change without one). It is the last
    // thing the dissolve does, so it may destroy the dissolve.
    void change(platform::DisplayNodePtr picture, double seconds, Mode mode, std::function<void()> onEnd = {});
    // Ends a running dissolve where it would end; does nothing when none runs.
    void complete();
    bool running() const { return _running; }

private:
    void finish();

    ui::DisplayResizer& _target;
    bool _running = false;
    platform::DisplayNodePtr _old;
    platform::DisplayNodePtr _new;
    std::shared_ptr<platform::Tween> _fadeIn;
    std::shared_ptr<platform::Tween> _fadeOut;
    std::function<void()> _onEnd;
};

}  // namespace engine
