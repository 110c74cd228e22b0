// Files: writing a value into a file in one of ten typed encodings, listing a directory tree,
// mapping a web address into the storage directory, and two small HTML pages that show a video
// or a PDF document.
//
// A file reference is the file's full path. Multi-byte numbers are written big-endian. Every write
// replaces the file in one step (a new file renamed over it), so a failure never leaves a
// half-written file under the final name.
#pragma once

#include "platform/core/Value.h"
#include "platform/fs/FileSystem.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace util {

class FileCore final {
public:
    FileCore() = delete;

    // Writes `content` in the encoding that `type` names and returns the file's path:
    //   "byteArray"  the bytes of a byte buffer (the overload below)
    //   "multiByte"  the text encoded in the options' charSet ("utf-8" by default), no byte-order mark
    //   "byte"       1 byte, the low 8 bits of the integer      "short"  2 bytes, the low 16 bits
    //   "boolean"    1 byte, 1 or 0                              "int"    4 bytes, signed 32-bit
    //   "float"      4 bytes, IEEE 754 single precision          "unsignedInt"  4 bytes, unsigned
    //   "double"     8 bytes, IEEE 754 double precision          "object" the AMF3 encoding
    // Any other type writes nothing (the file is created, or in the mode "write" emptied).
    //
    // `url` is the file's full path; when empty, a new file with a unique name in the temporary
    // directory. Missing parent directories are created. The options map may hold "fileMode":
    // "write" (the default: the file holds the content alone), "append" (after the old content)
    // or "update" (over the start of the old content, the rest kept); and "charSet".
    //
    // Throws std::invalid_argument for a byte buffer given to a typed encoding other than
    // "byteArray", a "byteArray" given anything but a byte buffer, the mode "read" or an unknown
    // mode, and an unknown character set; platform::FileError when the file cannot be written.
    static std::string createFile(const platform::Value& content, const std::string& type, const std::string& url = "",
                                  const platform::MapPtr& options = nullptr);
    static std::string createFile(const std::vector<uint8_t>& content, const std::string& type = "byteArray",
                                  const std::string& url = "", const platform::MapPtr& options = nullptr);

    // An HTML page that plays the MP4 video at `videoURL` in a viewport of the given size.
    static std::string getVideoHtml(std::string_view videoURL, std::string_view width = "100%",
                                    std::string_view height = "100%");
    // An HTML page that shows the PDF document at `pdfURL` at the given size.
    static std::string getPdfHtml(std::string_view pdfURL, std::string_view width = "100%",
                                  std::string_view height = "100%");

    // The path of the file that StringCore::webToLocal(url) names inside the storage directory;
    // nothing is created. Throws std::invalid_argument when ".." parts would lead outside it.
    static std::string webToStorage(std::string_view url);

    // Every file and directory below the directory `file`, each once: its own entries in listing
    // order, then, for each of them that is a directory, in the same order, that directory's
    // entries and so on. A directory reached again through a link is listed but not entered
    // again. Throws platform::FileError when `file` (or a directory below it) cannot be listed.
    static std::vector<platform::DirectoryEntry> getAllFiles(const std::string& file);
};

}  // namespace util
