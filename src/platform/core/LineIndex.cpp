/*
 * Scans the text once for the offsets where lines start, then finds lines by binary search in that
 * sorted table and measures columns from the start found.
 */
#include "platform/core/LineIndex.h"

#include <algorithm>

namespace platform {

LineIndex::LineIndex(std::string_view text) : _text(text) {
    _starts.push_back(0);
    // LF, CRLF and a lone CR each end a line, as the XML reader counts them.
    for (size_t i = 0; i < text.size(); ++i) {
        // The CR of a CRLF is passed over, so the pair adds one start, after its LF.
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            _starts.push_back(i + 1);
    }
}

int LineIndex::lineOf(size_t offset) const {
    return static_cast<int>(std::upper_bound(_starts.begin(), _starts.end(), offset) - _starts.begin());
}

size_t LineIndex::offsetOf(int line, int byteColumn) const {
    const size_t index = static_cast<size_t>(std::clamp(line, 1, static_cast<int>(_starts.size())) - 1);
    return std::min(_text.size(), _starts[index] + static_cast<size_t>(std::max(byteColumn, 1) - 1));
}

int LineIndex::byteColumnOf(size_t offset) const {
    return static_cast<int>(std::min(offset, _text.size()) - _starts[static_cast<size_t>(lineOf(offset) - 1)] + 1);
}

int LineIndex::columnOf(size_t offset) {
    const size_t start = _starts[static_cast<size_t>(lineOf(offset) - 1)];
    // The saved count holds only within the same line and going forward; otherwise counting
    // restarts at the line's start.
    if (_lastOffset < start || _lastOffset > offset) {
        _lastOffset = start;
        _lastColumn = 1;
    }
    for (; _lastOffset < offset && _lastOffset < _text.size(); ++_lastOffset) {
        // UTF-8 continuation bytes (10xxxxxx) add no column.
        if ((static_cast<unsigned char>(_text[_lastOffset]) & 0xC0) != 0x80) ++_lastColumn;
    }
    return _lastColumn;
}

}  // namespace platform
