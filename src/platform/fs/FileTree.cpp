/*
 * Walks a directory tree and collects its regular files with their sizes, using lstat to decide
 * what each entry is. Walk holds the state of one run: directory() calls itself for real
 * subdirectories, link() decides about symbolic links, and both add to one list or pass the reason
 * for leaving an entry out to the reporter. Links are judged by their resolved target against the
 * resolved root.
 */
#include "platform/fs/FileTree.h"

#include "platform/fs/FileSystem.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

namespace fs = std::filesystem;

// Expects both paths already resolved, since it compares text only. For root "/a/b", "/a/b/c"
// gives "c" and is inside; "/a/bc" gives "../bc" and is not.
bool inside(const fs::path& target, const fs::path& root) {
    const fs::path relative = target.lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

class Walk {
public:
    Walk(const std::string& root, const FileTree::Reporter& skipped) : _root(root), _skipped(skipped) {
        std::error_code error;
        // The root may itself be reached through a link, so it is resolved as link targets are;
        // otherwise files within it would look as if they were outside.
        _realRoot = fs::canonical(root, error);
        if (error) throw FileError("cannot list directory '" + root + "': " + error.message());
    }

    void directory(const std::string& relative, const std::string& path, bool top) {
        std::vector<DirectoryEntry> entries;
        try {
            entries = FileSystem::listDirectory(path);
        } catch (const FileError& error) {
            // Only a failure at the root reaches the caller; further down, the unreadable
            // directory is reported and the walk goes on.
            if (top) throw;
            skip(path, error.what());
            return;
        }
        for (const DirectoryEntry& entry : entries) {
            const std::string name = relative.empty() ? entry.name : relative + "/" + entry.name;
            struct stat st {};
            if (lstat(entry.path.c_str(), &st) != 0) continue;  // gone meanwhile
            // lstat reports a link as a link, so the walk enters real directories only and cannot
            // circle through links.
            if (S_ISDIR(st.st_mode)) {
                directory(name, entry.path, false);
            } else if (S_ISREG(st.st_mode)) {
                _files.push_back({name, entry.path, static_cast<uint64_t>(st.st_size)});
            } else if (S_ISLNK(st.st_mode)) {
                link(name, entry.path);
            } else {
                skip(entry.path, std::string(FileSystem::kindOf(st.st_mode)) + ", not a regular file");
            }
        }
    }

    std::vector<FileTree::File> files() && { return std::move(_files); }

private:
    void link(const std::string& name, const std::string& path) {
        std::error_code error;
        const fs::path target = fs::canonical(path, error);
        // canonical needs each part of the path to exist, so broken links and loops of links end
        // here.
        if (error) return skip(path, "a link that leads nowhere");
        if (!inside(target, _realRoot)) return skip(path, "a link to " + target.string() + ", outside " + _root);
        struct stat st {};
        if (stat(path.c_str(), &st) != 0)
            return skip(path, std::string("a link that cannot be followed: ") + std::strerror(errno));
        if (S_ISDIR(st.st_mode)) return skip(path, "a link to a directory, not followed");
        if (!S_ISREG(st.st_mode))
            return skip(path, std::string("a link to ") + FileSystem::kindOf(st.st_mode) + ", not a regular file");
        _files.push_back({name, path, static_cast<uint64_t>(st.st_size)});
    }

    void skip(const std::string& path, const std::string& why) {
        if (_skipped) _skipped(path, why);
    }

    std::string _root;
    fs::path _realRoot;
    // A reference, not a copy: the reporter must outlive the Walk, as it does within regularFiles.
    const FileTree::Reporter& _skipped;
    std::vector<FileTree::File> _files;
};

}  // namespace

std::vector<FileTree::File> FileTree::regularFiles(const std::string& root, const Reporter& skipped) {
    Walk walk(root, skipped);
    walk.directory("", root, true);
    // files() hands its list over and can be called only on an rvalue, hence the move.
    return std::move(walk).files();
}

}  // namespace platform
