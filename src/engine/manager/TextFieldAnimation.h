// Types a text into one label, one UTF-16 code unit per timer tick: after k ticks the label shows
// the first k code units of the target text. A character outside the Basic Multilingual Plane
// therefore takes two ticks (the label joins the two halves of the pair again).
//
// The label is held weakly: the animation never keeps a dialogue box alive, and once the label is
// gone it does nothing.
#pragma once

#include "platform/core/Value.h"
#include "platform/time/Timer.h"
#include "ui/components/Label.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class TextFieldAnimation {
public:
    static constexpr int DEFAULT_INTERVAL = 20;

    // Throws std::invalid_argument for a null label.
    explicit TextFieldAnimation(const ui::LabelPtr& tf);
    ~TextFieldAnimation();
    TextFieldAnimation(const TextFieldAnimation&) = delete;
    TextFieldAnimation& operator=(const TextFieldAnimation&) = delete;

    // Starts typing. Reads "text" (missing or null: the label's own current text is typed again)
    // and "interval" in milliseconds (missing or 0: DEFAULT_INTERVAL; a fraction is cut). Empties
    // the label at once; an empty text is complete at once and starts no timer. A negative or
    // non-finite interval throws std::invalid_argument before anything changes.
    void reset(const platform::MapPtr& vars = nullptr);
    // Shows the whole target text (when there is one) and stops typing.
    void finish();
    // True when the label's text equals the target text; false before the first reset().
    bool isFinished() const;

    // The text being typed (or typed); none before the first reset().
    const std::optional<std::string>& target() const { return _target; }
    // How many code units of the target the label shows now.
    size_t typedUnits() const;
    // Shows the first `units` code units of the target at once and types the rest on from there,
    // as if that much had been typed already (all of it: finish()).
    void resumeAt(size_t units);

    // Replaces the characters of the running reveal; the tick count and repeat count stay.
    void setTextArr(std::vector<std::string> chars);
    // The timer's tick delay in milliseconds; a change paces the running reveal.
    double delay() const;
    void setDelay(double ms);
    int interval() const { return _interval; }

    // The label, or null once it is gone or the animation was destroyed.
    ui::LabelPtr tf() const { return _tf.lock(); }

    // Stops for good: the timer is stopped and dropped, the label forgotten.
    void destroy();

private:
    void onTick();

    std::weak_ptr<ui::Label> _tf;
    int _interval = DEFAULT_INTERVAL;
    std::optional<std::string> _target;
    std::vector<std::string> _textArr;
    // Code units shown before the timer's first tick (resumeAt()).
    size_t _resumedAt = 0;
    std::shared_ptr<platform::Timer> _timer;
};

using TextFieldAnimationPtr = std::shared_ptr<TextFieldAnimation>;

}  // namespace engine
