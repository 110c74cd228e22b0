// JSON text (RFC 8259) read into values: objects become maps in their order, arrays arrays,
// whole numbers that fit 32 bits integers and other numbers reals. Escaped surrogate pairs join
// into their code point; a lone escaped surrogate is kept as WTF-8, as texts keep it.
#pragma once

#include "platform/core/Value.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

class JsonError : public std::runtime_error {
public:
    JsonError(const std::string& what, size_t offset);
    size_t offset() const { return _offset; }

private:
    size_t _offset;
};

class JsonParser {
public:
    // How deeply arrays and objects may nest (deeper than any value a saved game keeps), so that
    // hostile input cannot exhaust the stack.
    static constexpr int MAX_DEPTH = 2048;

    JsonParser() = delete;

    // The one value `text` holds, with nothing but white space around it. Throws JsonError naming
    // the first fault and its byte offset.
    static Value parse(std::string_view text);
};

}  // namespace platform
