// A text that an editor holds open and changes piece by piece, addressed as editors address it:
// 0-based lines (ended by LF, CR LF or a lone CR) and 0-based characters counted in UTF-16 code
// units, so a character outside the Basic Multilingual Plane counts two. The text itself is
// UTF-8. Positions past the end of a line or of the text are taken as that end; a position in
// the middle of a surrogate pair as the start of its character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TextDocument {
public:
    struct Position {
        int line = 0;
        int character = 0;
        bool operator==(const Position&) const = default;
    };

    explicit TextDocument(std::string text = {});

    const std::string& text() const { return _text; }
    int lineCount() const { return static_cast<int>(_lineStarts.size()); }

    void setText(std::string text);
    // Replaces what lies between `start` and `end` with `replacement`. Throws
    // std::invalid_argument when `end` comes before `start`.
    void replace(Position start, Position end, std::string_view replacement);

    // The byte offset of `position`.
    size_t offsetOf(Position position) const;
    // The position of byte offset `offset` (clamped to the text).
    Position positionOf(size_t offset) const;
    // The position of the `column`th character of `line` (both 0-based) counted in code points,
    // as compilers count columns.
    Position fromCodePoints(int line, int column) const;
    // The line's text without its line end; empty past the last line.
    std::string_view lineText(int line) const;

private:
    void indexLines();
    size_t lineEnd(int line) const;

    std::string _text;
    std::vector<size_t> _lineStarts;
};

}  // namespace platform
