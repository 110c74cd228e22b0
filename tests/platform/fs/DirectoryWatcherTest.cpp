// Changes under a watched directory reach the loop as notices: from below it, from a directory
// made later, a burst as one notice, and the directory's own removal as the end.
#include "platform/fs/DirectoryWatcher.h"

#include "platform/core/Clock.h"
#include "platform/fs/FileSystem.h"
#include "platform/time/EventLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace {

namespace fs = std::filesystem;
using platform::DirectoryWatcher;

// The watcher posts to the loop and the wake handler counts the wake under `mutex`, while the test
// thread sleeps on `woken`. `changes` and `gone` need no lock, since the posted callbacks run
// inside runPending on the test thread.
class DirectoryWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::path(HUABEN_TEST_OUTPUT) / "watch" / info->name();
        fs::remove_all(root);
        // This directory exists before any watcher starts, unlike `Face`, which a test makes
        // later.
        fs::create_directories(root / "Background");
        loop.setWakeHandler([this] {
            std::lock_guard lock(mutex);
            ++wakes;
            woken.notify_all();
        });
    }
    // The handler uses `mutex` and `woken`, which are destroyed before `loop`, so it is taken off
    // first.
    void TearDown() override { loop.setWakeHandler({}); }

    // Waits (at most five seconds) for the watcher's next post, then runs what it posted.
    bool deliver() {
        {
            std::unique_lock lock(mutex);
            // The predicate keeps a wake that came before the wait from being lost.
            if (!woken.wait_for(lock, std::chrono::seconds(5), [this] { return wakes > 0; })) return false;
            // Cleared before the loop runs, so a post made meanwhile still counts for the next
            // call. Several earlier wakes share one run.
            wakes = 0;
        }
        loop.runPending();
        return true;
    }

    // Delivers notices until one more change than `before` has arrived.
    bool changedSince(int before) {
        // A delivery need not bring a change, so up to ten are tried; a timed-out wait ends the
        // search at once.
        for (int guard = 0; guard < 10; ++guard) {
            if (changes > before) return true;
            if (!deliver()) return false;
        }
        return changes > before;
    }

    // The temporary stream closes at the end of the statement, so the text is in the file on
    // return.
    static void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::trunc) << text; }

    fs::path root;
    platform::EventLoop loop{std::make_shared<platform::VirtualClock>()};
    std::mutex mutex;
    std::condition_variable woken;
    int wakes = 0;
    int changes = 0;
    int gone = 0;
};

TEST_F(DirectoryWatcherTest, ChangesBelowTheDirectoryAreNoticed) {
    DirectoryWatcher watcher(
        loop, root.string(), [this] { ++changes; }, [this] { ++gone; });
    write(root / "Background" / "Room.png", "x");
    EXPECT_TRUE(changedSince(0));

    fs::create_directories(root / "Face");
    // The count moves only while the loop runs, so the value passed here is still the one from
    // before `Face` was made.
    EXPECT_TRUE(changedSince(changes));
    const int before = changes;
    write(root / "Face" / "girl.png", "y");
    EXPECT_TRUE(changedSince(before)) << "a directory made after the start is watched too";
    EXPECT_EQ(gone, 0);
}

TEST_F(DirectoryWatcherTest, ABurstBeforeTheLoopLooksIsOneNotice) {
    DirectoryWatcher watcher(
        loop, root.string(), [this] { ++changes; }, [this] { ++gone; });
    for (int i = 0; i < 100; ++i) write(root / "Main.xml", "<data>" + std::to_string(i));
    ASSERT_TRUE(deliver());
    EXPECT_EQ(changes, 1);
}

TEST_F(DirectoryWatcherTest, TheDirectoryRemovedEndsTheWatch) {
    DirectoryWatcher watcher(
        loop, root.string(), [this] { ++changes; }, [this] { ++gone; });
    fs::remove_all(root);
    // Change notices may come before the one about the removal, so several deliveries are allowed.
    for (int guard = 0; guard < 5 && gone == 0; ++guard) ASSERT_TRUE(deliver());
    EXPECT_EQ(gone, 1);
}

TEST_F(DirectoryWatcherTest, ADirectoryThatIsNotThereCannotBeWatched) {
    EXPECT_THROW(DirectoryWatcher(
                     loop, (root / "missing").string(), [] {}, [] {}),
                 platform::FileError);
}

}  // namespace
