/*
 * Darkens and clears the screen by tweening this overlay's opacity, and tells listeners when a
 * fade has run out. The three public fades first kill the tweens still in flight, then queue one
 * or two new ones, and only the last of those carries the completion callback. That callback
 * empties the shared tween list and dispatches the event. The fades are also registered under
 * their names for callers that go through reflection.
 */
#include "engine/view/FadeView.h"

#include "app/events/GameEvent.h"
#include "platform/display/Bitmap.h"
#include "platform/display/PixelData.h"

namespace engine {

namespace {

// A default argument in the header is not part of a member pointer's type, so byDefault stands in
// for it when the reflected call brings no argument.
void addFadeMethod(platform::ClassInfo& info, const char* name, void (FadeView::*fade)(double), double byDefault) {
    info.method<FadeView>(name, 0, 1, [fade, byDefault](FadeView& view, const platform::ValueList& args) {
        (view.*fade)(args.empty() ? byDefault : args[0].toNumber());
        return platform::Value();
    });
}

}  // namespace

const platform::ClassInfo& FadeView::staticClassInfo() {
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo i("engine.view::FadeView", &ui::Container::staticClassInfo());
        addFadeMethod(i, "fadeout", &FadeView::fadeout, 0.5);
        addFadeMethod(i, "fadein", &FadeView::fadein, 0.5);
        addFadeMethod(i, "fadeoutin", &FadeView::fadeoutin, 1);
        platform::ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

FadeView::FadeView(platform::MapPtr dataSource) : ui::Container(std::move(dataSource)) {}

void FadeView::preinitialize() {
    ui::Container::preinitialize();
    // Whatever lies beneath keeps receiving the pointer during a fade.
    setMouseEnabled(false);
    setMouseChildren(false);
}

void FadeView::createChildren() {
    // A black picture that the component's resize stretches over the whole overlay.
    _bgSkin = std::make_shared<platform::Bitmap>(platform::PixelData::make(100, 100, 0xFF000000));
    ui::Container::createChildren();
}

void FadeView::fadeout(double duration) {
    killFades();
    tweenAlpha(1, duration, 0, true);
}

void FadeView::fadein(double duration) {
    killFades();
    tweenAlpha(0, duration, 0, true);
}

void FadeView::fadeoutin(double duration) {
    killFades();
    tweenAlpha(1, duration / 2, 0, false);
    // With a duration of 1 the first tween runs from 0 to 0.5 s, and this one waits 0.5 s and ends
    // at 1 s.
    tweenAlpha(0, duration / 2, duration / 2, true);
}

void FadeView::killFades() {
    for (const auto& tween : _tweens) tween->kill();
    _tweens.clear();
}

void FadeView::tweenAlpha(double alpha, double duration, double delay, bool reports) {
    platform::TweenVars vars{.alpha = alpha, .delay = delay};
    if (reports) {
        // The tween holds the overlay weakly and never completes once it is gone.
        vars.onComplete = [this] { onFadeComplete(); };
    }
    _tweens.push_back(platform::Tween::to(sharedNode(), duration, std::move(vars)));
}

void FadeView::onFadeComplete() {
    // Cleared before the dispatch, because a listener may start the next fade at once and its new
    // tweens must stay in the list.
    _tweens.clear();
    dispatchEvent(std::make_shared<app::GameEvent>(FADE_COMPLETE));
}

}  // namespace engine
