// Tells the event loop when something changes under a directory: a file written, made, removed
// or renamed in it or in any directory below it (directories made later are watched as they
// appear). A thread sleeps on the kernel's change notifications, so an unchanging directory
// costs nothing, and posts to the loop; a burst of changes that arrives before the loop has
// handled the first becomes one notice.
#pragma once

#include "platform/time/EventLoop.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace platform {

class DirectoryWatcher {
public:
    using Callback = std::function<void()>;

    // Starts watching `directory`. `changed` runs on `loop` after changes; `gone` runs there once
    // when the directory itself is removed or moved away, and watching stops. Throws FileError
    // when the directory cannot be watched. The loop must outlive the watcher.
    DirectoryWatcher(EventLoop& loop, const std::string& directory, Callback changed, Callback gone);
    // Stops the thread; nothing runs on the loop afterwards.
    ~DirectoryWatcher();
    DirectoryWatcher(const DirectoryWatcher&) = delete;
    DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

private:
    struct Shared;
    void run();

    std::shared_ptr<Shared> _shared;
    int _notify = -1;
    int _stop = -1;
    std::thread _thread;
};

}  // namespace platform
