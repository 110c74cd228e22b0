/*
 * Watches a directory tree through inotify and reports to an event loop. The constructor puts a
 * watch on the root and on each directory found below it, then starts a thread that sleeps in
 * poll() on two descriptors: the inotify queue and an eventfd used to stop it. The thread turns a
 * batch of kernel events into at most one change notice and one final notice that the root is
 * gone, both posted to the loop. Posted callbacks hold the shared state, not the watcher, so one
 * still queued after destruction finds `alive` false and does nothing.
 */
#include "platform/fs/DirectoryWatcher.h"

#include "platform/fs/FileSystem.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

constexpr uint32_t EVENTS = IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                            IN_DELETE_SELF | IN_MOVE_SELF | IN_ATTRIB;

}  // namespace

// What the thread and the loop share; the loop's side runs only while the watcher lives.
struct DirectoryWatcher::Shared {
    Shared(EventLoop& l, Callback c, Callback g) : loop(l), changed(std::move(c)), gone(std::move(g)) {}

    EventLoop& loop;
    Callback changed;
    Callback gone;
    // True from the posting of a change notice until the loop starts to handle it.
    std::atomic<bool> pending{false};
    std::atomic<bool> alive{true};
    std::unordered_map<int, std::string> directories;  // the thread's alone
    int rootWatch = -1;
};

DirectoryWatcher::DirectoryWatcher(EventLoop& loop, const std::string& directory, Callback changed, Callback gone)
    : _shared(std::make_shared<Shared>(loop, std::move(changed), std::move(gone))) {
    _notify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (_notify < 0) throw FileError("cannot watch '" + directory + "': " + std::strerror(errno));
    _stop = eventfd(0, EFD_CLOEXEC);
    if (_stop < 0) {
        close(_notify);
        throw FileError("cannot watch '" + directory + "': " + std::strerror(errno));
    }
    auto watch = [this](const std::string& path) {
        // IN_ONLYDIR makes the call fail if the path is no longer a directory by now.
        const int wd = inotify_add_watch(_notify, path.c_str(), EVENTS | IN_ONLYDIR);
        if (wd >= 0) _shared->directories[wd] = path;
        return wd;
    };
    _shared->rootWatch = watch(directory);
    if (_shared->rootWatch < 0) {
        // Copied before the close() calls, which may overwrite errno.
        const std::string reason = std::strerror(errno);
        close(_notify);
        close(_stop);
        throw FileError("cannot watch '" + directory + "': " + reason);
    }
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(directory, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // The walk does not enter a link to a directory, and neither does the watch.
        if (!it->is_symlink(error) && it->is_directory(error)) watch(it->path().string());
    }
    // Started last: the constructor fills `directories` without a lock, and from here on only the
    // thread touches it.
    _thread = std::thread([this] { run(); });
}

DirectoryWatcher::~DirectoryWatcher() {
    _shared->alive = false;
    const uint64_t one = 1;
    // A nonzero eventfd counter makes the thread's poll() return. The join must come before the
    // descriptors are closed, since the thread still uses them.
    [[maybe_unused]] const ssize_t written = write(_stop, &one, sizeof one);
    _thread.join();
    close(_notify);
    close(_stop);
}

void DirectoryWatcher::run() {
    const std::shared_ptr<Shared> shared = _shared;
    alignas(inotify_event) char buffer[16384];
    while (true) {
        pollfd fds[2] = {{_notify, POLLIN, 0}, {_stop, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        bool changed = false;
        bool gone = false;
        for (;;) {
            const ssize_t length = read(_notify, buffer, sizeof buffer);
            // The descriptor is non-blocking, so an emptied queue gives -1 and ends the batch.
            if (length <= 0) break;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Records vary in length: a 16-byte header with a 16-byte padded name moves `at`
                // by 32. It advances here, before any `continue` below.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->wd == shared->rootWatch && (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))) {
                    gone = true;
                    continue;
                }
                if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) && event->len > 0) {
                    const auto parent = shared->directories.find(event->wd);
                    if (parent != shared->directories.end()) {
                        const std::string path = parent->second + "/" + event->name;
                        const int wd = inotify_add_watch(_notify, path.c_str(), EVENTS | IN_ONLYDIR);
                        if (wd >= 0) shared->directories[wd] = path;
                    }
                }
                // The kernel has dropped this watch, so its descriptor no longer stands for a
                // path.
                if (event->mask & IN_IGNORED) {
                    shared->directories.erase(event->wd);
                    continue;
                }
                changed = true;
            }
        }
        // If three batches arrive before the loop runs, the first sets `pending` and posts; the
        // other two find it true and post nothing.
        if (changed && !shared->pending.exchange(true)) {
            shared->loop.post([shared] {
                // Cleared before the callback, so a change that arrives while it runs gets a
                // notice of its own.
                shared->pending = false;
                if (shared->alive && shared->changed) shared->changed();
            });
        }
        if (gone) {
            shared->loop.post([shared] {
                if (shared->alive && shared->gone) shared->gone();
            });
            return;
        }
    }
}

}  // namespace platform
