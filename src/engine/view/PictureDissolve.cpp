#include "engine/view/PictureDissolve.h"

#include <cmath>
#include <utility>

namespace engine {

PictureDissolve::~PictureDissolve() {
    if (_fadeIn) _fadeIn->kill();
    if (_fadeOut) _fadeOut->kill();
}

void PictureDissolve::change(platform::DisplayNodePtr picture, double seconds, Mode mode, std::function<void()> onEnd) {
    complete();
    platform::DisplayNodePtr old = _target.content();
    // A hidden resizer shows nothing to dissolve from: the new picture fades in from nothing.
    if (old && (old->parent() != &_target || !_target.visible())) old = nullptr;
    const bool dissolves = std::isfinite(seconds) && seconds > 0 && (old || picture);
    if (picture) {
        _target.setContent(picture);
        _target.redraw();
    } else if (!dissolves) {
        _target.setContent(nullptr);
    }
    if (!dissolves) {
        if (onEnd) onEnd();
        return;
    }

    _running = true;
    _onEnd = std::move(onEnd);
    _new = picture;
    _old = old;
    if (_old && _new) {
        // setContent took the old picture out; it goes back beneath the new one as it stood.
        _target.addChildAt(_old, _target.getChildIndex(_new.get()));
    }
    const platform::TweenVars linear{.ease = platform::Easing::linear};
    if (_new) {
        _new->setAlpha(0);
        platform::TweenVars in = linear;
        in.alpha = 1;
        in.onComplete = [this] { finish(); };
        _fadeIn = platform::Tween::to(_new, seconds, std::move(in));
    }
    if (_old && (mode == Mode::Cross || !_new)) {
        platform::TweenVars out = linear;
        out.alpha = 0;
        if (!_new) out.onComplete = [this] { finish(); };
        _fadeOut = platform::Tween::to(_old, seconds, std::move(out));
    }
}

void PictureDissolve::complete() {
    if (_running) finish();
}

void PictureDissolve::finish() {
    if (_fadeIn) _fadeIn->kill();
    if (_fadeOut) _fadeOut->kill();
    _fadeIn.reset();
    _fadeOut.reset();
    _running = false;
    if (_old) {
        if (_old->parent() == &_target) {
            if (_new)
                _target.removeChild(_old.get());
            else
                _target.setContent(nullptr);
        }
        // A picture may be shown again later; it comes back whole.
        _old->setAlpha(1);
    }
    if (_new) _new->setAlpha(1);
    _old.reset();
    _new.reset();
    if (auto onEnd = std::exchange(_onEnd, nullptr)) onEnd();
}

}  // namespace engine
