/*
 * Cuts a byte stream into messages, each a header with Content-Length followed by that many bytes.
 * append() stores what arrives, in pieces of any size, and next() is called until it returns
 * nothing, which means more bytes are needed. A frame holds either a body or the text of a fault,
 * and reading goes on after a fault. _at marks how much of _buffer is used up, _lost that the next
 * header must be searched for, and _skip how many coming bytes to discard.
 */
#include "platform/rpc/MessageFramer.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace platform {

namespace {

constexpr std::string_view LENGTH_FIELD = "content-length";
constexpr std::string_view END_OF_HEADER = "\r\n\r\n";

bool sameWord(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The first place at or after `from` where the length field's name stands, in any case. The
// body of a message whose header was broken comes before the next header with no line end.
size_t findLengthField(std::string_view text, size_t from) {
    for (size_t at = from; at + LENGTH_FIELD.size() <= text.size(); ++at) {
        if (sameWord(text.substr(at, LENGTH_FIELD.size()), LENGTH_FIELD)) return at;
    }
    return std::string_view::npos;
}

}  // namespace

void MessageFramer::append(std::string_view bytes) {
    // The rest of a refused body is discarded before it reaches the buffer: with _skip at 70, a
    // piece of 80 bytes adds only its last 10.
    if (_skip > 0) {
        const size_t dropped = std::min(_skip, bytes.size());
        _skip -= dropped;
        bytes.remove_prefix(dropped);
    }
    _buffer.append(bytes);
}

// Erasing moves the bytes that remain, so it waits until the used part is over 4096 bytes and more
// than half: 5000 of 8000 is erased, 5000 of 12000 stays. Views into _buffer do not survive this
// call.
void MessageFramer::compact() {
    if (_at == 0) return;
    if (_at >= _buffer.size()) {
        _buffer.clear();
    } else if (_at > 4096 && _at * 2 > _buffer.size()) {
        _buffer.erase(0, _at);
    } else {
        return;
    }
    _at = 0;
}

bool MessageFramer::resynchronise() {
    const std::string_view rest = std::string_view(_buffer).substr(_at);
    const size_t found = findLengthField(rest, 0);
    if (found == std::string_view::npos) {
        // Keep a tail that may be the start of the field, cut in two.
        _at += rest.size() > LENGTH_FIELD.size() ? rest.size() - LENGTH_FIELD.size() : 0;
        compact();
        return false;
    }
    // Reading resumes at the field's name itself, so header lines before it are passed over.
    _at += found;
    _lost = false;
    return true;
}

std::optional<MessageFramer::Frame> MessageFramer::next() {
    if (_lost && !resynchronise()) return std::nullopt;
    const std::string_view rest = std::string_view(_buffer).substr(_at);
    const size_t headerEnd = rest.find(END_OF_HEADER);
    // A broken header is passed by one byte and the search for the next one begins there, so a
    // good header inside what looked like this one is still found.
    auto broken = [&](std::string fault) {
        // One byte is enough to keep the search from finding the same broken field again.
        _at += 1;
        _lost = true;
        compact();
        return Frame{{}, std::move(fault)};
    };
    // The limit applies before the header's end has come too; otherwise a stream without one would
    // be waited on forever.
    if (headerEnd == std::string_view::npos ? rest.size() > MAX_HEADER : headerEnd > MAX_HEADER)
        return broken("a header longer than " + std::to_string(MAX_HEADER) + " bytes");
    if (headerEnd == std::string_view::npos) return std::nullopt;
    const std::string_view header = rest.substr(0, headerEnd);
    std::optional<size_t> length;
    size_t lineStart = 0;
    // With <= an empty header still counts as one line, which is then refused for lacking a ':'.
    while (lineStart <= header.size()) {
        size_t lineEnd = header.find("\r\n", lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = header.size();
        const std::string_view line = header.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) return broken("a header line without ':'");
        if (!sameWord(trimmed(line.substr(0, colon)), LENGTH_FIELD)) continue;
        const std::string_view digits = trimmed(line.substr(colon + 1));
        size_t n = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // The whole text must be digits that fit size_t: "", "-5" and "12a" are all refused.
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
            return broken("Content-Length is not a number: \"" + std::string(digits) + "\"");
        length = n;
    }
    if (!length) return broken("a header without Content-Length");
    const size_t bodyStart = headerEnd + END_OF_HEADER.size();
    // Tested before waiting for the body, so that one too large is not gathered first. With a
    // length of 100 and 30 bytes held, those 30 are passed now and _skip becomes 70.
    if (*length > _maxBody) {
        const size_t held = std::min(*length, rest.size() - bodyStart);
        _skip = *length - held;
        _at += bodyStart + held;
        compact();
        return Frame{
            {},
            "a message of " + std::to_string(*length) + " bytes, more than the " + std::to_string(_maxBody) + " taken"};
    }
    // Nothing is used up yet, so the next call reads the same header again.
    if (rest.size() - bodyStart < *length) return std::nullopt;
    // The body is copied out before compact(), which may move or clear the bytes that rest views.
    Frame frame{std::string(rest.substr(bodyStart, *length)), {}};
    _at += bodyStart + *length;
    compact();
    return frame;
}

std::string MessageFramer::frame(std::string_view body) {
    // The length counts bytes, not characters, as next() does.
    std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    out.append(body);
    return out;
}

}  // namespace platform
