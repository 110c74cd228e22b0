/*
 * Reveals a text in a label piece by piece, driven by a repeating timer. reset() fixes the target,
 * splits it into code units and starts the timer with one tick for each unit; onTick() appends the
 * unit that the tick count points to. resumeAt() restarts the timer part-way and keeps the offset
 * in _resumedAt, which onTick() and typedUnits() add to the count. Whether the reveal is finished
 * is judged by the label's text, not by the timer.
 */
#include "engine/manager/TextFieldAnimation.h"

#include "platform/core/Utf16.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace engine {

namespace {

// The text as the label's field will give it back (pairs joined, bad bytes as U+FFFD), so that
// comparing it with the label's text is meaningful.
std::string normalized(const std::string& text) { return platform::Utf16::fromUtf16(platform::Utf16::toUtf16(text)); }

// A character outside the Basic Multilingual Plane fills two elements, so "a" followed by an emoji
// of one surrogate pair gives three.
std::vector<std::string> codeUnits(const std::string& text) {
    std::u16string units = platform::Utf16::toUtf16(text);
    std::vector<std::string> chars;
    chars.reserve(units.size());
    for (char16_t unit : units) chars.push_back(platform::Utf16::fromUtf16(std::u16string_view(&unit, 1)));
    return chars;
}

int intervalOf(const platform::MapPtr& vars) {
    platform::Value given = vars ? vars->get("interval") : platform::Value();
    double ms = given.toNumber();
    // Missing, null, zero and non-numeric values all mean "not given".
    if (std::isnan(ms) || ms == 0) return TextFieldAnimation::DEFAULT_INTERVAL;
    // NaN was handled above, so this turns away negative and infinite values and those too large
    // for an int. The cast below is then always in range: 33.7 becomes 33.
    if (!(ms > 0 && ms <= std::numeric_limits<int32_t>::max()))
        throw std::invalid_argument(
            "TextFieldAnimation::reset: the interval must be between 0 and 2147483647 "
            "milliseconds, not " +
            given.toString());
    return static_cast<int>(std::trunc(ms));
}

}  // namespace

TextFieldAnimation::TextFieldAnimation(const ui::LabelPtr& tf)
    : _tf(tf), _timer(std::make_shared<platform::Timer>(DEFAULT_INTERVAL)) {
    if (!tf) throw std::invalid_argument("TextFieldAnimation: the label must not be null");
    // The callback holds a plain pointer to this object, which is why destroy() clears it before
    // letting the timer go.
    _timer->onTick([this] { onTick(); });
}

TextFieldAnimation::~TextFieldAnimation() { destroy(); }

void TextFieldAnimation::reset(const platform::MapPtr& vars) {
    // Read first because it may throw, and a refused interval must leave a running reveal as it
    // was.
    int interval = intervalOf(vars);
    ui::LabelPtr label = _tf.lock();
    if (!label || !_timer) return;
    _interval = interval;
    platform::Value text = vars ? vars->get("text") : platform::Value();
    // Without a "text" the label's own text is the target, so it has to be read before the label
    // is emptied below.
    _target = normalized(text.isNullish() ? label->text() : text.toString());
    _textArr = codeUnits(*_target);
    label->setText("");
    _resumedAt = 0;
    // A timer still running from an earlier reveal is not stopped here; its next tick finds the
    // empty list and stops it.
    if (_textArr.empty()) return;
    _timer->reset();
    _timer->setDelay(_interval);
    _timer->setRepeatCount(static_cast<int>(_textArr.size()));
    _timer->start();
}

void TextFieldAnimation::onTick() {
    ui::LabelPtr label = _tf.lock();
    if (!label || _textArr.empty()) {
        _timer->stop();
        return;
    }
    // A character sequence replaced by a shorter one has nothing left for the later ticks.
    size_t n = _resumedAt + static_cast<size_t>(_timer->currentCount());
    if (n >= 1 && n <= _textArr.size()) label->appendText(_textArr[n - 1]);
}

size_t TextFieldAnimation::typedUnits() const {
    if (!_target) return 0;
    // finish() stops the timer early, so its count would be too low once the whole text is shown.
    if (isFinished()) return _textArr.size();
    return std::min(_textArr.size(), _resumedAt + static_cast<size_t>(_timer ? _timer->currentCount() : 0));
}

void TextFieldAnimation::resumeAt(size_t units) {
    ui::LabelPtr label = _tf.lock();
    if (!label || !_timer || !_target) return;
    // Leaves at least one unit to type below, so the repeat count is never 0. With 12 units and 5
    // shown, it is 7.
    if (units >= _textArr.size()) return finish();
    std::string shown;
    for (size_t i = 0; i < units; ++i) shown += _textArr[i];
    label->setText(shown);
    _resumedAt = units;
    _timer->reset();
    _timer->setDelay(_interval);
    _timer->setRepeatCount(static_cast<int>(_textArr.size() - units));
    _timer->start();
}

void TextFieldAnimation::finish() {
    ui::LabelPtr label = _tf.lock();
    if (label && _target) label->setText(*_target);
    if (_timer) _timer->stop();
}

bool TextFieldAnimation::isFinished() const {
    ui::LabelPtr label = _tf.lock();
    return label && _target && label->text() == *_target;
}

// The target stays as it is, so finish() and isFinished() still go by the old text.
void TextFieldAnimation::setTextArr(std::vector<std::string> chars) { _textArr = std::move(chars); }

double TextFieldAnimation::delay() const { return _timer ? _timer->delay() : 0; }

void TextFieldAnimation::setDelay(double ms) {
    if (_timer) _timer->setDelay(ms);
}

// May be called again, as the destructor does after an explicit call. The other methods check for
// the missing timer or label and then do nothing or return a default.
void TextFieldAnimation::destroy() {
    if (_timer) {
        _timer->stop();
        _timer->onTick({});
        _timer.reset();
    }
    _tf.reset();
}

}  // namespace engine
