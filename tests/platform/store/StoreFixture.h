// A fresh store directory per test, a reporter that keeps its lines, the virtual clock (so names
// made from the time are known), and raw SQLite access to the database file, as a second
// connection sees it.
#pragma once

#include "platform/core/Amf3.h"
#include "platform/core/Clock.h"
#include "platform/store/Store.h"
#include "platform/store/StoreRecord.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace store_test {

namespace fs = std::filesystem;
using namespace platform;

// The virtual clock's default start, 2026-01-02 03:04:05 UTC, as the store stamps names: in local
// time, which the fixture makes UTC.
inline const std::string STAMP = "20260102-030405";

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        Clock::setCurrent(std::make_shared<VirtualClock>());
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _directory =
            (fs::path(HUABEN_TEST_OUTPUT) / "store" / (std::string(info->test_suite_name()) + "." + info->name()))
                .string();
        fs::remove_all(_directory);
        fs::create_directories(_directory);
    }
    void TearDown() override { Clock::setCurrent(nullptr); }

    std::shared_ptr<Store> openStore() {
        return Store::open(_directory, [this](const std::string& line) { reported.push_back(line); });
    }
    std::string databasePath() const { return _directory + "/" + Store::FILE_NAME; }
    std::string file(const std::string& name) const { return _directory + "/" + name; }

    static std::vector<uint8_t> readBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Runs `sql` on its own connection to the database file; `bind` gives ?1 (text) and ?2 (blob).
    void rawExec(const std::string& sql, const std::string& text = "", const std::vector<uint8_t>& blob = {}) const {
        sqlite3* db = rawOpen();
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_bind_text(statement, 1, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob(statement, 2, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE) << sqlite3_errmsg(db);
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }

    // The blob of the first row that `sql` (with ?1 bound to `text`) gives, read by a connection of
    // its own; none when there is no row.
    std::optional<std::vector<uint8_t>> rawBlob(const std::string& sql, const std::string& text) const {
        sqlite3* db = rawOpen();
        sqlite3_stmt* statement = nullptr;
        std::optional<std::vector<uint8_t>> result;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_bind_text(statement, 1, text.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(statement) == SQLITE_ROW) {
            auto data = static_cast<const uint8_t*>(sqlite3_column_blob(statement, 0));
            result.emplace(data, data + sqlite3_column_bytes(statement, 0));
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return result;
    }

    std::string rawText(const std::string& sql, const std::string& text) const {
        auto blob = rawBlob("SELECT CAST((" + sql + ") AS BLOB)", text);
        return blob ? std::string(blob->begin(), blob->end()) : std::string();
    }

    // The record's map as it is on disk now, decoded; null when the row is missing.
    MapPtr onDisk(const std::string& name) const {
        auto blob = rawBlob("SELECT data FROM records WHERE name = ?1", name);
        if (!blob) return nullptr;
        return decodeAmf3(*blob).asMap();
    }

    std::vector<std::string> reported;

private:
    sqlite3* rawOpen() const {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(databasePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // A store dropped while its write was in flight closes its connection on the worker, after
        // the write has been reported; the close's checkpoint may still hold the lock for a moment.
        sqlite3_busy_timeout(db, 5000);
        return db;
    }

protected:
    std::string _directory;
};

}  // namespace store_test
