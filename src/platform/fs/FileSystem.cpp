/*
 * Finds the directories the program works in, lists and creates directories, and reads and
 * replaces whole files, turning system errors into FileError. The application, desktop and storage
 * directories come from one lock-guarded set of overrides first, then from the environment, the
 * user's configuration or the executable's place, worked out anew at each call. Reading runs from
 * openRegularFile, which checks the descriptor it opened, through readFile to readWholeFile, which
 * adds a size limit. Writing fills a temporary file beside the target, syncs it and only then
 * renames it, so a reader meets either the old content or the new.
 */
#include "platform/fs/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>

namespace platform {

namespace {

namespace fs = std::filesystem;

// One slot per directory that can be set from outside; nullopt means the default is worked out.
// The mutex guards the three strings, so reach them through overrideOf and setOverride.
struct Overrides {
    std::mutex mutex;
    std::optional<std::string> applicationDirectory;
    std::optional<std::string> desktopDirectory;
    std::optional<std::string> storageDirectory;
};

// Built on first use, which C++ makes thread-safe, so no order of static initialisation matters.
Overrides& overrides() {
    static Overrides o;
    return o;
}

// Takes a pointer to member so that one locked routine serves each slot. The copy is made while
// the lock is held, so a setOverride on another thread cannot change the string a caller is using.
std::optional<std::string> overrideOf(std::optional<std::string> Overrides::*member) {
    std::lock_guard lock(overrides().mutex);
    return overrides().*member;
}

void setOverride(std::optional<std::string> Overrides::*member, const std::string& path) {
    std::lock_guard lock(overrides().mutex);
    if (path.empty())
        overrides().*member = std::nullopt;
    else
        overrides().*member = path;
}

std::string reason(int error) { return std::strerror(error); }

// Puts the reason both into the message and apart from it: "cannot read", "a.txt" and ENOENT give
// "cannot read 'a.txt': No such file or directory". Pass an errno saved before any cleanup, since
// a later system call may overwrite it.
FileError fileError(const std::string& what, const std::string& path, int error,
                    FileError::Step step = FileError::Step::None) {
    return FileError(what + " '" + path + "': " + reason(error), step, path, reason(error));
}

// A variable that is unset and one set to nothing both give an empty string, so callers need a
// single test. The null from getenv must not reach the std::string constructor.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// stat follows links, so a link to a directory counts. A failure of any kind, such as a missing
// path, gives false.
bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string homeDirectory() {
    std::string home = environment("HOME");
    if (!home.empty()) return home;
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    // getpwuid_r returns 0 with a null result when the user has no entry, hence both tests. The
    // entry's strings live in `buffer`, and the return copies pw_dir into a std::string before
    // that buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/";
}

// Adds a slash only where one is lacking: "/tmp" and "a" give "/tmp/a", "/" and "a" give "/a". An
// empty directory gives the name alone, which is then relative to the working directory.
std::string joinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

std::string executableDirectory() {
    std::error_code error;
    // /proc/self/exe is a link to the running binary, so the result does not depend on the working
    // directory or on how the program was started. An empty string means it could not be read, and
    // callers test for that.
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.parent_path().string();
}

// The value of one assignment in user-dirs.dirs, read the way the shell that xdg-user-dir
// sources it with would: quotes removed, backslash escapes undone, a leading $HOME expanded.
// Only "$HOME/..." and absolute paths are meaningful there; anything else gives nothing.
std::optional<std::string> userDirValue(std::string_view raw, const std::string& home) {
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\r')) raw.remove_suffix(1);
    std::string value;
    bool quoted = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        // A quote only switches the state and is itself dropped. Blanks and # are kept between
        // quotes and end the value outside them.
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\' && i + 1 < raw.size()) {
            value += raw[++i];
        } else if (!quoted && (c == ' ' || c == '\t' || c == '#')) {
            break;
        } else {
            value += c;
        }
    }
    // The name must be followed by "/" or the end, so "$HOMEPAGE/x" is left as it is and then
    // refused for not starting with "/". With home "/home/u", the raw text "$HOME/Desk top" in
    // double quotes loses its quotes above and becomes "/home/u/Desk top" here.
    for (std::string_view prefix : {"${HOME}", "$HOME"}) {
        if (value.starts_with(prefix) && (value.size() == prefix.size() || value[prefix.size()] == '/')) {
            value = home + value.substr(prefix.size());
            break;
        }
    }
    if (value.empty() || value.front() != '/') return std::nullopt;
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    return value;
}

std::optional<std::string> desktopFromUserDirs(const std::string& home) {
    std::string configHome = environment("XDG_CONFIG_HOME");
    if (configHome.empty()) configHome = joinPath(home, ".config");
    std::ifstream file(joinPath(configHome, "user-dirs.dirs"));
    std::optional<std::string> found;
    std::string line;
    constexpr std::string_view KEY = "XDG_DESKTOP_DIR=";
    // A file that cannot be opened makes the first getline fail, so the result is nullopt and the
    // caller goes on to its next source. `rest` is a view of `line`, good only until the next line
    // is read, while userDirValue returns a string of its own. An assignment without a usable
    // value leaves an earlier one standing.
    while (std::getline(file, line)) {
        std::string_view rest(line);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        if (!rest.starts_with(KEY)) continue;
        // Like the shell, a later assignment replaces an earlier one.
        if (auto value = userDirValue(rest.substr(KEY.size()), home)) found = value;
    }
    return found;
}

// close may change errno, so it is put back for a caller that still has to report the first error.
void closeQuietly(int fd) {
    int saved = errno;
    close(fd);
    errno = saved;
}

// False with errno set when a write fails.
bool writeAll(int fd, const uint8_t* data, size_t size) {
    // write may take fewer bytes than asked: of 10 bytes it may take 4, and the next turn offers
    // the other 6. A signal that interrupts it before anything is written only repeats the call.
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

std::string FileSystem::applicationDirectory() {
    if (auto set = overrideOf(&Overrides::applicationDirectory)) return *set;
    std::string exeDirectory = executableDirectory();
    if (!exeDirectory.empty() && isDirectory(joinPath(exeDirectory, "assets"))) return exeDirectory;
    return HUABEN_SOURCE_DIR;
}

// Looks only at the executable's directory and leaves the override out, so setApplicationDirectory
// does not change the answer.
bool FileSystem::runsInstalled() {
    const std::string exeDirectory = executableDirectory();
    return !exeDirectory.empty() && isDirectory(joinPath(exeDirectory, "assets"));
}

void FileSystem::setApplicationDirectory(const std::string& path) {
    setOverride(&Overrides::applicationDirectory, path);
}

// The path is returned without a check that it exists, so a caller that writes there must be ready
// for a missing directory.
std::string FileSystem::desktopDirectory() {
    if (auto set = overrideOf(&Overrides::desktopDirectory)) return *set;
    std::string home = homeDirectory();
    if (auto fromFile = desktopFromUserDirs(home)) return *fromFile;
    std::string fromEnvironment = environment("XDG_DESKTOP_DIR");
    if (!fromEnvironment.empty()) return fromEnvironment;
    return joinPath(home, "Desktop");
}

void FileSystem::setDesktopDirectory(const std::string& path) { setOverride(&Overrides::desktopDirectory, path); }

std::string FileSystem::storageDirectory() {
    std::string directory;
    if (auto set = overrideOf(&Overrides::storageDirectory)) {
        directory = *set;
    } else {
        // The XDG base directory rules ignore a relative XDG_DATA_HOME.
        std::string dataHome = environment("XDG_DATA_HOME");
        if (dataHome.empty() || dataHome.front() != '/') dataHome = joinPath(homeDirectory(), ".local/share");
        directory = joinPath(dataHome, "huaben");
    }
    // Runs for an override as well as for the default, and at each call, so a directory deleted
    // while the program runs comes back. It also means that asking for the path can throw
    // FileError.
    createDirectories(directory);
    return directory;
}

void FileSystem::setStorageDirectory(const std::string& path) { setOverride(&Overrides::storageDirectory, path); }

std::string FileSystem::temporaryDirectory() {
    std::string directory = environment("TMPDIR");
    // A TMPDIR that names no directory is passed over. Trailing slashes go, but a lone "/" stays,
    // because the loop stops at one character.
    if (!directory.empty() && isDirectory(directory)) {
        while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
        return directory;
    }
    return "/tmp";
}

std::vector<DirectoryEntry> FileSystem::listDirectory(const std::string& path) {
    DIR* directory = opendir(path.c_str());
    if (!directory) throw fileError("cannot list directory", path, errno);
    std::vector<DirectoryEntry> entries;
    for (;;) {
        // readdir returns null both at the end and on an error, and leaves errno alone at the end.
        // Clearing it before each call is what tells the two apart after the loop.
        errno = 0;
        dirent* entry = readdir(directory);
        if (!entry) break;
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::string full = joinPath(path, name);
        bool directoryEntry = entry->d_type == DT_DIR;
        // Some file systems do not report a type, and a link's own type does not say what it leads
        // to. Both cases cost a stat; other entries are settled by d_type alone.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) directoryEntry = isDirectory(full);
        entries.push_back({std::move(name), std::move(full), directoryEntry});
    }
    // Saved first, because closedir may change errno.
    int error = errno;
    closedir(directory);
    if (error != 0) throw fileError("cannot list directory", path, error);
    return entries;
}

std::string FileSystem::relativeToApplication(const std::string& path) {
    // Both paths are made absolute and freed of "." and ".." by text alone; links are not
    // resolved. A relative `path` is therefore taken from the working directory, not from the
    // application directory.
    fs::path base = fs::absolute(applicationDirectory()).lexically_normal();
    fs::path target = fs::absolute(path).lexically_normal();
    fs::path relative = target.lexically_relative(base);
    // With base "/opt/app", "/opt/app/assets/a.jpg" gives "assets/a.jpg", while "/opt/apple" gives
    // "../apple" and is refused. Comparing path parts rather than characters keeps such a
    // neighbour out.
    if (relative.empty() || *relative.begin() == "..")
        throw FileError("'" + path + "' is not inside the application directory '" + base.string() + "'");
    std::string text = relative.generic_string();
    // The application directory itself is inside and gives an empty string.
    if (text == ".") return "";
    if (text.ends_with('/')) text.pop_back();
    return text;
}

bool FileSystem::exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

void FileSystem::createDirectories(const std::string& path) {
    std::error_code error;
    fs::create_directories(path, error);
    if (error) throw FileError("cannot create directory '" + path + "': " + error.message());
    // Tested separately so that a path taken by something else is refused even when
    // create_directories reports no error.
    if (!isDirectory(path)) throw FileError("cannot create directory '" + path + "': a file of that name exists");
}

std::string FileSystem::createTemporaryFile() {
    std::string name = joinPath(temporaryDirectory(), "huaben-XXXXXX");
    // mkostemp replaces the six X in `name` itself, which is why it gets the writable buffer. It
    // creates the file as well, and the file stays after the close to keep the name taken;
    // removing it is up to the caller.
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) throw fileError("cannot create a temporary file", name, errno);
    close(fd);
    return name;
}

// A regular file has no case of its own here, so test for one before calling.
const char* FileSystem::kindOf(unsigned mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    return "something other than a file";
}

int FileSystem::openRegularFile(const std::string& path) {
    // Without O_NONBLOCK, opening a pipe waits for a writer that may never come.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw fileError("cannot read", path, errno, FileError::Step::Open);
    struct stat st {};
    // Asks about the open descriptor, not the path, so the file that was checked is the file that
    // will be read, even if the name is given to another one meanwhile.
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        close(fd);
        throw fileError("cannot read", path, error, FileError::Step::Open);
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        const std::string why = std::string(kindOf(st.st_mode)) + ", not a regular file";
        throw FileError("cannot read '" + path + "': " + why, FileError::Step::Open, path, why);
    }
    // The flag was needed only for the open; it is cleared so that the caller gets an ordinary
    // blocking descriptor.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::vector<uint8_t> FileSystem::readFile(const std::string& path, size_t maxBytes) {
    int fd = openRegularFile(path);
    std::vector<uint8_t> bytes;
    struct stat st {};
    // The size is only a hint to avoid regrowing the vector. A failed fstat or a size of 0 does no
    // harm, since the loop reads until the end of the file or maxBytes.
    if (fstat(fd, &st) == 0 && st.st_size > 0) bytes.reserve(std::min(static_cast<size_t>(st.st_size), maxBytes));
    uint8_t buffer[65536];
    while (bytes.size() < maxBytes) {
        // Never asks for more than is still allowed: with maxBytes 100000 and full reads, the
        // first asks for 65536 bytes and the second for 34464.
        ssize_t got = read(fd, buffer, std::min(sizeof buffer, maxBytes - bytes.size()));
        if (got < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            close(fd);
            throw fileError("cannot read", path, error, FileError::Step::Read);
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    close(fd);
    return bytes;
}

std::vector<uint8_t> FileSystem::readWholeFile(const std::string& path, size_t limit) {
    // The one extra byte tells a file of exactly `limit` bytes, which passes, from a longer one.
    // With a limit of 1048576, a result of 1048577 bytes means too large, and the message says 1
    // MiB.
    std::vector<uint8_t> bytes = readFile(path, limit + 1);
    if (bytes.size() > limit) {
        const std::string why = "larger than " + std::to_string(limit >> 20) + " MiB";
        throw FileError("cannot read '" + path + "': " + why, FileError::Step::Read, path, why);
    }
    return bytes;
}

void FileSystem::writeFileAtomic(const std::string& path, std::span<const uint8_t> bytes) {
    if (path.empty()) throw FileError("cannot write a file without a name");
    fs::path target(path);
    // The temporary file has to be in the target's own directory, because rename does not work
    // across file systems. A bare name such as "a.sav" has no parent path, so "." stands in.
    std::string directory = target.has_parent_path() ? target.parent_path().string() : std::string(".");
    std::string base = target.filename().string();
    // The rename below puts the new file in place of whatever stands at `path`: only a regular
    // file may be replaced, never a device, a link or a directory.
    struct stat existing {};
    // lstat looks at a link itself, so a link is refused rather than followed. A failure for
    // whatever reason counts as nothing there; the no-replace rename below still refuses a name
    // that turns out to be taken.
    const bool replacing = lstat(path.c_str(), &existing) == 0;
    if (replacing && !S_ISREG(existing.st_mode)) {
        const std::string why = std::string(kindOf(existing.st_mode)) + " is there, not a regular file";
        throw FileError("cannot write '" + path + "': " + why, FileError::Step::Write, path, why);
    }

    // The new file's name starts with "." so that a listing of the directory does not show it in
    // the short time it exists.
    static std::atomic<uint64_t> counter{std::random_device{}()};
    std::string temporary;
    int fd = -1;
    // The process id and the counter make a clash unlikely: "a.sav" gives a name like
    // ".a.sav.tmp-1234-77". If the name is taken, the next count is tried, up to 100 times; any
    // other error ends the attempt at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        std::string name = ".";
        name += base;
        name += ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
        temporary = joinPath(directory, name);
        // O_EXCL makes the open fail on an existing name, a link included, so this never writes
        // into a file it did not create.
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) throw fileError("cannot write", path, errno, FileError::Step::Create);
    }
    if (fd < 0) throw fileError("cannot write", path, EEXIST, FileError::Step::Create);

    // Closes what is still open, removes the temporary file and builds the error for the caller to
    // throw. The error number comes in as an argument, read before the cleanup here can change
    // errno.
    auto failure = [&](int error, FileError::Step step) {
        if (fd >= 0) closeQuietly(fd);
        unlink(temporary.c_str());
        return fileError("cannot write", path, error, step);
    };
    // A replaced file keeps its permissions.
    struct stat old {};
    // The mode given to open is cut down by the umask, so the old bits are set explicitly on the
    // descriptor, before the file takes the target's name.
    if (stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) fchmod(fd, old.st_mode & 07777);
    // The content must reach the disk before the rename. In the other order, a crash could leave
    // the target's name on a file with missing content.
    if (!writeAll(fd, bytes.data(), bytes.size()) || fsync(fd) != 0) throw failure(errno, FileError::Step::Write);
    int closed = close(fd);
    // The descriptor is given up even if close fails; -1 keeps failure() from closing a number
    // that another thread may have been given since.
    fd = -1;
    if (closed != 0) throw failure(errno, FileError::Step::Write);
    // Where nothing stood, nothing that appeared since is replaced either.
    int renamed = replacing ? rename(temporary.c_str(), path.c_str())
                            : renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (renamed != 0 && !replacing && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without no-replace renames: a hard link refuses an existing name as well.
        renamed = link(temporary.c_str(), path.c_str());
        // After the link both names lead to the same file, so only the spare name is removed.
        if (renamed == 0) unlink(temporary.c_str());
    }
    // If something appeared at `path` in the meantime, this ends with EEXIST and the newcomer
    // stays untouched.
    if (renamed != 0) throw failure(errno, FileError::Step::Replace);

    // The rename is durable only once the directory is synced. The new content is in place
    // whatever this reports, so a failure here is not the caller's failure.
    int directoryFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd >= 0) {
        fsync(directoryFd);
        close(directoryFd);
    }
}

}  // namespace platform
