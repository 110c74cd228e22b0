/*
 * Damages a store from outside, as a whole file or as a single row, and checks that the damaged
 * bytes are kept while work goes on with an empty record. The file tests write bytes where the
 * database belongs before the store opens; the row test changes a stored row through a connection
 * of its own. Both then compare what was set aside, byte for byte, with what was there before. The
 * virtual clock stands at a known time, so the names given to the kept parts can be predicted,
 * with a counter when several fall on one stamp.
 */
#include "StoreFixture.h"

#include <random>

namespace store_test {
namespace {

using StoreRecoveryTest = StoreFixture;

// The same size and seed give the same bytes on every call, so a test can make them again to
// compare instead of keeping a copy.
std::vector<uint8_t> randomBytes(size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(generator());
    return bytes;
}

// Expects exactly one reported line, naming both `needles`.
void expectOneLineNaming(const std::vector<std::string>& lines, const std::string& a, const std::string& b) {
    // An ASSERT leaves only this helper, which is enough to keep lines[0] from being read when
    // nothing was reported.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(a), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(b), std::string::npos) << lines[0];
}

TEST_F(StoreRecoveryTest, AnUnusableDatabaseFileIsKeptAsideAndAFreshOneStarts) {
    // A real database big enough to span several pages, then cut short.
    auto realDatabase = [this] {
        // Closed before its bytes are read, then removed, so that the caller gets a finished file
        // and the path is free again.
        auto store = openStore();
        auto record = store->record("default");
        record->set("payload", Value(std::string(20000, 'p')));
        store->close();
        auto bytes = readBytes(databasePath());
        fs::remove(databasePath());
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> database;
        std::vector<uint8_t> log;  // a -wal file beside it; empty: none
    } cases[] = {
        {"random bytes", randomBytes(8192, 1), {}},
        {"random bytes with a log", randomBytes(3000, 2), randomBytes(5000, 3)},
        {"a text file", std::vector<uint8_t>(100, 'x'), {}},
    };
    auto truncated = realDatabase();
    // Over 12288 bytes before the cut means at least 6144 after it: the file still begins like a
    // database, but pages that it counts on are missing.
    ASSERT_GT(truncated.size(), 3 * 4096u);
    truncated.resize(truncated.size() / 2);

    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({"a truncated database", truncated, {}});
    for (const auto& c : all) {
        SCOPED_TRACE(c.what);
        // The stamp is the same for every case, so a file left aside by the case before would push
        // the next one to a name with a counter, and the name expected below would be wrong.
        fs::remove_all(_directory);
        fs::create_directories(_directory);
        reported.clear();
        writeBytes(databasePath(), c.database);
        if (!c.log.empty()) writeBytes(databasePath() + "-wal", c.log);

        auto store = openStore();
        std::string aside = databasePath() + ".broken-" + STAMP;
        expectOneLineNaming(reported, databasePath(), aside);
        EXPECT_EQ(readBytes(aside), c.database);
        if (!c.log.empty()) {
            // The log moves under the new name of its database, so the pair still belongs
            // together.
            EXPECT_EQ(readBytes(aside + "-wal"), c.log);
        }

        auto record = store->record("default");
        EXPECT_TRUE(record->data()->empty());
        record->set("count", 1);
        store->close();
        // The second opening finds a sound file and reports nothing, so the count of lines stays
        // at one.
        EXPECT_EQ(openStore()->record("default")->get("count").asInt(), 1);
        EXPECT_EQ(reported.size(), 1u);
    }
}

// Three names are tried here: the plain one is taken by a file, "-1" only by a log, and "-2" is
// free.
TEST_F(StoreRecoveryTest, MovingAsideNeverReplacesAnEarlierBrokenFile) {
    std::string first = databasePath() + ".broken-" + STAMP;
    writeBytes(first, {'o', 'l', 'd'});
    writeBytes(first + "-1-wal", {'w'});  // a leftover log takes its name too
    writeBytes(databasePath(), randomBytes(4096, 4));

    openStore();

    EXPECT_EQ(readBytes(first), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(readBytes(first + "-1-wal"), (std::vector<uint8_t>{'w'}));
    // Had the database moved to "-1", the leftover log would have become its log.
    EXPECT_FALSE(fs::exists(first + "-1"));
    EXPECT_EQ(readBytes(first + "-2"), randomBytes(4096, 4));
    expectOneLineNaming(reported, databasePath(), first + "-2");
}

TEST_F(StoreRecoveryTest, AnUnreadableRowMovesToBrokenRecordsAndTheRecordStartsEmpty) {
    struct Case {
        const char* what;
        const char* sql;  // ?1: the record's name, ?2: the broken bytes
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"bytes that are no AMF3", "UPDATE records SET data = ?2 WHERE name = ?1", {0xff, 0x00, 0x13, 0x37}},
        {"AMF3 cut short", "UPDATE records SET data = substr(data, 1, length(data) - 3) WHERE name = ?1", {}},
        {"a value that is not a map", "UPDATE records SET data = ?2 WHERE name = ?1",
         encodeAmf3(Value(Array::make({Value(1)})))},
        {"text instead of a blob", "UPDATE records SET data = 'plain text' WHERE name = ?1", {}},
    };
    {
        // A sound row in the same table, to show that recovery touches the damaged row alone.
        auto store = openStore();
        store->record("neighbour")->set("fine", true);
    }
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reported.clear();
        {
            // The store is let go before the row is damaged, so the next one has to read it from
            // the disk. In later cases this also writes a sound row again, since recovery has
            // taken the last one away.
            auto store = openStore();
            store->record("default")->set("statusData", Value(Map::make({{"talkName", Value("旁白")}})));
        }
        rawExec(c.sql, "default", c.bytes);
        // The cast gives plain bytes whatever type the row holds, so the text case compares like
        // the others.
        auto before = rawBlob("SELECT CAST(data AS BLOB) FROM records WHERE name = ?1", "default");
        ASSERT_TRUE(before);

        auto store = openStore();
        auto record = store->record("default");
        EXPECT_TRUE(record->data()->empty());
        // The first case expects no counter, the third (n = 2) ends in "-2".
        std::string asideName = "default.broken-" + STAMP + (n > 0 ? std::string("-") + std::to_string(n) : "");
        expectOneLineNaming(reported, "'default'", asideName);
        EXPECT_EQ(onDisk("default"), nullptr);
        EXPECT_EQ(rawBlob("SELECT CAST(data AS BLOB) FROM broken_records WHERE name = ?1", asideName), before);
        EXPECT_EQ(rawText("SELECT original_name FROM broken_records WHERE name = ?1", asideName), "default");
        EXPECT_TRUE(store->record("neighbour")->get("fine").asBool());
        ++n;
    }
    // Every earlier broken row is still there, under its own name.
    EXPECT_EQ(rawText("SELECT count(*) FROM broken_records WHERE original_name = ?1", "default"), "4");
}

}  // namespace
}  // namespace store_test
