// Lines and columns of byte offsets into a text, for messages that name a place in a file. A line
// ends at LF, at CRLF or at a lone CR.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace platform {

class LineIndex {
public:
    // The text must outlive the index.
    explicit LineIndex(std::string_view text);

    // The 1-based line of `offset`; offsets past the end count as the last line.
    int lineOf(size_t offset) const;
    // The offset of a 1-based line and byte column, kept within the text.
    size_t offsetOf(int line, int byteColumn) const;
    // The 1-based column of `offset` in bytes.
    int byteColumnOf(size_t offset) const;
    // The 1-based column of `offset` in characters (UTF-8). Offsets asked in ascending order are
    // counted on from the last one, so a whole document's motions cost one pass.
    int columnOf(size_t offset);

private:
    std::string_view _text;
    std::vector<size_t> _starts;
    size_t _lastOffset = 0;
    int _lastColumn = 1;
};

}  // namespace platform
