/*
 * Converts file URIs to paths and back one byte at a time, so a UTF-8 name needs no decoding into
 * characters; fromPath writes an empty authority, which toPath accepts.
 */
#include "platform/rpc/FileUri.h"

namespace platform {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> FileUri::toPath(std::string_view uri) {
    constexpr std::string_view SCHEME = "file://";
    if (uri.substr(0, SCHEME.size()) != SCHEME) return std::nullopt;
    uri.remove_prefix(SCHEME.size());
    if (uri.substr(0, 9) == "localhost") uri.remove_prefix(9);
    if (uri.empty() || uri.front() != '/') return std::nullopt;
    std::string path;
    for (size_t at = 0; at < uri.size(); ++at) {
        // A query or fragment ends the path. A '?' or '#' that belongs to a name comes escaped, as
        // %3F or %23, and is decoded below.
        if (uri[at] == '?' || uri[at] == '#') break;
        if (uri[at] != '%') {
            path += uri[at];
            continue;
        }
        if (at + 2 >= uri.size()) return std::nullopt;
        const int high = hexValue(uri[at + 1]);
        const int low = hexValue(uri[at + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        path += static_cast<char>(high * 16 + low);
        at += 2;
    }
    return path;
}

std::string FileUri::fromPath(std::string_view path) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : path) {
        // Unsigned, since a negative char would index HEX out of range; the byte 0xC3 becomes
        // "%C3".
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '/' || byte == '-' || byte == '_' || byte == '.' ||
                           byte == '~';
        if (plain) {
            uri += c;
        } else {
            uri += '%';
            uri += HEX[byte >> 4];
            uri += HEX[byte & 0xF];
        }
    }
    return uri;
}

}  // namespace platform
