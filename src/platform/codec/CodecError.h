// The failure of reading, decoding, encoding or writing a picture. The message names the file
// when there is one, then the problem: "assets/a.png: PNG decode failed: ...".
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

class CodecError : public std::runtime_error {
public:
    explicit CodecError(const std::string& message) : std::runtime_error(message) {}

    // "<name>: <problem>", or the problem alone when there is no name.
    static CodecError about(std::string_view name, std::string_view problem) {
        if (name.empty()) return CodecError(std::string(problem));
        std::string message(name);
        message += ": ";
        message += problem;
        return CodecError(message);
    }
};

}  // namespace platform
