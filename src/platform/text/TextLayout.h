// One Pango layout of a text field's text, with the mapping between the field's UTF-16 code units
// and the layout's bytes and characters.
//
// The layout is made on the shared measuring context (FontContext) and kept: setText and
// setWrapWidth change it, everything else only reads it, and Pango lays it out again only after a
// change. Coordinates are pixels in the layout's own space (its top-left corner is 0, 0).
//
// What the layout shows: a password layout shows a bullet for every code unit but line breaks;
// otherwise a lone surrogate or a NUL shows as U+FFFD, since Pango takes only valid UTF-8.
// Paragraph attributes (alignment, leading, indent) apply to the whole layout.
#pragma once

#include "platform/display/Rect.h"
#include "platform/text/FormatRuns.h"
#include "platform/text/TextFormat.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Declared here so that the users of text fields do not see the drawing and layout libraries.
typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace platform {

class TextLayout {
public:
    TextLayout();
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // `paragraph` is a complete format: its font and size make the height of an empty layout,
    // its alignment, leading and indent apply to every line.
    void setText(const std::u16string& text, const FormatRuns& runs, const TextFormat& paragraph, bool password);
    // Lines wrap at `width` pixels (between words, and between characters where a word does not
    // fit or the script has no spaces); none for no wrapping.
    void setWrapWidth(std::optional<double> width);

    // The laid-out text's logical size in whole pixels (rounded outwards) and its number of
    // lines; an empty text is one empty line.
    double width() const;
    double height() const;
    int lineCount() const;

    // Caret positions as code-unit indices in [0, length]. Steps go by grapheme cluster, so a
    // caret never stops inside a surrogate pair, a combining sequence or "\r\n".
    size_t nextCursor(size_t index) const;
    size_t previousCursor(size_t index) const;
    size_t lineStart(size_t index) const;
    size_t lineEnd(size_t index) const;
    // The caret position on the line above (below) nearest to the caret's x; from the first
    // (last) line it goes to the start (end) of the text.
    size_t lineAbove(size_t index) const;
    size_t lineBelow(size_t index) const;
    // The caret position nearest to a point.
    size_t indexAt(double x, double y) const;

    // Where the caret stands before the unit at `index`: x, top, 0 width, the line's height.
    Rect caretRect(size_t index) const;
    // The boxes that cover the units [begin, end), one per line piece.
    std::vector<Rect> rangeRects(size_t begin, size_t end) const;

    // Draws the layout with its top-left corner at (x, y) in `cr`'s user space.
    void draw(cairo_t* cr, double x, double y) const;

private:
    // The layout, told first when the shared context changed since it was last used.
    PangoLayout* layout() const;
    int byteOf(size_t index) const;
    size_t indexOfByte(int byte, int trailing) const;
    int lineOf(size_t index) const;
    // The top and bottom of line `line` (pixels).
    std::pair<double, double> lineYRange(int line) const;

    PangoLayout* _layout;
    mutable uint64_t _generation;
    size_t _length = 0;
    std::vector<int> _byteOfUnit;     // _length + 1 entries; a pair's second unit has the pair's start
    std::vector<int> _charOfUnit;     // _length + 1 entries, likewise
    std::vector<size_t> _unitOfChar;  // one entry per layout character, plus the end
    // The logical width and height in pixels, measured on first use after a change.
    mutable std::optional<std::pair<int, int>> _extents;
};

}  // namespace platform
