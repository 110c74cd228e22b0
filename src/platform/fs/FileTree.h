// The regular files below one directory, found without following a link out of it and without
// opening anything: a story's files are walked with this before any of them is read.
//
// Directories are entered when they are real directories; a link to a directory is not followed
// (a link can lead back up, or to the rest of the system). A link to a regular file counts when
// its target lies inside the directory walked. Everything else (pipes, devices, sockets, links
// that leave the directory or lead nowhere) is left out and named to the `skipped` reporter once
// with the reason ("a named pipe, not a regular file").
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class FileTree {
public:
    FileTree() = delete;

    struct File {
        std::string relative;  // from the walked directory, parts joined by "/"
        std::string path;      // the walked directory's path, "/", relative
        uint64_t size = 0;     // the size of the file (of its target, for a link)
    };

    using Reporter = std::function<void(const std::string& path, const std::string& reason)>;

    // The files in no fixed order. Throws FileError when `root` itself cannot be listed; a
    // directory below it that cannot be listed is reported and left out.
    static std::vector<File> regularFiles(const std::string& root, const Reporter& skipped = {});
};

}  // namespace platform
