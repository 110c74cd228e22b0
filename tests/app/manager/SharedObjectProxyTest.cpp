// SharedObjectProxy over a real store in a scratch directory: what reaches the disk when, as a
// second SQLite connection sees the database file.
#include "app/manager/SharedObjectProxy.h"
#include "app/manager/SingletonManager.h"
#include "platform/core/Amf3.h"
#include "platform/store/Store.h"
#include "platform/store/StoreError.h"
#include "support/DiagnosticCapture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace shared_object_test {

namespace fs = std::filesystem;
using platform::Value;

// Gives each test its own directory, named after the test and emptied first, so that records left
// by an earlier run cannot satisfy an expectation.
class SharedObjects : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        directory = (fs::path(HUABEN_TEST_OUTPUT) / "app-shared-object" / info->name()).string();
        fs::remove_all(directory);
        // Must precede setStoreDirectory(), which throws while a store is open.
        app::SingletonManager::shutdown();
        app::SingletonManager::setStoreDirectory(directory);
    }
    void TearDown() override { app::SingletonManager::shutdown(); }

    // The record as it is on disk: its decoded map, or nothing when it has no row.
    std::optional<Value> onDisk(const std::string& name) const {
        sqlite3* db = nullptr;
        const std::string path = directory + "/" + platform::Store::FILE_NAME;
        // Opened read-only, so a missing database file is reported as a failure instead of being
        // created. As a separate connection it sees only what has been committed.
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT data FROM records WHERE name = ?", -1, &statement, nullptr),
                  SQLITE_OK);
        // SQLITE_TRANSIENT makes SQLite take its own copy of the name. Parameters count from 1,
        // while the result columns below count from 0.
        sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        std::optional<Value> result;
        if (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement, 0));
            // The blob belongs to the statement and is valid only until that is finalized, so it
            // is copied and decoded first.
            result = platform::decodeAmf3(std::vector<uint8_t>(bytes, bytes + sqlite3_column_bytes(statement, 0)));
        }
        // Finalized before the close, because sqlite3_close refuses to close a connection that
        // still has statements.
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return result;
    }

    std::string directory;
};

TEST_F(SharedObjects, KeyedWriteIsOnDiskBeforeItReturns) {
    auto shared = app::SingletonManager::sharedObject();
    EXPECT_EQ(shared->name(), "default");
    shared->setData("count", 12);
    auto disk = onDisk("default");
    // Stops the test here when there is no row, since the next line dereferences the result.
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->get("count").toNumber(), 12);
    EXPECT_EQ(shared->getData("count").toNumber(), 12);
    EXPECT_TRUE(shared->getData("missing").isUndefined());

    EXPECT_TRUE(shared->deleteData("count"));
    // Removing the last key keeps the row: onDisk() still has a map to return, only without the
    // key.
    EXPECT_FALSE(onDisk("default")->has("count"));
    EXPECT_FALSE(shared->deleteData("count"));
}

TEST_F(SharedObjects, WriteThroughDataWaitsForFlush) {
    auto shared = app::SingletonManager::sharedObject();
    // Writes straight into the proxy's map and so bypasses setData(), which is what saves at once.
    shared->data()->set("xmlName", "Main");
    EXPECT_FALSE(onDisk("default"));
    EXPECT_EQ(shared->flush(), "flushed");
    EXPECT_EQ(onDisk("default")->get("xmlName").toString(), "Main");
}

TEST_F(SharedObjects, RecordSurvivesARestart) {
    app::SingletonManager::sharedObject()->data()->set("count", 3);
    app::SingletonManager::sharedObject()->flush();
    // Closes the store so that the read below has to come from disk. The directory is then set
    // again before the next use opens it.
    app::SingletonManager::shutdown();
    app::SingletonManager::setStoreDirectory(directory);
    EXPECT_EQ(app::SingletonManager::sharedObject()->getData("count").toNumber(), 3);
}

TEST_F(SharedObjects, ClearDeletesTheRecord) {
    auto shared = app::SingletonManager::sharedObject();
    shared->setData("a", 1);
    shared->clear();
    EXPECT_TRUE(shared->data()->empty());
    // The row itself is gone, not just emptied, and no flush() was needed.
    EXPECT_FALSE(onDisk("default"));
}

TEST_F(SharedObjects, FlushRefusesWhenTheDiskLacksTheAskedSpace) {
    auto shared = app::SingletonManager::sharedObject();
    shared->data()->set("a", 1);
    // Asks for far more room than a disk has. The refusal writes nothing but keeps the map, so
    // flush(1) below saves the same data without setting it again.
    EXPECT_THROW(shared->flush(1e30), platform::StoreError);
    EXPECT_FALSE(onDisk("default"));
    EXPECT_EQ(shared->flush(1), "flushed");
    EXPECT_TRUE(onDisk("default"));
}

TEST_F(SharedObjects, ClosedProxyRefusesUse) {
    auto shared = app::SingletonManager::sharedObject();
    shared->data()->set("a", 1);
    shared->close();
    // close() saves what was still pending, although flush() was never called.
    EXPECT_EQ(onDisk("default")->get("a").toNumber(), 1);
    EXPECT_THROW(shared->setData("a", 2), std::logic_error);
    EXPECT_THROW(shared->flush(), std::logic_error);
}

TEST_F(SharedObjects, OtherRecordsAndStores) {
    // Without a store argument the proxy uses the shared one: its row lands in the same database
    // file under its own name.
    app::SharedObjectProxy named("options");
    named.setData("volume", 0.5);
    EXPECT_EQ(onDisk("options")->get("volume").toNumber(), 0.5);
    EXPECT_FALSE(onDisk("default"));

    // A sibling of the test's directory, so the clean-up in SetUp does not reach it and it is
    // emptied here.
    const std::string elsewhere = directory + "-other";
    fs::remove_all(elsewhere);
    app::SharedObjectProxy own("default", platform::Store::open(elsewhere));
    own.setData("k", "v");
    EXPECT_TRUE(fs::exists(elsewhere + "/" + platform::Store::FILE_NAME));
    // The name "default" was used in both places, yet the shared store has no such row: records
    // are kept apart by store as well as by name.
    EXPECT_FALSE(onDisk("default"));
}

TEST_F(SharedObjects, StoreDirectoryIsFixedOnceOpen) {
    // The result is dropped on purpose; the call is needed because it opens the store.
    app::SingletonManager::sharedObject();
    EXPECT_THROW(app::SingletonManager::setStoreDirectory("/tmp/elsewhere"), std::logic_error);
}

TEST_F(SharedObjects, DamagedDatabaseIsReportedAsADiagnosticLine) {
    // SetUp removes the directory and does not create it again, and fopen cannot create missing
    // parents.
    fs::create_directories(directory);
    {
        std::FILE* garbage = std::fopen((directory + "/" + platform::Store::FILE_NAME).c_str(), "wb");
        std::fputs("this is not a database, just some bytes that are long enough to look like a header......", garbage);
        std::fclose(garbage);
    }
    std::vector<std::string> lines;
    {
        const testsupport::DiagnosticCapture capture(lines);
        app::SingletonManager::sharedObject()->setData("a", 1);
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("[SingletonManager$/reportStoreProblem()] ")) << lines[0];
    // The write that met the damaged file still succeeds, and a usable database now stands at the
    // same path.
    EXPECT_EQ(onDisk("default")->get("a").toNumber(), 1);
}

}  // namespace shared_object_test
