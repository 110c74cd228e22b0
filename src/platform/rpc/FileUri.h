// file: URIs and the local paths they name, with percent-encoding (UTF-8 bytes of names in any
// script become %XX and back).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class FileUri {
public:
    FileUri() = delete;

    // The absolute path that a "file://" URI names (with an empty or "localhost" authority);
    // none for any other URI or a broken escape.
    static std::optional<std::string> toPath(std::string_view uri);
    // The URI of an absolute path.
    static std::string fromPath(std::string_view path);
};

}  // namespace platform
