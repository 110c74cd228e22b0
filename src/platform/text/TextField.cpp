// Sections: construction and reflection; text; formats; box, measures and flags; selection;
// layout and painting support; editing by the user.
#include "platform/text/TextField.h"

#include "platform/core/Utf16.h"
#include "platform/display/Stage.h"
#include "platform/events/KeyEvent.h"
#include "platform/events/PointerEvent.h"
#include "platform/events/TextInputEvent.h"
#include "platform/text/TextFieldPainter.h"

#include <climits>
#include <cmath>
#include <stdexcept>

namespace platform {

namespace {

// Largest size, spacing or margin that checkFormat accepts; negated, it is the lower bound of
// leading, indent and letter spacing. The limit itself passes.
constexpr double FORMAT_LIMIT = 10000;

bool isLineBreak(char32_t c) { return c == U'\r' || c == U'\n' || c == 0x2028 || c == 0x2029; }

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

// An unset attribute passes, since a format may be partial. The isfinite test is needed because
// NaN compares false with both bounds and would otherwise get through.
void checkFinite(const std::optional<double>& v, double low, const char* attribute, const char* operation) {
    if (!v) return;
    if (!std::isfinite(*v) || *v < low || *v > FORMAT_LIMIT)
        throw std::invalid_argument(std::string(operation) + ": the " + attribute + " " + std::to_string(*v) +
                                    " is outside [" + std::to_string(low) + ", " + std::to_string(FORMAT_LIMIT) + "]");
}

// The setters call this before they touch any state, so a format that throws leaves the field as
// it was.
void checkFormat(const TextFormat& f, const char* operation) {
    if (f.size && !(std::isfinite(*f.size) && *f.size > 0 && *f.size <= FORMAT_LIMIT))
        throw std::invalid_argument(std::string(operation) + ": the size " + std::to_string(*f.size) +
                                    " is not in (0, 10000] pixels");
    if (f.align && *f.align != TextFormat::ALIGN_LEFT && *f.align != TextFormat::ALIGN_CENTER &&
        *f.align != TextFormat::ALIGN_RIGHT)
        throw std::invalid_argument(std::string(operation) + ": unknown paragraph alignment \"" + *f.align +
                                    "\" (left, center or right)");
    checkFinite(f.leading, -FORMAT_LIMIT, "leading", operation);
    checkFinite(f.indent, -FORMAT_LIMIT, "indent", operation);
    checkFinite(f.letterSpacing, -FORMAT_LIMIT, "letter spacing", operation);
    checkFinite(f.leftMargin, 0, "left margin", operation);
    checkFinite(f.rightMargin, 0, "right margin", operation);
}

// [begin, end) from the (-1, -1) / (begin, -1) / (begin, end) forms of a range.
std::pair<size_t, size_t> characterRange(int begin, int end, size_t length, const char* operation) {
    // Indices count UTF-16 units. In a text of 5, (-1, -1) gives [0, 5), (2, -1) gives [2, 3), and
    // (5, -1) throws because it becomes [5, 6). An empty range is refused too, except that the
    // whole of an empty text gives [0, 0).
    if (begin == -1 && end == -1) return {0, length};
    if (end == -1) end = begin + 1;
    if (begin < 0 || end <= begin || static_cast<size_t>(end) > length)
        throw std::out_of_range(std::string(operation) + ": the range [" + std::to_string(begin) + ", " +
                                std::to_string(end) + ") is not within a text of " + std::to_string(length) +
                                " characters");
    return {static_cast<size_t>(begin), static_cast<size_t>(end)};
}

// Sets every attribute, because the runs made from the default format must hold complete formats.
// setDefaultTextFormat only merges into it, so it stays complete.
TextFormat completeDefaultFormat() {
    TextFormat f(TextField::DEFAULT_FONT, TextField::DEFAULT_SIZE, 0x000000, TextFormat::ALIGN_LEFT);
    f.bold = false;
    f.italic = false;
    f.underline = false;
    f.leading = 0;
    f.indent = 0;
    f.letterSpacing = 0;
    f.leftMargin = 0;
    f.rightMargin = 0;
    return f;
}

// An index that moves with an edit of [begin, end) into `inserted` units: indices after the
// edited range shift, indices inside it go to the end of the new text.
size_t moveWithEdit(size_t index, size_t begin, size_t end, size_t inserted) {
    // This test also catches an insertion exactly at the index, so a caret standing there ends up
    // after the new units. Replacing [2, 5) by one unit takes index 7 to 5 and index 4 to 3, and
    // leaves index 2 where it is.
    if (index >= end) return index - (end - begin) + inserted;
    if (index > begin) return begin + inserted;
    return index;
}

}  // namespace

// ---- construction and reflection ----

TextField::TextField() : _defaultFormat(completeDefaultFormat()) {
    TextFieldPainter::ensureRegistered();
    // The field's own listeners capture `this`: they are stored in the field and die with it, and
    // a dispatch holds the field while they run.
    addEventListener(
        KeyEvent::KEY_DOWN, [this](Event& e) { onKeyDown(static_cast<KeyEvent&>(e)); }, false, INT_MIN);
    addEventListener(
        KeyEvent::KEY_UP, [this](Event& e) { onKeyUp(static_cast<KeyEvent&>(e)); }, false, INT_MIN);
    // Highest priority, so that the field can stop the host's event before other listeners get it.
    // The key handlers above have the lowest, so that a listener can prevent the default before
    // onKeyDown checks for it.
    addEventListener(
        TextInputEvent::TEXT_INPUT, [this](Event& e) { onTextInput(e); }, false, INT_MAX);
    addEventListener(PointerEvent::PRESS, [this](Event& e) { onPress(static_cast<PointerEvent&>(e)); });
    addEventListener(Event::FOCUS_IN, [this](Event& e) { onFocusChange(e); });
    addEventListener(Event::FOCUS_OUT, [this](Event& e) { onFocusChange(e); });
}

TextField::~TextField() = default;

// The initialiser of `info` runs once, on the first call: it fills the ClassInfo and enters it in
// the ClassRegistry. Values are converted to C++ types here, while range checks are left to the
// methods called.
const ClassInfo& TextField::staticClassInfo() {
    static const ClassInfo& info = []() -> const ClassInfo& {
        static ClassInfo i("platform.text::TextField", &DisplayNode::staticClassInfo());
        i.property<TextField>(
            "text", [](const TextField& f) { return Value(f.text()); },
            [](TextField& f, const Value& v) { f.setText(v.toString()); });
        i.property<TextField>("length", [](const TextField& f) { return Value(f.length()); });
        i.property<TextField>("textWidth", [](const TextField& f) { return Value(f.textWidth()); });
        i.property<TextField>("textHeight", [](const TextField& f) { return Value(f.textHeight()); });
        i.property<TextField>("numLines", [](const TextField& f) { return Value(f.numLines()); });
        // Reading gives a copy, so changing the returned object has no effect on the field until
        // it is assigned back.
        i.property<TextField>(
            "defaultTextFormat",
            [](const TextField& f) { return Value(std::make_shared<TextFormat>(f.defaultTextFormat())); },
            [](TextField& f, const Value& v) {
                auto format = v.asObjectOf<TextFormat>();
                if (!format)
                    throw std::runtime_error(std::string("TextField.defaultTextFormat expects a TextFormat, got ") +
                                             v.typeOf());
                f.setDefaultTextFormat(*format);
            });
        i.property<TextField>(
            "autoSize", [](const TextField& f) { return Value(f.autoSize()); },
            [](TextField& f, const Value& v) { f.setAutoSize(v.toString()); });
        i.property<TextField>(
            "type", [](const TextField& f) { return Value(f.type()); },
            [](TextField& f, const Value& v) { f.setType(v.toString()); });
        i.property<TextField>(
            "restrict", [](const TextField& f) { return f.restrict() ? Value(*f.restrict()) : Value(nullptr); },
            [](TextField& f, const Value& v) {
                f.setRestrict(v.isNullish() ? std::nullopt : std::optional<std::string>(v.toString()));
            });
        i.property<TextField>(
            "maxChars", [](const TextField& f) { return Value(f.maxChars()); },
            [](TextField& f, const Value& v) { f.setMaxChars(v.toInt32()); });
        // `i` has static storage, so the lambda uses it without a capture. The member pointers are
        // captured by value because the accessors run long after `flag` has returned.
        auto flag = [](const char* name, bool (TextField::*get)() const, void (TextField::*set)(bool)) {
            i.property<TextField>(
                name, [get](const TextField& f) { return Value((f.*get)()); },
                [set](TextField& f, const Value& v) { (f.*set)(v.toBoolean()); });
        };
        flag("wordWrap", &TextField::wordWrap, &TextField::setWordWrap);
        flag("multiline", &TextField::multiline, &TextField::setMultiline);
        flag("displayAsPassword", &TextField::displayAsPassword, &TextField::setDisplayAsPassword);
        flag("background", &TextField::background, &TextField::setBackground);
        flag("border", &TextField::border, &TextField::setBorder);
        flag("selectable", &TextField::selectable, &TextField::setSelectable);
        i.property<TextField>(
            "backgroundColor", [](const TextField& f) { return Value::integer(f.backgroundColor()); },
            [](TextField& f, const Value& v) { f.setBackgroundColor(v.toUint32()); });
        i.property<TextField>(
            "borderColor", [](const TextField& f) { return Value::integer(f.borderColor()); },
            [](TextField& f, const Value& v) { f.setBorderColor(v.toUint32()); });
        i.property<TextField>("caretIndex", [](const TextField& f) { return Value(f.caretIndex()); });
        i.property<TextField>("selectionBeginIndex", [](const TextField& f) { return Value(f.selectionBeginIndex()); });
        i.property<TextField>("selectionEndIndex", [](const TextField& f) { return Value(f.selectionEndIndex()); });
        i.method<TextField>("appendText", 1, 1, [](TextField& f, const ValueList& a) {
            f.appendText(a[0].toString());
            return Value();
        });
        i.method<TextField>("replaceText", 3, 3, [](TextField& f, const ValueList& a) {
            f.replaceText(a[0].toInt32(), a[1].toInt32(), a[2].toString());
            return Value();
        });
        i.method<TextField>("setSelection", 2, 2, [](TextField& f, const ValueList& a) {
            f.setSelection(a[0].toInt32(), a[1].toInt32());
            return Value();
        });
        i.method<TextField>("setTextFormat", 1, 3, [](TextField& f, const ValueList& a) {
            auto format = a[0].asObjectOf<TextFormat>();
            if (!format)
                throw std::runtime_error(std::string("TextField.setTextFormat expects a TextFormat, got ") +
                                         a[0].typeOf());
            // A missing index becomes -1, which characterRange reads as the whole text when both
            // are missing and as a single character when only the end is.
            f.setTextFormat(*format, a.size() > 1 ? a[1].toInt32() : -1, a.size() > 2 ? a[2].toInt32() : -1);
            return Value();
        });
        i.method<TextField>("getTextFormat", 0, 2, [](TextField& f, const ValueList& a) {
            return Value(std::make_shared<TextFormat>(
                f.getTextFormat(a.size() > 0 ? a[0].toInt32() : -1, a.size() > 1 ? a[1].toInt32() : -1)));
        });
        i.constructible<TextField>();
        ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

// ---- text ----

const std::string& TextField::text() const {
    // The UTF-8 form is made on demand and kept until replaceUnits clears _utf8Valid. The
    // reference returned is to this cache, so its contents change with the first call after an
    // edit.
    if (!_utf8Valid) {
        _utf8 = Utf16::fromUtf16(_text);
        _utf8Valid = true;
    }
    return _utf8;
}

// The whole old text is replaced, so the new one is entirely in the default format. Setting the
// text the field already has changes nothing, and the formats stay.
void TextField::setText(std::string_view utf8) { replaceUnits(0, _text.size(), Utf16::toUtf16(utf8)); }

void TextField::appendText(std::string_view utf8) {
    if (utf8.empty()) return;
    replaceUnits(_text.size(), _text.size(), Utf16::toUtf16(utf8));
}

// Equal begin and end insert without removing anything.
void TextField::replaceText(int begin, int end, std::string_view utf8) {
    if (begin < 0 || end < begin || static_cast<size_t>(end) > _text.size())
        throw std::out_of_range("replaceText: the range [" + std::to_string(begin) + ", " + std::to_string(end) +
                                ") is not within a text of " + std::to_string(_text.size()) + " characters");
    replaceUnits(static_cast<size_t>(begin), static_cast<size_t>(end), Utf16::toUtf16(utf8));
}

// setText, appendText, replaceText and the user's edits all pass through here, which keeps _text,
// _runs, both selection ends and the UTF-8 cache in step. New units take _defaultFormat, whatever
// format their neighbours have. The caller must make sure that begin <= end <= _text.size().
void TextField::replaceUnits(size_t begin, size_t end, const std::u16string& units) {
    if (begin == end && units.empty()) return;
    if (begin == 0 && end == _text.size() && units == _text) return;
    // Text added at the end (a line typing out) usually leaves what came before where it was;
    // then only the added characters need drawing. A focused field may move its caret and
    // selection, so it is drawn whole.
    const size_t kept = _text.size();
    const bool appending =
        end == kept && (begin == kept || (begin == 0 && units.compare(0, kept, _text) == 0)) && !hasFocus() && stage();
    Rect keptEnd;
    Point origin;
    if (appending) {
        // Has to be measured before the edit, because the field has one layout and layout()
        // rebuilds it once _layoutStale is set.
        keptEnd = layout().caretRect(kept);
        origin = textOrigin();
    }
    _text.replace(begin, end - begin, units);
    _runs.replace(begin, end, units.size(), _defaultFormat);
    _anchor = moveWithEdit(_anchor, begin, end, units.size());
    _caret = moveWithEdit(_caret, begin, end, units.size());
    _utf8Valid = false;
    if (!appending) {
        contentChanged();
        return;
    }
    _layoutStale = true;
    // Remembered because applyAutoSize may resize the box or shift x, and then what was drawn
    // before has moved as well.
    const double boxWidth = _boxWidth, boxHeight = _boxHeight, left = x();
    applyAutoSize();
    if (_boxWidth != boxWidth || _boxHeight != boxHeight || x() != left || !(layout().caretRect(kept) == keptEnd) ||
        !(textOrigin() == origin)) {
        markDirty();
        return;
    }
    // rangeRects answers in layout coordinates; adding the origin turns them into the field's own,
    // which markDirty takes.
    Rect added;
    for (const Rect& r : layout().rangeRects(kept, _text.size()))
        added = added.unionWith({origin.x + r.x, origin.y + r.y, r.width, r.height});
    // Glyphs may reach a little past their logical boxes (overhangs, accents).
    markDirty(added.inflated(std::max(2.0, added.height / 2)));
}

// ---- formats ----

void TextField::setDefaultTextFormat(const TextFormat& format) {
    checkFormat(format, "setDefaultTextFormat");
    // Attributes that `format` leaves unset keep their former defaults. Characters already in the
    // text keep the formats they have.
    TextFormat merged = _defaultFormat;
    merged.merge(format);
    if (merged == _defaultFormat) return;
    _defaultFormat = std::move(merged);
    // The default format shapes the layout only as the paragraph format of an empty text.
    if (_text.empty()) contentChanged();
}

void TextField::setTextFormat(const TextFormat& format, int begin, int end) {
    checkFormat(format, "setTextFormat");
    if (begin == -1 && end == -1 && _text.empty()) return;
    auto [from, to] = characterRange(begin, end, _text.size(), "setTextFormat");
    // apply reports whether any format really changed, so setting a format again costs no new
    // layout.
    if (_runs.apply(from, to, format)) contentChanged();
}

TextFormat TextField::getTextFormat(int begin, int end) const {
    // An empty text has no runs, and FormatRuns::common reads a run without checking, so this case
    // must be answered before it.
    if (begin == -1 && end == -1 && _text.empty()) return _defaultFormat;
    auto [from, to] = characterRange(begin, end, _text.size(), "getTextFormat");
    return _runs.common(from, to);
}

const TextFormat& TextField::paragraphFormat() const {
    // The first run speaks for the whole field: its margins and alignment decide the wrap width,
    // the automatic box size and the text origin, even when later runs differ.
    return _runs.runs().empty() ? _defaultFormat : _runs.runs().front().format;
}

// ---- box, measures and flags ----

void TextField::setWidth(double v) {
    // Negative and non-finite values are ignored without an exception. With auto-sizing on and
    // word wrap off, applyAutoSize puts the width back to that of the text, so `v` lasts only with
    // AUTO_SIZE_NONE or with word wrap.
    if (!std::isfinite(v) || v < 0 || v == _boxWidth) return;
    _boxWidth = v;
    boxOrWrapChanged();
}

void TextField::setHeight(double v) {
    // The height set here lasts only with AUTO_SIZE_NONE; in the other modes applyAutoSize
    // replaces it by the text's height at once.
    if (!std::isfinite(v) || v < 0 || v == _boxHeight) return;
    _boxHeight = v;
    boxOrWrapChanged();
}

bool TextField::hitTestContent(double localX, double localY) const { return contentBounds().contains(localX, localY); }

double TextField::textWidth() const { return layout().width(); }

double TextField::textHeight() const { return layout().height(); }

int TextField::numLines() const { return layout().lineCount(); }

void TextField::setAutoSize(const std::string& mode) {
    if (mode != AUTO_SIZE_NONE && mode != AUTO_SIZE_LEFT && mode != AUTO_SIZE_CENTER && mode != AUTO_SIZE_RIGHT)
        throw std::invalid_argument("setAutoSize: unknown mode \"" + mode + "\" (none, left, center or right)");
    if (mode == _autoSize) return;
    _autoSize = mode;
    // Going to AUTO_SIZE_NONE leaves the box at its last size, since applyAutoSize then returns at
    // once.
    applyAutoSize();
}

void TextField::setWordWrap(bool v) {
    if (v == _wordWrap) return;
    _wordWrap = v;
    boxOrWrapChanged();
}

void TextField::setDisplayAsPassword(bool v) {
    if (v == _displayAsPassword) return;
    _displayAsPassword = v;
    // The layout receives this flag together with the text, so it has to be built again, not just
    // drawn again.
    contentChanged();
}

// The background and border setters change no measure of the text, so a redraw is enough and the
// layout stays valid.
void TextField::setBackground(bool v) {
    if (v == _background) return;
    _background = v;
    markDirty();
}

void TextField::setBackgroundColor(uint32_t rgb) {
    // Bits above the 24 of the colour are dropped before the comparison, so 0xFF112233 counts as
    // the same colour as 0x112233.
    rgb &= 0xFFFFFF;
    if (rgb == _backgroundColor) return;
    _backgroundColor = rgb;
    markDirty();
}

void TextField::setBorder(bool v) {
    if (v == _border) return;
    _border = v;
    markDirty();
}

void TextField::setBorderColor(uint32_t rgb) {
    rgb &= 0xFFFFFF;
    if (rgb == _borderColor) return;
    _borderColor = rgb;
    markDirty();
}

void TextField::setType(const std::string& type) {
    if (type != INPUT && type != DYNAMIC)
        throw std::invalid_argument("setType: unknown type \"" + type + "\" (input or dynamic)");
    if (type == _type) return;
    _type = type;
    markDirty();
}

void TextField::setRestrict(std::optional<std::string> pattern) {
    // Built before _restrict is assigned, so if the pattern makes the constructor throw, both
    // members keep their old values. The restriction is used only in filterInput; text set by the
    // program is not checked against it.
    _restriction = pattern ? std::optional<TextRestriction>(TextRestriction(*pattern)) : std::nullopt;
    _restrict = std::move(pattern);
}

void TextField::setMaxChars(int n) {
    if (n < 0) throw std::invalid_argument("setMaxChars: " + std::to_string(n) + " is negative (0 means no limit)");
    // The limit counts UTF-16 units and acts only on what the user enters, in filterInput. A
    // longer text that is already there is not cut.
    _maxChars = n;
}

void TextField::contentChanged() {
    // Must come before applyAutoSize, which measures through layout() and would otherwise fit the
    // box to the old text.
    _layoutStale = true;
    markDirty();
    applyAutoSize();
}

// The layout need not be marked stale here, because layout() passes the current wrap width on at
// every call.
void TextField::boxOrWrapChanged() {
    markDirty();
    applyAutoSize();
}

// Fits the box to the text: with word wrap only the height, without it the width too. The side or
// middle named by the mode stays in place: when the width goes from 100 to 140, `center` moves x
// by -20, `right` by -40 and `left` not at all. Shrinking makes `grow` negative and moves x the
// other way.
void TextField::applyAutoSize() {
    if (_autoSize == AUTO_SIZE_NONE) return;
    const TextFormat& p = paragraphFormat();
    double margins = p.leftMargin.value_or(0) + p.rightMargin.value_or(0);
    double newHeight = textHeight() + 2 * GUTTER;
    bool grew = false;
    if (!_wordWrap) {
        double newWidth = textWidth() + 2 * GUTTER + margins;
        double grow = newWidth - _boxWidth;
        grew = grow != 0;
        _boxWidth = newWidth;
        if (_autoSize == AUTO_SIZE_CENTER)
            DisplayNode::setX(x() - grow / 2);
        else if (_autoSize == AUTO_SIZE_RIGHT)
            DisplayNode::setX(x() - grow);
    }
    // `grew` stands for any change of width, shrinking included, so a new width gets its redraw
    // even when the height is the same.
    if (newHeight == _boxHeight && !grew) return;
    _boxHeight = newHeight;
    markDirty();
}

// ---- selection ----

void TextField::setSelection(int begin, int end) {
    // Indices outside the text are clamped, not refused. The first becomes the anchor and the
    // second the caret, so `begin` may be the larger one to put the caret at the front.
    auto clamp = [this](int i) { return static_cast<size_t>(std::clamp(i, 0, length())); };
    _anchor = clamp(begin);
    _caret = clamp(end);
    markDirty();
}

// ---- layout and painting support ----

double TextField::availableWidth() const {
    // Must not use layout(), which itself comes here through wrapWidth and would recurse without
    // end. A box narrower than its gutters and margins gives 0, not a negative width.
    const TextFormat& p = paragraphFormat();
    return std::max(0.0, _boxWidth - 2 * GUTTER - p.leftMargin.value_or(0) - p.rightMargin.value_or(0));
}

std::optional<double> TextField::wrapWidth() const {
    if (!_wordWrap) return std::nullopt;
    return availableWidth();
}

const TextLayout& TextField::layout() const {
    // Made on first use, then rebuilt only when stale. The wrap width is set at every call, so a
    // new box width or wrap flag needs no stale mark. The result refers to the field's one layout,
    // so positions read from it must be read again after an edit.
    if (!_layout) _layout = std::make_unique<TextLayout>();
    if (_layoutStale) {
        _layout->setText(_text, _runs, paragraphFormat(), _displayAsPassword);
        _layoutStale = false;
    }
    _layout->setWrapWidth(wrapWidth());
    return *_layout;
}

double TextField::effectiveScroll() const {
    if (_wordWrap) return 0;
    // One pixel more than the text, so the caret after the last character shows.
    double overflow = layout().width() + 1 - availableWidth();
    // _scroll may be out of date after the text or the box has changed, so it is limited on every
    // read. With 100 pixels available and a text of 150, the most is 51; once the text has shrunk
    // to 60, the result is 0.
    return std::clamp(_scroll, 0.0, std::max(0.0, overflow));
}

Point TextField::textOrigin() const {
    const TextFormat& p = paragraphFormat();
    double x = GUTTER + p.leftMargin.value_or(0);
    if (!_wordWrap) {
        // Unwrapped lines are aligned among themselves by the layout; the block is placed here.
        double spare = std::max(0.0, availableWidth() - layout().width());
        // A text wider than the space has a spare of 0, so it starts at the left and only the
        // scroll moves it. Centring adds whole pixels: a spare of 39 adds 19.
        const std::string& align = p.align.value_or(TextFormat::ALIGN_LEFT);
        if (align == TextFormat::ALIGN_CENTER)
            x += std::floor(spare / 2);
        else if (align == TextFormat::ALIGN_RIGHT)
            x += spare;
        x -= effectiveScroll();
    }
    return {x, GUTTER};
}

bool TextField::hasFocus() const {
    // A field that is on no stage counts as not focused.
    const Stage* s = stage();
    return s && s->focus() == this;
}

// ---- editing by the user ----

void TextField::onKeyDown(KeyEvent& e) {
    // Shift is noted before the other checks, so its state is also right in a dynamic field or
    // after another listener prevented the default. moveCaret reads it for keys and presses alike.
    if (e.keyCode() == KeyEvent::SHIFT) {
        _shiftDown = true;
        return;
    }
    if (_type != INPUT || e.isDefaultPrevented()) return;
    size_t begin = static_cast<size_t>(selectionBeginIndex());
    size_t end = static_cast<size_t>(selectionEndIndex());
    bool selection = begin != end;
    switch (e.keyCode()) {
        // Without Shift, an arrow collapses the selection to its own side: with 3 to 7 selected,
        // LEFT puts the caret at 3 and RIGHT at 7. With Shift the caret moves on from where it is
        // and the anchor stays.
        case KeyEvent::LEFT: moveCaret(selection && !_shiftDown ? begin : layout().previousCursor(_caret)); break;
        case KeyEvent::RIGHT: moveCaret(selection && !_shiftDown ? end : layout().nextCursor(_caret)); break;
        case KeyEvent::UP: moveCaret(layout().lineAbove(_caret)); break;
        case KeyEvent::DOWN: moveCaret(layout().lineBelow(_caret)); break;
        case KeyEvent::HOME: moveCaret(layout().lineStart(_caret)); break;
        case KeyEvent::END: moveCaret(layout().lineEnd(_caret)); break;
        case KeyEvent::BACKSPACE:
            // A selection is removed as a whole. Otherwise the layout chooses the step, so
            // deleting follows the same cursor positions as the arrow keys rather than single
            // UTF-16 units.
            if (selection)
                removeFromUser(begin, end);
            else if (_caret > 0)
                removeFromUser(layout().previousCursor(_caret), _caret);
            break;
        case KeyEvent::DELETE:
            if (selection)
                removeFromUser(begin, end);
            else if (_caret < _text.size())
                removeFromUser(_caret, layout().nextCursor(_caret));
            break;
        case KeyEvent::ENTER:
            // Enter takes the path of typed text, so listeners are notified and can refuse the
            // line break.
            if (_multiline) insertFromUser("\r");
            break;
        default: break;
    }
}

void TextField::onKeyUp(KeyEvent& e) {
    if (e.keyCode() == KeyEvent::SHIFT) _shiftDown = false;
}

void TextField::onTextInput(Event& e) {
    // insertFromUser dispatches a TextInputEvent on this same field, which arrives here again.
    // Comparing with _ownInput lets that one pass on to the other listeners; without the test the
    // two methods would call each other endlessly.
    if (&e == _ownInput || _type != INPUT || e.isDefaultPrevented()) return;
    auto* input = dynamic_cast<TextInputEvent*>(&e);
    if (!input) return;
    // The host's event becomes the field's own notification: nothing else sees it.
    e.stopImmediatePropagation();
    insertFromUser(input->text());
}

void TextField::onPress(PointerEvent& e) {
    if (e.target() != this) return;
    // An input field takes the focus even when it is not selectable; only the caret stays where it
    // is then.
    if (_type == INPUT && stage()) stage()->setFocus(this);
    if (!_selectable) return;
    // The press is in the field's coordinates, while indexAt expects those of the layout, hence
    // the subtraction. With Shift held, moveCaret keeps the anchor, so the press extends the
    // selection.
    Point origin = textOrigin();
    moveCaret(layout().indexAt(e.localX() - origin.x, e.localY() - origin.y));
}

void TextField::onFocusChange(Event& e) {
    if (e.target() != this) return;
    // A Shift released while something else has the focus may never be reported to this field, so
    // the flag is cleared on leaving. Otherwise the next caret move would select text.
    if (e.type() == Event::FOCUS_OUT)
        _shiftDown = false;
    else
        revealCaret();
    markDirty();
}

std::u16string TextField::filterInput(const std::string& typed) const {
    std::string kept;
    for (size_t pos = 0; pos < typed.size();) {
        char32_t c = Utf16::nextCodePoint(typed, pos);
        // Line breaks are tested first because \r and \n would fall to the control character test
        // below. They depend on _multiline alone and bypass the restriction.
        if (isLineBreak(c)) {
            if (_multiline) Utf16::appendCodePoint(kept, c);
            continue;
        }
        if ((c < 0x20 && c != U'\t') || c == 0x7F) continue;
        if (_restriction && !_restriction->allows(c)) continue;
        Utf16::appendCodePoint(kept, c);
    }
    std::u16string units = Utf16::toUtf16(kept);
    if (_maxChars > 0) {
        // The selection is about to be replaced, so its units count as free. With a limit of 10
        // and 9 units of which 2 are selected, 7 remain and there is room for 3. A text already
        // over the limit gives room 0, as the unsigned subtraction would wrap around.
        size_t selected = static_cast<size_t>(selectionEndIndex() - selectionBeginIndex());
        size_t remaining = _text.size() - selected;
        size_t room = static_cast<size_t>(_maxChars) > remaining ? static_cast<size_t>(_maxChars) - remaining : 0;
        if (units.size() > room) {
            // Never keep half of a surrogate pair.
            if (room > 0 && isHighSurrogate(units[room - 1])) --room;
            units.resize(room);
        }
    }
    return units;
}

void TextField::insertFromUser(const std::string& typed) {
    auto notification = std::make_shared<TextInputEvent>(typed);
    // The previous value is put back instead of null, because a listener may cause another input
    // on this field while the outer notification is still being dispatched. It is restored on an
    // exception too, so that the pointer never outlives its event.
    const Event* outer = _ownInput;
    _ownInput = notification.get();
    bool proceed = false;
    try {
        proceed = dispatchEvent(notification);
    } catch (...) {
        _ownInput = outer;
        throw;
    }
    _ownInput = outer;
    // A listener may have changed the field meanwhile; what follows reads its state afresh.
    if (!proceed || _type != INPUT) return;
    // Listeners were shown the text as typed; the restriction and the length limit apply only now,
    // against the text and selection they left behind. If nothing gets through, no change is sent.
    std::u16string units = filterInput(typed);
    if (units.empty()) return;
    size_t begin = static_cast<size_t>(selectionBeginIndex());
    size_t end = static_cast<size_t>(selectionEndIndex());
    replaceUnits(begin, end, units);
    // Set explicitly because replaceUnits leaves an index at the start of a replaced range in
    // place, so one end of a former selection would stay before the new text.
    _anchor = _caret = begin + units.size();
    revealCaret();
    sendChange();
}

void TextField::removeFromUser(size_t begin, size_t end) {
    if (begin >= end) return;
    // A removal is not announced by a TextInputEvent, so listeners learn of it only through the
    // CHANGE sent afterwards.
    replaceUnits(begin, end, {});
    _anchor = _caret = begin;
    revealCaret();
    sendChange();
}

void TextField::moveCaret(size_t index) {
    _caret = std::min(index, _text.size());
    // The anchor follows the caret unless Shift is held. From 4, a plain RIGHT to 5 leaves nothing
    // selected, while Shift with RIGHT keeps the anchor at 4 and selects [4, 5).
    if (!_shiftDown) _anchor = _caret;
    revealCaret();
    markDirty();
}

void TextField::revealCaret() {
    if (_wordWrap) {
        _scroll = 0;
        return;
    }
    // Scrolls only as far as needed. With 100 pixels available and no scroll, a caret at 130 gives
    // 31, which leaves room for its one pixel; a caret then moved to 10 gives 10. Starting from
    // effectiveScroll instead of _scroll avoids working from a value the text no longer allows.
    double available = availableWidth();
    double caretX = layout().caretRect(_caret).x;
    double scroll = effectiveScroll();
    if (caretX < scroll)
        scroll = caretX;
    else if (caretX + 1 > scroll + available)
        scroll = caretX + 1 - available;
    _scroll = scroll;
}

// Called after the user's edits only; setText, appendText and replaceText do not come through
// here, so a listener that sets the text does not set off another CHANGE.
void TextField::sendChange() { dispatchEvent(std::make_shared<Event>(CHANGE, true)); }

}  // namespace platform
