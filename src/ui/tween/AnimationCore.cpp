#include "ui/tween/AnimationCore.h"

#include "platform/display/Stage.h"
#include "platform/tween/Easing.h"
#include "platform/tween/Tween.h"
#include "ui/ZuvelUI.h"

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

namespace ui {

namespace {

using platform::DisplayNode;
using platform::DisplayNodePtr;
using platform::Easing;
using platform::Tween;
using platform::TweenVars;

struct TransitionParams {
    double duration = AnimationCore::DEFAULT_DURATION;
    double delay = 0;
    std::string direction;
    double x = 0;
    double y = 0;
};

// A number counts as given when it is non-zero; NaN is no number at all.
bool nonZero(double v) { return v != 0 && !std::isnan(v); }

TransitionParams readParams(const platform::MapPtr& params, const char* defaultDirection) {
    TransitionParams p;
    p.direction = defaultDirection;
    if (!params) return p;
    if (params->has("duration")) {
        double d = params->get("duration").toNumber();
        if (nonZero(d)) p.duration = d;
    }
    if (params->has("delay")) p.delay = params->get("delay").toNumber();
    if (params->has("direction")) {
        std::string dir = params->get("direction").isNullish() ? "" : params->get("direction").toString();
        if (!dir.empty()) p.direction = dir;
    }
    if (params->has("x")) {
        double v = params->get("x").toNumber();
        if (nonZero(v)) p.x = v;
    }
    if (params->has("y")) {
        double v = params->get("y").toNumber();
        if (nonZero(v)) p.y = v;
    }
    return p;
}

void placeView(DisplayNode& view, const TransitionParams& p) {
    if (p.x != 0) view.setX(p.x);
    if (p.y != 0) view.setY(p.y);
}

// A displacement along one axis: the value a slide starts from or ends at.
struct Offset {
    bool horizontal;
    double value;
};

TweenVars slideVars(Offset o, double delay, std::function<void()> onComplete = {}) {
    TweenVars v{.delay = delay, .ease = Easing::cubicInOut, .onComplete = std::move(onComplete)};
    if (o.horizontal) {
        v.x = o.value;
    } else {
        v.y = o.value;
    }
    return v;
}

Offset negated(Offset o) { return {o.horizontal, -o.value}; }

// Where the entering view of "move" starts; the leaving view ends at the opposite side. "up", the
// default, brings the new view in from below.
Offset moveOffset(const std::string& dir, double w, double h) {
    if (dir == "left") return {true, w};
    if (dir == "right") return {true, -w};
    if (dir == "down") return {false, -h};
    return {false, h};
}

// Where the entering view of "cover" starts. Here "up" brings it in from above.
Offset coverOffset(const std::string& dir, double w, double h) {
    if (dir == "left") return {true, w};
    if (dir == "right") return {true, -w};
    if (dir == "up") return {false, -h};
    return {false, h};
}

// Where the leaving view of "uncover" and removeView ends.
Offset leaveOffset(const std::string& dir, double w, double h) {
    if (dir == "left") return {true, -w};
    if (dir == "right") return {true, w};
    if (dir == "up") return {false, -h};
    return {false, h};
}

struct StageSize {
    double w;
    double h;
};

// What the size of the display area is for a view whose tree is not on a stage.
enum class OffStage { Refuse, UseToolkitStage };

StageSize stageSizeOf(const DisplayNode& node, const char* operation, const char* what,
                      OffStage offStage = OffStage::Refuse) {
    const platform::Stage* stage = node.stage();
    // The display area is the toolkit's stage even while the view's tree is not attached to it.
    if (!stage && offStage == OffStage::UseToolkitStage) stage = ZuvelUI::stage().get();
    if (!stage) {
        throw std::logic_error(std::string("AnimationCore.") + operation + ": the " + what +
                               " is not on a stage, so the stage size that the slide needs is unknown");
    }
    return {static_cast<double>(stage->stageWidth()), static_cast<double>(stage->stageHeight())};
}

bool needsStageSize(const std::string& effect) {
    return effect == AnimationCore::MOVE || effect == AnimationCore::COVER || effect == AnimationCore::UNCOVER;
}

// The completion action of a tween: removes `view` if it is still alive. The view is held weakly,
// so a transition never keeps a view alive that its owner has let go.
std::function<void()> removalOf(const DisplayNodePtr& view) {
    return [weak = std::weak_ptr<DisplayNode>(view)] {
        if (DisplayNodePtr v = weak.lock()) AnimationCore::removeViewComplete(v);
    };
}

// Exchanges two children of `parent` when `lower` does not stand below `upper`.
void ensureBelow(platform::DisplayContainer& parent, const DisplayNode& lower, const DisplayNode& upper) {
    int lowerIndex = parent.getChildIndex(&lower);
    int upperIndex = parent.getChildIndex(&upper);
    if (lowerIndex < upperIndex) return;
    parent.setChildIndex(&lower, upperIndex);
    parent.setChildIndex(&upper, lowerIndex);
}

}  // namespace

DisplayNodePtr AnimationCore::switchView(const DisplayNodePtr& oldView, const DisplayNodePtr& newView,
                                         const std::string& effect, const platform::MapPtr& params) {
    if (!oldView || !newView) return newView;
    platform::DisplayContainer* parent = oldView->parent();
    if (!parent) return newView;
    if (oldView == newView) {
        throw std::invalid_argument("AnimationCore.switchView: the old and the new view are the same object");
    }
    if (newView->parent() && newView->parent() != parent) {
        throw std::invalid_argument(
            "AnimationCore.switchView: the new view belongs to another container than the old view's parent");
    }
    StageSize size{0, 0};
    if (needsStageSize(effect)) size = stageSizeOf(*oldView, "switchView", "old view", OffStage::UseToolkitStage);

    // Holds the parent while children move inside it and tweens are made.
    auto parentRef = std::static_pointer_cast<platform::DisplayContainer>(parent->sharedNode());
    if (!newView->parent()) parent->addChildAt(newView, parent->getChildIndex(oldView.get()));

    oldView->setMouseEnabled(false);
    if (auto* oldContainer = dynamic_cast<platform::DisplayContainer*>(oldView.get())) {
        oldContainer->setMouseChildren(false);
    }

    const TransitionParams p = readParams(params, "up");
    placeView(*newView, p);
    const double d = p.duration;
    const double delay = p.delay;

    if (effect == NONE) {
        removeViewComplete(oldView);
    } else if (effect == MOVE) {
        Offset o = moveOffset(p.direction, size.w, size.h);
        Tween::from(newView, d, slideVars(o, delay));
        Tween::to(oldView, d, slideVars(negated(o), delay, removalOf(oldView)));
    } else if (effect == COVER) {
        ensureBelow(*parent, *oldView, *newView);
        Tween::from(newView, d, slideVars(coverOffset(p.direction, size.w, size.h), delay, removalOf(oldView)));
    } else if (effect == UNCOVER) {
        ensureBelow(*parent, *newView, *oldView);
        Tween::to(oldView, d, slideVars(leaveOffset(p.direction, size.w, size.h), delay, removalOf(oldView)));
    } else if (effect == FADE_IN) {
        ensureBelow(*parent, *oldView, *newView);
        newView->setAlpha(0);
        Tween::to(newView, d,
                  {.alpha = 1.0, .delay = delay, .ease = Easing::cubicInOut, .onComplete = removalOf(oldView)});
    } else if (effect == FADE_OUT) {
        ensureBelow(*parent, *newView, *oldView);
        Tween::to(oldView, d,
                  {.alpha = 0.0, .delay = delay, .ease = Easing::cubicInOut, .onComplete = removalOf(oldView)});
    } else if (effect == FADE_OUT_IN) {
        ensureBelow(*parent, *newView, *oldView);
        Tween::to(oldView, d, {.alpha = 0.0, .delay = delay, .ease = Easing::cubicInOut});
        Tween::to(newView, d,
                  {.alpha = 1.0, .delay = d + delay, .ease = Easing::cubicInOut, .onComplete = removalOf(oldView)});
    }
    return newView;
}

void AnimationCore::addView(const platform::DisplayContainerPtr& container, const DisplayNodePtr& newView,
                            const std::string&, const platform::MapPtr& params) {
    if (!container || !newView) {
        throw std::invalid_argument("AnimationCore.addView: the container or the view is missing");
    }
    const StageSize size = stageSizeOf(*container, "addView", "container");
    container->addChild(newView);
    const TransitionParams p = readParams(params, "up");
    placeView(*newView, p);
    Tween::from(newView, p.duration, slideVars(moveOffset(p.direction, size.w, size.h), p.delay));
}

void AnimationCore::removeView(const DisplayNodePtr& view, const platform::MapPtr& params) {
    if (!view) throw std::invalid_argument("AnimationCore.removeView: the view is missing");
    const StageSize size = stageSizeOf(*view, "removeView", "view");
    const TransitionParams p = readParams(params, "down");
    placeView(*view, p);
    Tween::to(view, p.duration, slideVars(leaveOffset(p.direction, size.w, size.h), p.delay, removalOf(view)));
}

void AnimationCore::removeViewComplete(const DisplayNodePtr& view) {
    if (view && view->parent()) view->removeFromParent();
}

}  // namespace ui
