// Sections: construction and content; measuring; caret positions; geometry and drawing.
#include "platform/text/TextLayout.h"

#include "platform/core/Utf16.h"
#include "platform/text/FontContext.h"

#include <cairo.h>
#include <pango/pango.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr char16_t CR = u'\r';
constexpr char16_t LF = u'\n';
constexpr const char* BULLET = "\xE2\x80\xA2";  // U+2022

// Password display leaves these characters as they are, so hidden text keeps its line structure.
bool isLineBreak(char16_t u) { return u == CR || u == LF || u == 0x2028 || u == 0x2029; }

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Pango measures in units of 1/1024 pixel: 1536 units are 1.5 pixels.
double pixels(int pangoUnits) { return static_cast<double>(pangoUnits) / PANGO_SCALE; }

// The caller owns the result and must free it. The absolute size makes f.size count pixels rather
// than points.
PangoFontDescription* fontDescription(const TextFormat& f) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, f.font.value_or("sans-serif").c_str());
    pango_font_description_set_absolute_size(d, f.size.value_or(12) * PANGO_SCALE);
    pango_font_description_set_weight(d, f.bold.value_or(false) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, f.italic.value_or(false) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

// The range is in bytes of the UTF-8 text with `end` exclusive, and the list takes ownership of
// the attribute.
void insertAttribute(PangoAttrList* list, PangoAttribute* a, int begin, int end) {
    a->start_index = static_cast<guint>(begin);
    a->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, a);
}

PangoAlignment alignmentOf(const TextFormat& f) {
    // value_or returns a new string, which this reference keeps alive until the function ends. A
    // name that matches neither test below falls back to left.
    const std::string& a = f.align.value_or(TextFormat::ALIGN_LEFT);
    if (a == TextFormat::ALIGN_CENTER) return PANGO_ALIGN_CENTER;
    if (a == TextFormat::ALIGN_RIGHT) return PANGO_ALIGN_RIGHT;
    return PANGO_ALIGN_LEFT;
}

}  // namespace

// ---- construction and content ----

TextLayout::TextLayout()
    : _layout(pango_layout_new(FontContext::instance().context())), _generation(FontContext::instance().generation()) {
    // Lines break between words, and inside a word only when it does not fit on a line by itself.
    pango_layout_set_wrap(_layout, PANGO_WRAP_WORD_CHAR);
    // The tables always hold one entry more than the text needs, for the position at its end; an
    // empty text therefore has one.
    _byteOfUnit.assign(1, 0);
    _charOfUnit.assign(1, 0);
    _unitOfChar.assign(1, 0);
}

TextLayout::~TextLayout() { g_object_unref(_layout); }

// Callers count UTF-16 units while Pango counts UTF-8 bytes and characters, so three tables
// translate between them. For "a", U+1F600, "b" (four units) the bytes are 0, 1, 1, 5, 6, the
// characters 0, 1, 1, 2, 3, and the units at which characters start 0, 1, 3, 4. With bullets the
// bytes become 0, 3, 3, 6, 9 and the other two tables stay the same.
void TextLayout::setText(const std::u16string& text, const FormatRuns& runs, const TextFormat& paragraph,
                         bool password) {
    _length = text.size();
    _byteOfUnit.assign(_length + 1, 0);
    _charOfUnit.assign(_length + 1, 0);
    _unitOfChar.clear();
    std::string bytes;
    // Three bytes per unit are enough: a single unit or a bullet takes at most three, and a pair
    // takes four for its two units.
    bytes.reserve(_length * 3);
    int chars = 0;
    for (size_t i = 0; i < _length;) {
        _byteOfUnit[i] = static_cast<int>(bytes.size());
        _charOfUnit[i] = chars;
        _unitOfChar.push_back(i);
        ++chars;
        char16_t u = text[i];
        const bool pair = isHighSurrogate(u) && i + 1 < _length && isLowSurrogate(text[i + 1]);
        if (pair) {
            // One character, one bullet: the caret never stops between the two halves.
            _byteOfUnit[i + 1] = _byteOfUnit[i];
            _charOfUnit[i + 1] = _charOfUnit[i];
        }
        if (password && !isLineBreak(u)) {
            bytes += BULLET;
            i += pair ? 2 : 1;
        } else if (pair) {
            // For D83D DE00: 0x3D shifted by 10 is 0xF400, plus 0x10000 and 0x200 gives U+1F600.
            char32_t cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            Utf16::appendCodePoint(bytes, cp);
            i += 2;
        } else {
            // A surrogate without its partner has no valid UTF-8 form. The replacement still
            // counts as one character for one unit, which keeps the tables in step.
            bool unshowable = u == 0 || isHighSurrogate(u) || isLowSurrogate(u);
            Utf16::appendCodePoint(bytes, unshowable ? U'\uFFFD' : static_cast<char32_t>(u));
            ++i;
        }
    }
    _byteOfUnit[_length] = static_cast<int>(bytes.size());
    _charOfUnit[_length] = chars;
    _unitOfChar.push_back(_length);

    PangoAttrList* attrs = pango_attr_list_new();
    // Runs are given in code units. A run may end at the text's length, which the tables' last
    // entry covers.
    for (const FormatRuns::Run& run : runs.runs()) {
        int begin = _byteOfUnit[run.begin];
        int end = _byteOfUnit[run.end];
        const TextFormat& f = run.format;
        // The attribute keeps a copy of the description; ours is freed here.
        PangoFontDescription* desc = fontDescription(f);
        insertAttribute(attrs, pango_attr_font_desc_new(desc), begin, end);
        pango_font_description_free(desc);
        uint32_t rgb = f.color.value_or(0);
        // Multiplying by 257 spreads 8 bits over Pango's 16: 0xFF becomes 0xFFFF and 0x80 becomes
        // 0x8080.
        insertAttribute(attrs,
                        pango_attr_foreground_new(static_cast<guint16>(((rgb >> 16) & 0xFF) * 257),
                                                  static_cast<guint16>(((rgb >> 8) & 0xFF) * 257),
                                                  static_cast<guint16>((rgb & 0xFF) * 257)),
                        begin, end);
        if (f.underline.value_or(false))
            insertAttribute(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), begin, end);
        double spacing = f.letterSpacing.value_or(0);
        if (spacing != 0)
            insertAttribute(attrs, pango_attr_letter_spacing_new(pango_units_from_double(spacing)), begin, end);
    }

    PangoFontDescription* base = fontDescription(paragraph);
    // An empty text has no characters to carry attributes, so its line height comes from this
    // font.
    pango_layout_set_font_description(_layout, base);
    pango_font_description_free(base);
    pango_layout_set_alignment(_layout, alignmentOf(paragraph));
    pango_layout_set_spacing(_layout, pango_units_from_double(paragraph.leading.value_or(0)));
    pango_layout_set_indent(_layout, pango_units_from_double(paragraph.indent.value_or(0)));
    pango_layout_set_text(_layout, bytes.data(), static_cast<int>(bytes.size()));
    pango_layout_set_attributes(_layout, attrs);
    // The layout holds its own reference to the list, so ours is dropped here.
    pango_attr_list_unref(attrs);
    _extents.reset();
}

// Pango reads -1 as "do not wrap". A negative width is raised to 0 so that it cannot turn wrapping
// off by accident. An unchanged width returns early and keeps the cached size.
void TextLayout::setWrapWidth(std::optional<double> width) {
    int units = width ? std::max(0, pango_units_from_double(*width)) : -1;
    if (pango_layout_get_width(_layout) == units) return;
    pango_layout_set_width(_layout, units);
    _extents.reset();
}

// The measuring, caret and drawing methods reach Pango through here. When the font context's
// generation has moved on, the layout is told to compute itself again and the cached size is
// dropped, so a result never mixes old and new fonts.
PangoLayout* TextLayout::layout() const {
    uint64_t current = FontContext::instance().generation();
    if (current != _generation) {
        _generation = current;
        pango_layout_context_changed(_layout);
        _extents.reset();
    }
    return _layout;
}

// ---- measuring ----

double TextLayout::width() const {
    // Must come before the test of _extents, because layout() may clear it.
    PangoLayout* l = layout();
    if (!_extents) {
        PangoRectangle logical;
        pango_layout_get_pixel_extents(l, nullptr, &logical);
        _extents = std::make_pair(logical.width, logical.height);
    }
    return _extents->first;
}

double TextLayout::height() const {
    // Called for its side effect: it fills _extents, or renews it after a font change.
    width();
    return _extents->second;
}

int TextLayout::lineCount() const { return pango_layout_get_line_count(layout()); }

// ---- caret positions ----

int TextLayout::byteOf(size_t index) const { return _byteOfUnit[std::min(index, _length)]; }

// Both halves of a pair share a byte offset, and lower_bound finds the first. `trailing` is the
// number of characters to step past: in "a", U+1F600, "b", byte 1 with trailing 1 goes from
// character 1 to 2, which is unit 3.
size_t TextLayout::indexOfByte(int byte, int trailing) const {
    auto it = std::lower_bound(_byteOfUnit.begin(), _byteOfUnit.end(), byte);
    size_t unit = std::min(static_cast<size_t>(it - _byteOfUnit.begin()), _length);
    size_t ch = static_cast<size_t>(_charOfUnit[unit]) + static_cast<size_t>(std::max(0, trailing));
    return _unitOfChar[std::min(ch, _unitOfChar.size() - 1)];
}

// Pango gives one entry per character plus one for the end. Characters that are no caret stop are
// passed over: in "e" followed by U+0301, index 0 leads to 2, not 1.
size_t TextLayout::nextCursor(size_t index) const {
    if (index >= _length) return _length;
    int n = 0;
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout(), &n);
    for (int c = _charOfUnit[index] + 1; c < n; ++c)
        if (attrs[c].is_cursor_position) return _unitOfChar[static_cast<size_t>(c)];
    return _length;
}

size_t TextLayout::previousCursor(size_t index) const {
    index = std::min(index, _length);
    if (index == 0) return 0;
    int n = 0;
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout(), &n);
    int c = _charOfUnit[index];
    // Inside a pair the pair's own start is the first candidate.
    if (_unitOfChar[static_cast<size_t>(c)] == index) --c;
    // Character 0 needs no test, since the start of the text is the answer when no other stop is
    // found.
    for (; c > 0; --c)
        if (attrs[c].is_cursor_position) return _unitOfChar[static_cast<size_t>(c)];
    return 0;
}

// An index on a wrap boundary counts as the start of the lower line, which lineEnd() has to allow
// for.
int TextLayout::lineOf(size_t index) const {
    int line = 0;
    int x = 0;
    pango_layout_index_to_line_x(layout(), byteOf(index), FALSE, &line, &x);
    return line;
}

size_t TextLayout::lineStart(size_t index) const {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout(), lineOf(index));
    return indexOfByte(line->start_index, 0);
}

size_t TextLayout::lineEnd(size_t index) const {
    int number = lineOf(index);
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout(), number);
    int end = line->start_index + line->length;
    size_t unit = indexOfByte(end, 0);
    // A wrapped line ends where the next begins; the caret stays on this line one step before.
    PangoLayoutLine* next = pango_layout_get_line_readonly(layout(), number + 1);
    // If "aa bb" wraps after the space, the first line covers 0 to 3 and the next starts at 3, so
    // the answer is 2. A real line break is not part of the line's length; the next line then
    // starts further on and `unit` stands. The last condition keeps an empty line from stepping
    // back into the line before.
    if (next && next->start_index == end && unit > indexOfByte(line->start_index, 0)) return previousCursor(unit);
    return unit;
}

std::pair<double, double> TextLayout::lineYRange(int line) const {
    PangoLayoutIter* iter = pango_layout_get_iter(layout());
    // Stops at the last line if `line` is too large.
    for (int i = 0; i < line && pango_layout_iter_next_line(iter); ++i) {}
    int y0 = 0;
    int y1 = 0;
    pango_layout_iter_get_line_yrange(iter, &y0, &y1);
    pango_layout_iter_free(iter);
    return {pixels(y0), pixels(y1)};
}

size_t TextLayout::lineAbove(size_t index) const {
    int line = lineOf(index);
    if (line == 0) return 0;
    auto [top, bottom] = lineYRange(line - 1);
    // Keeps the caret's x and aims at the middle of the other line, well away from its neighbours.
    return indexAt(caretRect(index).x, (top + bottom) / 2);
}

size_t TextLayout::lineBelow(size_t index) const {
    int line = lineOf(index);
    if (line + 1 >= lineCount()) return _length;
    auto [top, bottom] = lineYRange(line + 1);
    return indexAt(caretRect(index).x, (top + bottom) / 2);
}

// Pango moves a point outside the text to the nearest position, so its return value is not needed.
// `trailing` makes a hit on the far half of a character give the index after it.
size_t TextLayout::indexAt(double x, double y) const {
    int byte = 0;
    int trailing = 0;
    pango_layout_xy_to_index(layout(), pango_units_from_double(x), pango_units_from_double(y), &byte, &trailing);
    return indexOfByte(byte, trailing);
}

// ---- geometry and drawing ----

Rect TextLayout::caretRect(size_t index) const {
    PangoRectangle strong;
    // In text of mixed direction Pango has two carets; only the strong one, for text in the base
    // direction, is asked for.
    pango_layout_get_cursor_pos(layout(), byteOf(index), &strong, nullptr);
    return {pixels(strong.x), pixels(strong.y), 0, pixels(strong.height)};
}

std::vector<Rect> TextLayout::rangeRects(size_t begin, size_t end) const {
    std::vector<Rect> rects;
    int from = byteOf(begin);
    int to = byteOf(end);
    if (from >= to) return rects;
    PangoLayoutIter* iter = pango_layout_get_iter(layout());
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        // Cutting the range to the line matters: given an index before the line's start, Pango
        // would extend the rectangle to the layout's edge. Line breaks lie outside the line's
        // length, so selecting only a break yields no rectangle.
        int lineFrom = std::max(from, line->start_index);
        int lineTo = std::min(to, line->start_index + line->length);
        if (lineFrom < lineTo) {
            int y0 = 0;
            int y1 = 0;
            pango_layout_iter_get_line_yrange(iter, &y0, &y1);
            int* ranges = nullptr;
            int count = 0;
            pango_layout_line_get_x_ranges(line, lineFrom, lineTo, &ranges, &count);
            // A line of mixed direction may need several rectangles for one range; each pair holds
            // a left and a right x in Pango units.
            for (int i = 0; i < count; ++i)
                rects.push_back(
                    {pixels(ranges[2 * i]), pixels(y0), pixels(ranges[2 * i + 1] - ranges[2 * i]), pixels(y1 - y0)});
            g_free(ranges);
        }
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return rects;
}

void TextLayout::draw(cairo_t* cr, double x, double y) const {
    PangoLayout* l = layout();
    // Pango places the layout's top-left corner, not its baseline, at the current point.
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, l);
}

}  // namespace platform
