/*
 * Keeps a UTF-8 text beside a table of the byte offsets where its lines begin, and converts
 * between those offsets and line-and-character positions. Setting or replacing text rebuilds the
 * table from scratch, so the two stay in step. offsetOf walks a line from its start counting
 * UTF-16 units, positionOf finds the line by binary search and counts the same way, and replace
 * turns both of its ends into offsets before it touches the text.
 */
#include "platform/rpc/TextDocument.h"

#include "platform/core/Utf16.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

TextDocument::TextDocument(std::string text) : _text(std::move(text)) { indexLines(); }

void TextDocument::setText(std::string text) {
    _text = std::move(text);
    indexLines();
}

void TextDocument::indexLines() {
    _lineStarts.assign(1, 0);
    for (size_t i = 0; i < _text.size(); ++i) {
        if (_text[i] == '\n') {
            _lineStarts.push_back(i + 1);
        } else if (_text[i] == '\r') {
            if (i + 1 < _text.size() && _text[i + 1] == '\n') ++i;
            _lineStarts.push_back(i + 1);
        }
    }
}

size_t TextDocument::lineEnd(int line) const {
    if (line + 1 >= lineCount()) return _text.size();
    size_t end = _lineStarts[static_cast<size_t>(line) + 1];
    if (end > 0 && _text[end - 1] == '\n') --end;
    if (end > 0 && _text[end - 1] == '\r') --end;
    return end;
}

std::string_view TextDocument::lineText(int line) const {
    if (line < 0 || line >= lineCount()) return {};
    const size_t start = _lineStarts[static_cast<size_t>(line)];
    return std::string_view(_text).substr(start, lineEnd(line) - start);
}

size_t TextDocument::offsetOf(Position position) const {
    if (position.line < 0) return 0;
    if (position.line >= lineCount()) return _text.size();
    size_t at = _lineStarts[static_cast<size_t>(position.line)];
    const size_t end = lineEnd(position.line);
    const std::string_view text(_text);
    int units = 0;
    while (at < end) {
        size_t next = at;
        const char32_t cp = Utf16::nextCodePoint(text, next);
        units += cp >= 0x10000 ? 2 : 1;
        if (units > position.character) break;
        at = next;
    }
    return at;
}

TextDocument::Position TextDocument::positionOf(size_t offset) const {
    offset = std::min(offset, _text.size());
    const auto after = std::upper_bound(_lineStarts.begin(), _lineStarts.end(), offset);
    const int line = static_cast<int>(after - _lineStarts.begin()) - 1;
    const size_t end = std::min(offset, lineEnd(line));
    const std::string_view text(_text);
    int units = 0;
    for (size_t at = _lineStarts[static_cast<size_t>(line)]; at < end;) {
        units += Utf16::nextCodePoint(text, at) >= 0x10000 ? 2 : 1;
    }
    return Position{line, units};
}

TextDocument::Position TextDocument::fromCodePoints(int line, int column) const {
    if (line < 0) return Position{0, 0};
    if (line >= lineCount()) return positionOf(_text.size());
    const std::string_view text = lineText(line);
    int units = 0;
    size_t at = 0;
    for (int i = 0; i < column && at < text.size(); ++i) units += Utf16::nextCodePoint(text, at) >= 0x10000 ? 2 : 1;
    return Position{line, units};
}

void TextDocument::replace(Position start, Position end, std::string_view replacement) {
    const size_t from = offsetOf(start);
    const size_t to = offsetOf(end);
    // Compared after clamping and before the text changes, so a throw leaves the document as it
    // was. Equal ends make an insertion.
    if (to < from)
        throw std::invalid_argument("a change whose end (line " + std::to_string(end.line) + ", character " +
                                    std::to_string(end.character) + ") comes before its start");
    _text.replace(from, to - from, replacement);
    indexLines();
}

}  // namespace platform
