/*
 * Finds motions, their key attributes, quoted texts and identifiers by scanning the raw
 * characters, without a parser, so it still gives answers while a document is half typed. An
 * unclosed motion runs to the end of the text and an unclosed quote to the end of its line. Spans
 * are half-open offsets into the text passed in, and nothing is kept between calls. The scan for a
 * literal must start where a motion's text begins, which motionTextAround supplies, because it
 * follows quotes, comments and brackets forward from there.
 */
#include "host/lsp/StoryTokens.h"

#include <vector>

namespace host {

namespace {

constexpr std::string_view START_TAG = "<motion";
constexpr std::string_view END_TAG = "</motion>";

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether "<motion" at `at` opens a motion element (not "<motions").
bool opensMotion(std::string_view text, size_t at) {
    const size_t next = at + START_TAG.size();
    return next < text.size() && (isSpace(text[next]) || text[next] == '>' || text[next] == '/');
}

size_t lineEndFrom(std::string_view text, size_t at) {
    const size_t end = text.find_first_of("\r\n", at);
    return end == std::string_view::npos ? text.size() : end;
}

// The end of the string literal whose opening quote is at `open`: the offset of its closing
// quote, or of the line's end when it has none.
size_t literalEnd(std::string_view text, size_t open) {
    const char quote = text[open];
    for (size_t at = open + 1; at < text.size(); ++at) {
        // Skipping the character behind a backslash keeps an escaped quote from ending the text.
        if (text[at] == '\\') {
            ++at;
        } else if (text[at] == quote || text[at] == '\n' || text[at] == '\r') {
            return at;
        }
    }
    return text.size();
}

std::string unescaped(std::string_view contents) {
    std::string value;
    for (size_t at = 0; at < contents.size(); ++at) {
        // The length test keeps a lone backslash at the very end as it is, where skipping it would
        // read past the contents.
        if (contents[at] == '\\' && at + 1 < contents.size()) ++at;
        value += contents[at];
    }
    return value;
}

}  // namespace

bool StoryTokens::isIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

std::optional<StoryTokens::Span> StoryTokens::motionTextAround(std::string_view text, size_t offset) {
    size_t start = offset;
    while (true) {
        start = text.rfind(START_TAG, start);
        if (start == std::string_view::npos) return std::nullopt;
        if (opensMotion(text, start)) break;
        if (start == 0) return std::nullopt;
        // Steps before the rejected match; without this rfind would find the same `<motions`
        // forever.
        --start;
    }
    const size_t tagEnd = text.find('>', start);
    // An offset in the start tag, or behind a self-closing one, is in no motion's text. In
    // `<motion>ab</motion>` the bracket is at 7, so offset 7 gives none and offsets 8 to 10 give
    // the span from 8 to 10.
    if (tagEnd == std::string_view::npos || tagEnd >= offset || text[tagEnd - 1] == '/') return std::nullopt;
    const size_t close = text.find(END_TAG, tagEnd);
    const size_t end = close == std::string_view::npos ? text.size() : close;
    if (offset > end) return std::nullopt;
    return Span{tagEnd + 1, end};
}

StoryTokens::Span StoryTokens::motionElement(std::string_view text, size_t textOffset) {
    // Begins a tag's length past the offset, so a tag that starts at the offset or just behind it
    // is found as well as one before it.
    size_t start = std::min(textOffset + START_TAG.size(), text.size());
    while (true) {
        start = text.rfind(START_TAG, start);
        // With no tag to be found the element is empty at the offset, so the caller still gets a
        // usable place.
        if (start == std::string_view::npos) return Span{textOffset, textOffset};
        if (opensMotion(text, start)) break;
        if (start == 0) return Span{textOffset, textOffset};
        --start;
    }
    const size_t tagEnd = text.find('>', start);
    if (tagEnd != std::string_view::npos && text[tagEnd - 1] == '/') return Span{start, tagEnd + 1};
    const size_t close = text.find(END_TAG, start);
    return Span{start, close == std::string_view::npos ? text.size() : close + END_TAG.size()};
}

std::optional<StoryTokens::Span> StoryTokens::keyValue(std::string_view text, Span element) {
    const size_t tagEnd = text.find('>', element.begin);
    if (tagEnd == std::string_view::npos) return std::nullopt;
    const std::string_view tag = text.substr(element.begin, tagEnd - element.begin);
    for (size_t at = tag.find("key"); at != std::string_view::npos; at = tag.find("key", at + 1)) {
        // The space before rules out names that merely end in these letters, such as `monkey`, and
        // the test for `=` below rules out `keys`.
        if (at == 0 || !isSpace(tag[at - 1])) continue;
        size_t p = at + 3;
        while (p < tag.size() && isSpace(tag[p])) ++p;
        if (p >= tag.size() || tag[p] != '=') continue;
        ++p;
        while (p < tag.size() && isSpace(tag[p])) ++p;
        if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) continue;
        const size_t close = tag.find(tag[p], p + 1);
        if (close == std::string_view::npos) return std::nullopt;
        // Positions in the tag are shifted back to positions in the text. For `<motion key="a">`
        // at offset 0 the quotes are at 12 and 14, which gives the span from 13 to 14.
        return Span{element.begin + p + 1, element.begin + close};
    }
    return std::nullopt;
}

std::optional<StoryTokens::Literal> StoryTokens::literalAt(std::string_view text, size_t from, size_t offset) {
    // The brackets open at each place: a call's parenthesis with the callee's name and the
    // argument reached so far, or another bracket, whose commas are not the call's.
    struct Open {
        std::string callee;
        int argument = 0;
        bool call = false;
    };
    std::vector<Open> open;
    size_t at = from;
    while (at < text.size() && at < offset) {
        const char c = text[at];
        // Comments are passed over whole, so an apostrophe in one does not open a text. An offset
        // inside a comment ends the loop with no literal.
        if (c == '/' && at + 1 < text.size() && text[at + 1] == '/') {
            at = lineEndFrom(text, at);
        } else if (c == '/' && at + 1 < text.size() && text[at + 1] == '*') {
            const size_t end = text.find("*/", at + 2);
            at = end == std::string_view::npos ? text.size() : end + 2;
        } else if (c == '"' || c == '\'') {
            const size_t close = literalEnd(text, at);
            // An offset on the closing quote still counts as inside, which is where the cursor
            // stands after typing the last character.
            if (offset <= close) {
                Literal literal;
                literal.contents = Span{at + 1, close};
                literal.closed = close < text.size() && text[close] == c;
                literal.value = unescaped(text.substr(at + 1, close - at - 1));
                // Only the innermost bracket counts: in `f(["a"])` the text belongs to the array
                // and gets no callee.
                if (!open.empty() && open.back().call) {
                    literal.callee = open.back().callee;
                    literal.argument = open.back().argument;
                }
                return literal;
            }
            at = close + 1;
        } else {
            if (c == '(') {
                size_t nameEnd = at;
                while (nameEnd > from && isSpace(text[nameEnd - 1])) --nameEnd;
                size_t nameStart = nameEnd;
                while (nameStart > from && isIdentifierChar(text[nameStart - 1])) --nameStart;
                const std::string name(text.substr(nameStart, nameEnd - nameStart));
                // A parenthesis with no name before it only groups, so it is not marked as a call.
                open.push_back(Open{name, 0, !name.empty()});
            } else if (c == '[' || c == '{') {
                open.push_back(Open{});
            } else if ((c == ')' || c == ']' || c == '}') && !open.empty()) {
                open.pop_back();
            } else if (c == ',' && !open.empty()) {
                // Counts for the innermost bracket alone, so in `f([1, 2], "x")` the comma in the
                // array is dropped with it and the text is argument 1.
                ++open.back().argument;
            }
            ++at;
        }
    }
    return std::nullopt;
}

StoryTokens::Span StoryTokens::identifierAt(std::string_view text, size_t offset) {
    // Grows in both directions from the offset: offset 2 in `talk(` gives 0 to 4, and so does
    // offset 4, right behind the word.
    size_t begin = std::min(offset, text.size());
    size_t end = begin;
    while (begin > 0 && isIdentifierChar(text[begin - 1])) --begin;
    while (end < text.size() && isIdentifierChar(text[end])) ++end;
    return Span{begin, end};
}

std::optional<StoryTokens::Span> StoryTokens::literalArgument(std::string_view text, size_t nameOffset, size_t index) {
    size_t at = nameOffset;
    while (at < text.size() && isIdentifierChar(text[at])) ++at;
    while (at < text.size() && isSpace(text[at])) ++at;
    if (at >= text.size() || text[at] != '(') return std::nullopt;
    ++at;
    // Past the arguments before it: commas outside brackets and texts.
    int depth = 0;
    for (size_t passed = 0; passed < index && at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"' || c == '\'') {
            // Stops on the closing quote, which the loop's own step then passes.
            at = literalEnd(text, at);
        } else if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            // A closing bracket at depth 0 ends the call itself, so it has too few arguments.
            if (depth-- == 0) return std::nullopt;
        } else if (c == ',' && depth == 0) {
            ++passed;
        }
    }
    while (at < text.size() && isSpace(text[at])) ++at;
    if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return std::nullopt;
    const size_t close = literalEnd(text, at);
    return Span{at + 1, close};
}

}  // namespace host
