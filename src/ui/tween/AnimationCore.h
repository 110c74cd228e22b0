// Animated replacement of one full-screen view by another, and sliding a single view in or out.
//
// Nothing is kept between calls: each motion lives in the tween that runs it, and the tween that
// ends a transition carries the view it takes out of the tree. Every motion uses the cubic
// ease-in-out curve. Positions of the slides are the stage's width W and height H, read when the
// tweens are made.
//
// The parameter record may hold "duration" (seconds, taken when non-zero, default 0.5), "delay"
// (seconds, taken whenever present, default 0), "direction" ("left", "right", "up", "down"; taken
// when not empty), and "x" and "y" (taken when non-zero), which are given to the view that enters
// (switchView, addView) or leaves (removeView) before its motion.
#pragma once

#include "platform/core/Value.h"
#include "platform/display/DisplayContainer.h"
#include "platform/display/DisplayNode.h"

#include <string>

namespace ui {

class AnimationCore {
public:
    AnimationCore() = delete;

    static constexpr const char* NONE = "none";
    static constexpr const char* MOVE = "move";
    static constexpr const char* COVER = "cover";
    static constexpr const char* UNCOVER = "uncover";
    static constexpr const char* FADE_IN = "fadeIn";
    static constexpr const char* FADE_OUT = "fadeOut";
    static constexpr const char* FADE_OUT_IN = "fadeOutIn";

    static constexpr double DEFAULT_DURATION = 0.5;

    // Puts `newView` in `oldView`'s place (directly below it, unless it already stands in the
    // same parent), switches the old view's pointer input off for good and runs `effect`; the old
    // view leaves the tree when the effect ends ("none": at once; an unknown effect: never).
    // Returns `newView`. A missing view or an old view without a parent changes nothing. Throws
    // std::invalid_argument when both views are the same object or the new view belongs to
    // another parent, and std::logic_error when a sliding effect finds the old view off the stage;
    // nothing is changed in either case.
    static platform::DisplayNodePtr switchView(const platform::DisplayNodePtr& oldView,
                                               const platform::DisplayNodePtr& newView,
                                               const std::string& effect = MOVE,
                                               const platform::MapPtr& params = nullptr);

    // Adds `newView` on top of `container`'s children and slides it in (default direction "up":
    // from below). `effect` has no influence. Throws std::invalid_argument for a missing argument
    // and std::logic_error when the container is not on a stage, before anything changes.
    static void addView(const platform::DisplayContainerPtr& container, const platform::DisplayNodePtr& newView,
                        const std::string& effect = MOVE, const platform::MapPtr& params = nullptr);

    // Slides `view` out (default direction "down") and then takes it out of its parent. Throws
    // std::invalid_argument for a missing view and std::logic_error when it is not on a stage.
    static void removeView(const platform::DisplayNodePtr& view, const platform::MapPtr& params = nullptr);

    // Takes `view` out of its parent if it still has one; a toolkit container is destroyed by
    // that unless its destroyOnRemove is off.
    static void removeViewComplete(const platform::DisplayNodePtr& view);
};

}  // namespace ui
