// The file system as the program sees it: its well-known directories, directory listings, paths
// relative to the application directory, and reading and atomically replacing whole files.
//
// Everything is class-wide. The directory overrides are meant for the host (its --data and asset
// options) and for tests; setting an empty path brings the default back. They are kept behind a
// lock so that worker threads may read them.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// A file operation that failed; the message names the path and the system's reason. Reading and
// writing whole files also say which path, which step and the system's reason apart, so that a
// caller can word its own message.
class FileError : public std::runtime_error {
public:
    enum class Step { None, Open, Read, Create, Write, Replace };

    using std::runtime_error::runtime_error;
    FileError(const std::string& message, Step step, std::string path, std::string reason)
        : std::runtime_error(message), _step(step), _path(std::move(path)), _reason(std::move(reason)) {}

    // Step::None for the errors that are not about reading or writing a file.
    Step step() const { return _step; }
    const std::string& path() const { return _path; }
    const std::string& reason() const { return _reason; }

private:
    Step _step = Step::None;
    std::string _path;
    std::string _reason;
};

struct DirectoryEntry {
    std::string name;  // the entry's own name
    std::string path;  // the listed directory's path, "/", the name
    bool isDirectory;  // a symbolic link counts as what it points to
};

class FileSystem {
public:
    FileSystem() = delete;

    // The directory that holds the program's assets/: set by the host, else the executable's
    // directory when it has an assets/ directory, else the source tree the program was built from.
    static std::string applicationDirectory();
    // Whether the program runs as installed, with its assets next to its executable, rather than
    // from a build tree, whose assets are those of the source tree.
    static bool runsInstalled();
    static void setApplicationDirectory(const std::string& path);

    // The user's desktop as xdg-user-dir DESKTOP finds it: XDG_DESKTOP_DIR from
    // $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when unset), else from the environment, else
    // $HOME/Desktop. Read afresh at each call unless a test has set it.
    static std::string desktopDirectory();
    static void setDesktopDirectory(const std::string& path);

    // The program's private, writable directory: $XDG_DATA_HOME/huaben (~/.local/share/huaben
    // when unset or not absolute), or what the host set. Created, with its parents, when asked for.
    static std::string storageDirectory();
    static void setStorageDirectory(const std::string& path);

    // $TMPDIR when it names a directory, else /tmp.
    static std::string temporaryDirectory();

    // The entries of one directory in the order the file system lists them, without "." and "..".
    static std::vector<DirectoryEntry> listDirectory(const std::string& path);

    // `path` relative to the application directory with its parts joined by "/", as in
    // "assets/MenuBg.jpg". Throws FileError when `path` is not inside the application directory.
    static std::string relativeToApplication(const std::string& path);

    static bool exists(const std::string& path);
    // Creates the directory and every missing one above it; directories that exist are left alone.
    static void createDirectories(const std::string& path);
    // Creates a new empty file with a name no other file has in the temporary directory.
    static std::string createTemporaryFile();

    // The file's bytes, at most `maxBytes` of them. Throws FileError with the step Open or Read.
    // Opens `path` for reading only when it is a regular file (a link to one counts), without
    // waiting on a pipe or a device to open: anything else throws FileError (Step::Open) saying
    // what it is. The caller closes the descriptor.
    static int openRegularFile(const std::string& path);
    // "a named pipe", "a device", "a directory", ...: what a file of that mode is, in words.
    static const char* kindOf(unsigned mode);

    static std::vector<uint8_t> readFile(const std::string& path, size_t maxBytes = SIZE_MAX);
    // The whole file, refused (FileError, Step::Read, "larger than N MiB") when it holds more
    // than `limit` bytes; no more than limit + 1 bytes are read to find that out.
    static std::vector<uint8_t> readWholeFile(const std::string& path, size_t limit);
    // Replaces the file's content as one step: the bytes go to a new file in the same directory,
    // which is synced and renamed over `path`. A failure leaves `path` as it was (absent, or with
    // its old content) and removes the new file; it throws FileError with the step Create (the
    // new file), Write (its content, or something other than a regular file standing at `path`,
    // which is never replaced) or Replace (the rename).
    static void writeFileAtomic(const std::string& path, std::span<const uint8_t> bytes);
};

}  // namespace platform
