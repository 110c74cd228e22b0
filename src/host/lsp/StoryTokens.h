// What lies at a place in a story document's text, as an editor asks about it: the motion it is
// in, the identifier or string literal under it, the call a literal is an argument of. This is a
// light scan of the markup and the statements (strings and comments respected), made for a
// document as it is being typed, which may not be well-formed; what the story means comes from
// the check's reading, not from here. Offsets are bytes of the document.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace host {

class StoryTokens {
public:
    struct Span {
        size_t begin = 0;
        size_t end = 0;
        bool empty() const { return begin >= end; }
    };
    // A string literal: its contents' span (inside the quotes; to the end of the line when it is
    // not closed), its value, and the call it is an argument of, when it is one.
    struct Literal {
        Span contents;
        bool closed = false;
        std::string value;
        std::string callee;  // empty when the literal is not an argument of a named call
        int argument = -1;   // 0 for the first argument; -1 when not an argument of a named call
    };

    StoryTokens() = delete;

    // The text of the <motion> element around `offset`; none outside every motion.
    static std::optional<Span> motionTextAround(std::string_view text, size_t offset);
    // The <motion> element whose text begins at `textOffset`: from "<motion" to past its end
    // tag (or the document's end); its start tag's key value, when it has one.
    static Span motionElement(std::string_view text, size_t textOffset);
    static std::optional<Span> keyValue(std::string_view text, Span element);

    // The string literal that holds `offset` (between its quotes, or at its closing quote),
    // scanning statements from `from`, the start of the motion's text.
    static std::optional<Literal> literalAt(std::string_view text, size_t from, size_t offset);
    // The identifier that `offset` touches; empty when none does.
    static Span identifierAt(std::string_view text, size_t offset);
    // The contents of the string literal that is argument `index` (from 0) of the call whose name
    // begins at `nameOffset`; none when that argument is not a literal.
    static std::optional<Span> literalArgument(std::string_view text, size_t nameOffset, size_t index);

    static bool isIdentifierChar(char c);
};

}  // namespace host
