/*
 * Encodes a value as bytes and writes them to a file, walks directory trees, maps web addresses to
 * storage paths and builds two HTML pages. Both createFile overloads finish encoding or checking
 * the content before writeFile runs, so a bad value or character set fails before the disk is
 * touched. writeFile then settles the mode and the path, merges old content in memory if the mode
 * asks for it, and writes the whole result in one go. getAllFiles shares one set of visited
 * directories across its recursion so that link cycles end.
 */
#include "util/filesystem/FileCore.h"

#include "platform/core/Amf3.h"
#include "platform/core/Utf16.h"
#include "util/StringCore.h"

#include <iconv.h>
#include <sys/stat.h>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <utility>

namespace util {

namespace {

// Emits the low `bytes` bytes of `value`, highest first, and drops the bits above them: 258 in 2
// bytes gives 01 02. `bytes` may be at most 8, the width of the value.
void appendBigEndian(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The converter's name for a character set. The unmarked Unicode forms would start with a
// byte-order mark; their big-endian forms, the stream's byte order, do not.
std::string converterName(const std::string& charSet) {
    // The lowered name is used for matching only; a name not listed here goes to the converter as
    // the caller spelled it.
    std::string name = lowerAscii(charSet);
    if (name == "utf-16" || name == "utf16" || name == "ucs-2") return "UTF-16BE";
    if (name == "utf-32" || name == "utf32" || name == "ucs-4") return "UTF-32BE";
    return charSet;
}

// `text` (UTF-8) in `charSet`. A character the set cannot represent becomes "?".
std::vector<uint8_t> encodeText(const std::string& text, const std::string& charSet) {
    std::string lower = lowerAscii(charSet);
    // UTF-8 is copied as it stands without passing through the converter, so malformed sequences
    // are kept here and not replaced by "?".
    if (lower == "utf-8" || lower == "utf8") return {text.begin(), text.end()};

    iconv_t converter = iconv_open(converterName(charSet).c_str(), "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        throw std::invalid_argument("FileCore.createFile: unknown character set \"" + charSet + "\"");
    }
    std::vector<uint8_t> out;
    std::vector<char> input(text.begin(), text.end());
    char* in = input.data();
    size_t inLeft = input.size();
    char buffer[4096];
    auto drain = [&](char* end) { out.insert(out.end(), buffer, end); };
    // Each pass converts as much as fits in the buffer, while iconv itself moves `in` and `inLeft`
    // forward. E2BIG only means that the buffer is full, so the loop drains it and goes on.
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t result = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
        // Saved at once, because growing `out` in drain may change errno.
        int error = errno;
        drain(outPtr);
        if (result != static_cast<size_t>(-1) || error == E2BIG) continue;
        if (error == EILSEQ || error == EINVAL) {
            // Skip the character the set lacks (or the malformed sequence) and mark its place.
            std::string_view rest(in, inLeft);
            size_t skip = 0;
            platform::Utf16::nextCodePoint(rest, skip);
            // At least 1, so that the loop moves on even if no code point was read; at most
            // inLeft, so that the subtraction below cannot wrap around.
            skip = std::clamp<size_t>(skip, 1, inLeft);
            in += skip;
            inLeft -= skip;
            // The mark goes through the converter too, so a stateful set stays in step; a set
            // without "?" gets no mark.
            char question[] = "?";
            char* questionIn = question;
            size_t questionLeft = 1;
            char* markOut = buffer;
            size_t markLeft = sizeof buffer;
            if (iconv(converter, &questionIn, &questionLeft, &markOut, &markLeft) != static_cast<size_t>(-1)) {
                drain(markOut);
            }
            continue;
        }
        // Nothing closes the converter automatically, so it is released here before the throw as
        // well as at the normal end.
        iconv_close(converter);
        throw std::runtime_error("FileCore.createFile: cannot encode text as \"" + charSet +
                                 "\": " + std::strerror(error));
    }
    // A stateful set ends with the sequence that returns it to its initial state.
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    // With a null input iconv writes just the closing sequence; ISO-2022-JP text that ends in a
    // double-byte mode, for example, gets the escape back to ASCII.
    iconv(converter, nullptr, nullptr, &outPtr, &outLeft);
    drain(outPtr);
    iconv_close(converter);
    return out;
}

// The fallback applies to a null map and to a nullish value. Any other value is turned into text,
// so an option need not be stored as a string.
std::string optionText(const platform::MapPtr& options, std::string_view key, const char* fallback) {
    if (!options) return fallback;
    platform::Value value = options->get(key);
    return value.isNullish() ? fallback : value.toString();
}

// These names must match the branches of encodeValue. A type added there but not here would make
// the byte buffer overload of createFile write empty content instead of throwing.
bool isTypedEncoding(const std::string& type) {
    static const std::set<std::string> TYPES = {"byteArray", "multiByte", "byte",   "boolean", "float",
                                                "double",    "int",       "object", "short",   "unsignedInt"};
    return TYPES.contains(type);
}

// An unknown type matches no branch and yields no bytes, without an error. writeFile still runs
// with them, so the mode decides what becomes of an existing file.
std::vector<uint8_t> encodeValue(const platform::Value& content, const std::string& type,
                                 const platform::MapPtr& options) {
    std::vector<uint8_t> out;
    if (type == "byteArray") {
        throw std::invalid_argument("FileCore.createFile: the type \"byteArray\" writes a byte buffer, not a " +
                                    std::string(content.typeOf()));
    } else if (type == "multiByte") {
        out = encodeText(content.toString(), optionText(options, "charSet", "utf-8"));
    } else if (type == "byte") {
        // Just the low 8 bits survive: 300 is written as 44 and -1 as 255.
        appendBigEndian(out, static_cast<uint32_t>(content.toInt32()), 1);
    } else if (type == "boolean") {
        out.push_back(content.toBoolean() ? 1 : 0);
    } else if (type == "float") {
        // Narrows to single precision first and then writes the bit pattern, not the rounded
        // number: 1 becomes 3F 80 00 00.
        appendBigEndian(out, std::bit_cast<uint32_t>(static_cast<float>(content.toNumber())), 4);
    } else if (type == "double") {
        appendBigEndian(out, std::bit_cast<uint64_t>(content.toNumber()), 8);
    } else if (type == "int") {
        appendBigEndian(out, static_cast<uint32_t>(content.toInt32()), 4);
    } else if (type == "object") {
        out = platform::encodeAmf3(content);
    } else if (type == "short") {
        appendBigEndian(out, static_cast<uint32_t>(content.toInt32()), 2);
    } else if (type == "unsignedInt") {
        appendBigEndian(out, content.toUint32(), 4);
    }
    return out;
}

enum class FileMode { Write, Append, Update };

FileMode fileMode(const platform::MapPtr& options) {
    std::string mode = optionText(options, "fileMode", "write");
    if (mode == "write") return FileMode::Write;
    if (mode == "append") return FileMode::Append;
    if (mode == "update") return FileMode::Update;
    if (mode == "read") {
        throw std::invalid_argument("FileCore.createFile: a file opened in the mode \"read\" cannot be written");
    }
    throw std::invalid_argument("FileCore.createFile: unknown file mode \"" + mode + "\"");
}

// Takes the bytes by value because the append and update modes rebuild them before the write.
std::string writeFile(std::vector<uint8_t> bytes, const std::string& url, const platform::MapPtr& options) {
    // Read first, so that a bad mode throws before a temporary file or a directory is created.
    FileMode mode = fileMode(options);
    std::string path = url.empty() ? platform::FileSystem::createTemporaryFile() : url;
    // Empty for a bare file name such as "a.txt", which needs no directory.
    std::string parent = std::filesystem::path(path).parent_path().string();
    if (!parent.empty()) platform::FileSystem::createDirectories(parent);

    // In the append and update modes a missing file counts as empty, and the new bytes are written
    // alone.
    if (mode != FileMode::Write && platform::FileSystem::exists(path)) {
        std::vector<uint8_t> old = platform::FileSystem::readFile(path);
        if (mode == FileMode::Append) {
            old.insert(old.end(), bytes.begin(), bytes.end());
            bytes = std::move(old);
        } else if (old.size() > bytes.size()) {
            // Adds the part of the old content that the new bytes do not cover: "XY" over "abcdef"
            // gives "XYcdef". New content at least as long as the old replaces it entirely.
            bytes.insert(bytes.end(), old.begin() + static_cast<std::ptrdiff_t>(bytes.size()), old.end());
        }
    }
    platform::FileSystem::writeFileAtomic(path, bytes);
    return path;
}

// `value` for use inside a single-quoted HTML attribute.
std::string escapeAttribute(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\'': out += "&#39;"; break;
            // Double quotes pass through unchanged, so the result fits single-quoted attributes
            // only. Since each input character is handled once, the "&" of an inserted entity is
            // not escaped again.
            default: out.push_back(c);
        }
    }
    return out;
}

// Adds the whole listing before descending, so siblings stay together: for directories a and b the
// order is a, b, everything below a, then everything below b.
void collectFiles(const std::string& directory, std::set<std::pair<dev_t, ino_t>>& entered,
                  std::vector<platform::DirectoryEntry>& result) {
    std::vector<platform::DirectoryEntry> listing = platform::FileSystem::listDirectory(directory);
    result.insert(result.end(), listing.begin(), listing.end());
    for (const platform::DirectoryEntry& entry : listing) {
        if (!entry.isDirectory) continue;
        // A link back to a directory already entered would make the walk endless.
        struct stat st {};
        // stat follows links, so a link and its target give the same device and inode pair; the
        // device is needed because inode numbers are unique only within one file system. If stat
        // fails, the directory is still tried and listDirectory decides the outcome.
        if (stat(entry.path.c_str(), &st) == 0 && !entered.insert({st.st_dev, st.st_ino}).second) continue;
        collectFiles(entry.path, entered, result);
    }
}

}  // namespace

std::string FileCore::createFile(const platform::Value& content, const std::string& type, const std::string& url,
                                 const platform::MapPtr& options) {
    return writeFile(encodeValue(content, type, options), url, options);
}

std::string FileCore::createFile(const std::vector<uint8_t>& content, const std::string& type, const std::string& url,
                                 const platform::MapPtr& options) {
    // Only the known typed names are refused. An unknown type passes and writes empty content, as
    // in the overload for values.
    if (type != "byteArray" && isTypedEncoding(type)) {
        throw std::invalid_argument(
            "FileCore.createFile: a byte buffer is written with the type \"byteArray\", not \"" + type + "\"");
    }
    return writeFile(type == "byteArray" ? content : std::vector<uint8_t>{}, url, options);
}

std::string FileCore::getVideoHtml(std::string_view videoURL, std::string_view width, std::string_view height) {
    // Escaped once up front, as both sizes appear twice: in the viewport and on the video element.
    std::string w = escapeAttribute(width);
    std::string h = escapeAttribute(height);
    return "<!DOCTYPE HTML/><html><head><meta charset='UTF-8'/> <meta name='viewport' content='"
           "user-scalable=no, width=" +
           w + ", height=" + h + ", initial-scale=1.0, maximum-scale=1.0'/></head><body><video id='introVid' width='" +
           w + "' height='" + h + "' controls autoplay> <source id='videoScurce'  src='" + escapeAttribute(videoURL) +
           "' type='video/mp4' ></source>Play Video Error! </video></body></html>";
}

std::string FileCore::getPdfHtml(std::string_view pdfURL, std::string_view width, std::string_view height) {
    return "<html><body marginwidth='0' marginheight='0' style='background-color: rgb(38,38,38)'><embed width='" +
           escapeAttribute(width) + "'height ='" + escapeAttribute(height) + "'name = 'plugin' src ='" +
           escapeAttribute(pdfURL) + "'type='application/pdf'></body></html>";
}

std::string FileCore::webToStorage(std::string_view url) {
    std::filesystem::path relative = std::filesystem::path(StringCore::webToLocal(url)).relative_path();
    // Normalising works on the text alone and moves surplus ".." parts to the front, "a/../../b"
    // becoming "../b", so testing the first part is enough. It serves this check only; the
    // returned path keeps its inner ".." parts.
    std::filesystem::path normal = relative.lexically_normal();
    if (!normal.empty() && *normal.begin() == "..") {
        throw std::invalid_argument("FileCore.webToStorage: \"" + std::string(url) +
                                    "\" leads outside the storage directory");
    }
    return platform::FileSystem::storageDirectory() + "/" + relative.string();
}

std::vector<platform::DirectoryEntry> FileCore::getAllFiles(const std::string& file) {
    std::vector<platform::DirectoryEntry> result;
    std::set<std::pair<dev_t, ino_t>> entered;
    struct stat st {};
    // The start directory is registered too, so that a link back to it from below is listed but
    // not entered.
    if (stat(file.c_str(), &st) == 0) entered.insert({st.st_dev, st.st_ino});
    collectFiles(file, entered, result);
    return result;
}

}  // namespace util
