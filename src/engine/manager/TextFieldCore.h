// The registry of typewriters: every label gets exactly one TextFieldAnimation, made the first
// time the label is asked for. Entries are keyed by the label's identity and hold it weakly; the
// entry of a label that has been destroyed is dropped the next time an animation is made.
#pragma once

#include "engine/manager/TextFieldAnimation.h"
#include "platform/core/Value.h"
#include "ui/components/Label.h"

#include <cstddef>

namespace engine {

class TextFieldCore {
public:
    TextFieldCore() = delete;

    // The label's animation, made and registered when it has none. Throws std::invalid_argument
    // for a null label.
    static TextFieldAnimationPtr getAnimation(const ui::LabelPtr& label);
    // getAnimation(label)->reset(vars).
    static void anim(const ui::LabelPtr& label, const platform::MapPtr& vars = nullptr);
    static bool isFinished(const ui::LabelPtr& label);
    static void finish(const ui::LabelPtr& label);

    // The number of registered labels that are still alive.
    static std::size_t size();
};

}  // namespace engine
