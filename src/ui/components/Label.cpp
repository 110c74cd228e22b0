/*
 * Shows text in one text field, which is the content of a DisplayResizer, and keeps the field's
 * format, its size and the label's box in step. Changes to text or format queue redraw(), which
 * pushes the format into the field and then starts a layout. The layout ends in resize(), which
 * measures the text, sizes the field or the box, lets the resizer place the field and last shifts
 * it by the margins. Two shared members steer this: _format holds the wanted attributes, and
 * _stageSized tells whether the font size still follows the toolkit's text size.
 */
#include "ui/components/Label.h"

#include "platform/core/Value.h"
#include "platform/events/Event.h"
#include "ui/ZuvelUI.h"
#include "ui/components/ReflectedProperty.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ui {

namespace {

using platform::TextFormat;

// Room for the text field's inner gutters: 2 pixels on each side.
constexpr double FIELD_PADDING = 4;

// The match is exact and case-sensitive. A code found in no group makes the callers' if-chains
// fall through without changing anything.
bool isOneOf(const std::string& code, std::initializer_list<const char*> codes) {
    return std::any_of(codes.begin(), codes.end(), [&](const char* c) { return code == c; });
}

// Copies one attribute of a format onto another.
using AttributeCopy = void (*)(TextFormat& to, const TextFormat& from);

// applyFormat() walks this table when the field refuses the whole format. An attribute without an
// entry here would be lost in that fallback, though it still applies on the normal path.
constexpr AttributeCopy ATTRIBUTES[] = {
    [](TextFormat& t, const TextFormat& f) { t.font = f.font; },
    [](TextFormat& t, const TextFormat& f) { t.size = f.size; },
    [](TextFormat& t, const TextFormat& f) { t.color = f.color; },
    [](TextFormat& t, const TextFormat& f) { t.bold = f.bold; },
    [](TextFormat& t, const TextFormat& f) { t.italic = f.italic; },
    [](TextFormat& t, const TextFormat& f) { t.underline = f.underline; },
    [](TextFormat& t, const TextFormat& f) { t.align = f.align; },
    [](TextFormat& t, const TextFormat& f) { t.leading = f.leading; },
    [](TextFormat& t, const TextFormat& f) { t.indent = f.indent; },
    [](TextFormat& t, const TextFormat& f) { t.letterSpacing = f.letterSpacing; },
    [](TextFormat& t, const TextFormat& f) { t.leftMargin = f.leftMargin; },
    [](TextFormat& t, const TextFormat& f) { t.rightMargin = f.rightMargin; },
};

// A number from a trimmed part of a margin text, or nothing when it is not one finite number.
std::optional<double> parseMargin(const std::string& part) {
    const auto first = part.find_first_not_of(" \t");
    // A blank part is refused, not read as 0, so "5,,5,5" is no valid margin text.
    if (first == std::string::npos) return std::nullopt;
    const auto last = part.find_last_not_of(" \t");
    const std::string trimmed = part.substr(first, last - first + 1);
    char* end = nullptr;
    const double v = std::strtod(trimmed.c_str(), &end);
    // strtod stops at the first character it cannot use, so "5px" leaves `end` short of the text's
    // end. It also accepts "inf" and "nan" and turns 1e999 into infinity, which is what the finite
    // test is for.
    if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(v) || v < 0) return std::nullopt;
    return v;
}

// The label's colours are 24-bit; a reflected number is taken the way the story's language
// converts to an unsigned integer.
uint32_t toRgb(const platform::Value& v) { return v.toUint32() & 0xFFFFFF; }

}  // namespace

const platform::ClassInfo& Label::staticClassInfo() {
    // The table is filled and registered once, on first use. Asking for the base's table first
    // makes sure that one exists before this one points to it.
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo i("ui.components::Label", &DisplayResizer::staticClassInfo());
        using L = Label;
        ReflectedProperty::text<L>(i, "text", &L::text, &L::setText);
        ReflectedProperty::object<L, TextFormat>(i, "format", &L::format, &L::setFormat, false);
        i.property<L>(
            "color", [](const L& l) { return platform::Value(static_cast<double>(l.color())); },
            [](L& l, const platform::Value& v) {
                if (!v.isNumber()) ReflectedProperty::refuse("Label", "color", "a number", v);
                // Bits above the low 24 are dropped: 0xFF112233 becomes 0x112233.
                l.setColor(toRgb(v));
            });
        ReflectedProperty::text<L>(i, "font", &L::font, &L::setFont);
        ReflectedProperty::boolean<L>(i, "bold", &L::bold, &L::setBold);
        ReflectedProperty::number<L>(i, "leading", &L::leading, &L::setLeading);
        ReflectedProperty::number<L>(i, "indent", &L::indent, &L::setIndent);
        // The cast picks the one-argument setSize(), which is the font size. The two-argument one
        // from Component sets the box.
        ReflectedProperty::number<L>(i, "size", &L::size, static_cast<void (L::*)(double)>(&L::setSize));
        ReflectedProperty::boolean<L>(i, "underline", &L::underline, &L::setUnderline);
        ReflectedProperty::number<L>(i, "letterSpacing", &L::letterSpacing, &L::setLetterSpacing);
        ReflectedProperty::text<L>(i, "align", &L::align, &L::setAlign);
        ReflectedProperty::boolean<L>(i, "multiline", &L::multiline, &L::setMultiline);
        ReflectedProperty::boolean<L>(i, "asPassword", &L::asPassword, &L::setAsPassword);
        ReflectedProperty::boolean<L>(i, "wordWrap", &L::wordWrap, &L::setWordWrap);
        ReflectedProperty::boolean<L>(i, "background", &L::background, &L::setBackground);
        i.property<L>(
            "backgroundColor", [](const L& l) { return platform::Value(static_cast<double>(l.backgroundColor())); },
            [](L& l, const platform::Value& v) {
                if (!v.isNumber()) ReflectedProperty::refuse("Label", "backgroundColor", "a number", v);
                l.setBackgroundColor(toRgb(v));
            });
        ReflectedProperty::boolean<L>(i, "selectable", &L::selectable, &L::setSelectable);
        ReflectedProperty::text<L>(i, "margin", &L::margin, &L::setMargin);
        platform::ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

// The text is only kept here, because the text field does not exist until createChildren();
// constructed() hands it over.
Label::Label(std::string text, platform::MapPtr dataSource)
    : DisplayResizer(nullptr, std::move(dataSource)), _initialText(std::move(text)) {}

// ---- lifecycle ----

void Label::preinitialize() {
    // Replaces the container's and the resizer's steps.
    setMouseEnabled(false);
    // The lifecycle has just turned this off and the container's step that turns it back on is not
    // called, so it must be done here for the field to receive pointer input.
    setMouseChildren(true);
    _format = ZuvelUI::getTextFormat("label");
    _stageSized = true;
    // Stored directly: setWidth() and setHeight() would request resize() before there is a field
    // to size.
    _width = 200;
    _height = 60;
    _autoSize = false;
    _contentScaleMode = "none";
}

// GCC 12 warns falsely (-Wrestrict) about the assignment of a literal below in optimised builds.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
void Label::createChildren() {
    if (!textField) {
        textField = platform::TextField::make();
        addChild(textField);
        _contentAlign = "L";
        // The field must not size itself, since resize() sets its width and height from the
        // measured text.
        textField->setAutoSize(platform::TextField::AUTO_SIZE_NONE);
    } else {
        // A field that a derived class placed here brings its own size and format.
        _width = textField->width();
        _height = textField->height();
        // A separate format object, filled from the field's default one, becomes the label's own.
        // The font size came with the field, so it stops following the toolkit.
        _format = std::make_shared<TextFormat>(textField->defaultTextFormat());
        _stageSized = false;
    }
    // Assigned directly because the field is already a child; setContent() would also request a
    // redraw().
    _content = textField;
    DisplayResizer::createChildren();
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Runs after createChildren(), so the field exists, and before the dataSource record is assigned,
// so the record's values override what is set here. The stage subscription needs weak_from_this(),
// which is still empty inside a constructor.
void Label::initialize() {
    DisplayResizer::initialize();
    applyFormat();
    textField->setSelectable(false);
    callLater("resize");
    // The toolkit takes its new metrics first: it listens from before any component was made.
    if (const auto& stage = ZuvelUI::stage())
        stage->addEventListener(
            platform::Event::RESIZE, [this](platform::Event&) { followTextSize(); }, weak_from_this());
}

void Label::followTextSize() {
    // An explicit size, a format given by the caller or a derived class's own field has cleared
    // _stageSized, and such a label keeps its size when the stage changes.
    if (!_stageSized || _format->size == ZuvelUI::textSize()) return;
    _format->size = ZuvelUI::textSize();
    // A redraw and not just a resize: the field must get the new format before its text is
    // measured again.
    callLater("redraw");
}

// The lifecycle assigns the dataSource record before this step, so the constructor's text replaces
// a "text" value from the record.
void Label::constructed() {
    DisplayResizer::constructed();
    setText(_initialText);
    _initialText.clear();
}

// ---- text ----

std::string Label::text() const { return textField ? textField->text() : std::string(); }

void Label::setText(const std::string& text) {
    // Setting the same text again neither queues a redraw nor sends "change".
    if (!textField || text == textField->text()) return;
    textField->setText(text);
    callLater("redraw");
    // With a render queue the redraw is still pending here, so listeners see the new text but the
    // old layout.
    sendEvent("change");
}

void Label::appendText(const std::string& newText) { setText(text() + newText); }

// ---- format ----

void Label::setFormat(platform::TextFormatPtr format) {
    // The getters and setters below use _format without a null check, so null must be stopped
    // here.
    if (!format) throw std::invalid_argument("Label::setFormat: the format must be a text format, not null");
    // The pointer is kept, not a copy: later calls such as setColor() write into the caller's
    // format object.
    _format = std::move(format);
    _stageSized = false;
    callLater("redraw");
}

namespace {

// An attribute of the label's format, or what the field shows when the format leaves it unset.
template <class T>
T attributeOf(const std::optional<T>& own, const platform::TextFieldPtr& field, std::optional<T> TextFormat::*member,
              T fallback) {
    // The label's own value comes first even while its redraw is pending, so a getter returns what
    // was just set.
    if (own) return *own;
    if (field) {
        const auto& shown = field->defaultTextFormat().*member;
        if (shown) return *shown;
    }
    return fallback;
}

}  // namespace

uint32_t Label::color() const { return attributeOf(_format->color, textField, &TextFormat::color, uint32_t{0}); }
std::string Label::font() const { return attributeOf(_format->font, textField, &TextFormat::font, std::string()); }
bool Label::bold() const { return attributeOf(_format->bold, textField, &TextFormat::bold, false); }
double Label::leading() const { return attributeOf(_format->leading, textField, &TextFormat::leading, 0.0); }
double Label::indent() const { return attributeOf(_format->indent, textField, &TextFormat::indent, 0.0); }
double Label::size() const { return attributeOf(_format->size, textField, &TextFormat::size, 0.0); }
bool Label::underline() const { return attributeOf(_format->underline, textField, &TextFormat::underline, false); }
double Label::letterSpacing() const {
    return attributeOf(_format->letterSpacing, textField, &TextFormat::letterSpacing, 0.0);
}

void Label::setColor(uint32_t rgb) {
    _format->color = rgb;
    callLater("redraw");
}

void Label::setFont(const std::string& font) {
    _format->font = font;
    callLater("redraw");
}

void Label::setBold(bool v) {
    _format->bold = v;
    callLater("redraw");
}

void Label::setLeading(double v) {
    _format->leading = v;
    callLater("redraw");
}

void Label::setIndent(double v) {
    _format->indent = v;
    callLater("redraw");
}

void Label::setSize(double v) {
    _format->size = v;
    // From now on followTextSize() leaves this label alone.
    _stageSized = false;
    callLater("redraw");
}

void Label::setUnderline(bool v) {
    _format->underline = v;
    callLater("redraw");
}

void Label::setLetterSpacing(double v) {
    _format->letterSpacing = v;
    callLater("redraw");
}

// One code drives two alignments: that of the field inside the box and that of the lines inside
// the field. Unless the label sizes itself, the field fills the box's width between the margins,
// so horizontally it is the second that shows. "TR" puts the field at the top right and aligns its
// lines right; an unknown code leaves the line alignment as it was.
void Label::setAlign(const std::string& code) {
    setContentAlign(code);
    if (isOneOf(code, {"L", "TL", "BL"}))
        _format->align = TextFormat::ALIGN_LEFT;
    else if (isOneOf(code, {"T", "C", "B"}))
        _format->align = TextFormat::ALIGN_CENTER;
    else if (isOneOf(code, {"R", "TR", "BR"}))
        _format->align = TextFormat::ALIGN_RIGHT;
    callLater("redraw");
}

// Tries the whole format first. If the field throws, each attribute is sent again in a format of
// its own, so a refused size, for example, does not cost the label its colour and font. This
// relies on the field leaving alone the attributes that a format does not set.
void Label::applyFormat() {
    const TextFormat& f = *_format;
    try {
        textField->setDefaultTextFormat(f);
        textField->setTextFormat(f);
        return;
    } catch (const std::invalid_argument&) {
        // Some attribute is one the field refuses; the others still apply, one by one.
    }
    for (AttributeCopy copy : ATTRIBUTES) {
        TextFormat single;
        copy(single, f);
        try {
            textField->setDefaultTextFormat(single);
            textField->setTextFormat(single);
        } catch (const std::invalid_argument&) {
            // This attribute is the refused one: left out.
        }
    }
}

// ---- text field flags ----

platform::TextField& Label::field() const {
    if (!textField) throw std::logic_error("Label: the text field has been taken away");
    return *textField;
}

bool Label::multiline() const { return textField && textField->multiline(); }
void Label::setMultiline(bool v) { field().setMultiline(v); }
bool Label::asPassword() const { return textField && textField->displayAsPassword(); }
void Label::setAsPassword(bool v) { field().setDisplayAsPassword(v); }
bool Label::wordWrap() const { return textField && textField->wordWrap(); }
void Label::setWordWrap(bool v) { field().setWordWrap(v); }
bool Label::background() const { return textField && textField->background(); }
void Label::setBackground(bool v) { field().setBackground(v); }
uint32_t Label::backgroundColor() const { return textField ? textField->backgroundColor() : 0xFFFFFF; }
void Label::setBackgroundColor(uint32_t rgb) { field().setBackgroundColor(rgb); }
bool Label::selectable() const { return textField && textField->selectable(); }

void Label::setSelectable(bool v) {
    field().setSelectable(v);
    // Selecting text needs pointer input, so the two are switched together. This replaces an
    // earlier setMouseEnabled().
    setMouseEnabled(v);
}

// ---- margins ----

std::string Label::margin() const {
    std::string out;
    for (size_t i = 0; i < _margin.size(); ++i) {
        if (i > 0) out += ",";
        out += platform::numberToString(_margin[i]);
    }
    return out;
}

// Takes exactly four numbers in the order top, right, bottom, left, and applies all or none. "4,
// 8, 4, 2" gives a right margin of 8 and a left one of 2. An empty text makes one part and
// "1,2,3,4," makes five, so both are ignored.
void Label::setMargin(const std::string& margins) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t comma = margins.find(',', start);
        parts.push_back(margins.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (parts.size() != _margin.size()) return;
    std::array<double, 4> parsed{};
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::optional<double> v = parseMargin(parts[i]);
        if (!v) return;
        parsed[i] = *v;
    }
    if (parsed == _margin) return;
    _margin = parsed;
    callLater("resize");
}

// ---- size, border, drawing ----

double Label::height() const {
    // With no height set, the base would report the content's height; a label without text reports
    // 0 instead.
    if (!std::isnan(_height) || !text().empty()) return DisplayResizer::height();
    return 0;
}

void Label::showBorder(uint32_t color, int64_t contentColor) {
    DisplayResizer::showBorder(color, contentColor);
    // Only 0 suppresses the field's outline. The default of -1 makes the base skip the content
    // box, yet the field is still outlined.
    if (contentColor == 0 || !textField) return;
    platform::Graphics& g = _border->graphics();
    g.lineStyle(1, 0x00FF00);
    g.drawRect(textField->x(), textField->y(), textField->width(), textField->height());
}

void Label::redraw() {
    // The format goes first because the layout started by the next call measures the text with it.
    if (textField) applyFormat();
    DisplayResizer::redraw();
}

// With auto-size the box follows the text, otherwise the field follows the box. For a text of 50 ×
// 16 and margins of 5, auto-size makes the field 54 × 20 and the box 64 × 30.
void Label::resize() {
    if (!textField) return;
    const auto [top, right, bottom, left] = _margin;
    if (_autoSize) {
        textField->setX(left);
        textField->setY(top);
        // Width is set before the height is read, because wrapped text changes its height with the
        // field's width.
        textField->setWidth(textField->textWidth() + FIELD_PADDING);
        textField->setHeight(textField->textHeight() + FIELD_PADDING);
        // Written directly: setWidth() would clear the percentage anchors and request another
        // resize().
        _width = textField->width() + left + right;
        _height = textField->height() + top + bottom;
        // Anchors placed the label by its previous size; a new size needs a new layout.
        const bool sizeChanged = _width != _lastAutoWidth || _height != _lastAutoHeight;
        _lastAutoWidth = _width;
        _lastAutoHeight = _height;
        // calcSize() calls resize() again. The comparison with the last size ends that cycle, as
        // the second pass measures the same size and requests nothing.
        if (sizeChanged && parent()) callLater("calcSize");
    } else {
        textField->setHeight(textField->textHeight() + FIELD_PADDING);
        // A box of 200 with margins of 10 left and 20 right leaves 170; margins wider than the box
        // give 0, not a negative width.
        textField->setWidth(std::max(0.0, width() - left - right));
    }
    DisplayResizer::resize();
    applyMargins();
}

// Must follow the resizer's placement, as it shifts the field relative to it. With box 200, left
// 10, right 20 and field 170, "L" moves x from 0 to 10, "C" from 15 by -5 to 10, and "R" from 30
// by -20 to 10.
void Label::applyMargins() {
    const auto [top, right, bottom, left] = _margin;
    if (top == 0 && right == 0 && bottom == 0 && left == 0) return;
    // The resizer placed the field only when box and field both have a size.
    auto usable = [](double v) { return std::isfinite(v) && v > 0; };
    // Without a fresh placement the shift would be added to the already shifted position, and the
    // field would drift further at each resize().
    if (!usable(width()) || !usable(height()) || !usable(textField->width()) || !usable(textField->height())) return;
    const std::string& code = contentAlign();
    if (isOneOf(code, {"TL", "L", "BL"}))
        textField->setX(textField->x() + left);
    else if (isOneOf(code, {"C", "T", "B"}))
        textField->setX(textField->x() + (left - right) * 0.5);
    else if (isOneOf(code, {"TR", "R", "BR"}))
        textField->setX(textField->x() - right);
    // Vertically the field is usually smaller than the box, so the code matters: for "C", margins
    // of 4 above and 10 below move it up by 3.
    if (isOneOf(code, {"T", "TL", "TR"}))
        textField->setY(textField->y() + top);
    else if (isOneOf(code, {"C", "L", "R"}))
        textField->setY(textField->y() + (top - bottom) * 0.5);
    else if (isOneOf(code, {"B", "BL", "BR"}))
        textField->setY(textField->y() - bottom);
}

}  // namespace ui
