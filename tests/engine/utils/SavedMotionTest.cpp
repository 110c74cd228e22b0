/*
 * Checks how a save remembers the motion it was made at and finds it again after the story has
 * been edited. Writing puts a text hash, a key with a distance and the neighbours' hashes into the
 * record; locating reads them back, searches the current story and returns the position to
 * continue at. A move, a loss or a damaged entry is reported as a line of text, which the fixture
 * captures. Entries that are damaged are ignored one group at a time, and the record itself is
 * never changed by locating.
 */
#include "engine/utils/SavedMotion.h"

#include "platform/core/Value.h"
#include "support/DiagnosticCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace {

using platform::Value;
using MotionList = ScriptManager::MotionList;

// The tests save at "d", position 3. The nearest key above it is "sea" at 1, a distance of 2. In
// the second version everything is two further down, so "d" is at 5.
const MotionList VERSION_1 = {{"", "a"}, {"sea", "b"}, {"", "c"}, {"", "d"}, {"", "e"}};
// Two motions inserted at the top.
const MotionList VERSION_2 = {{"", "new 1"}, {"", "new 2"}, {"", "a"}, {"sea", "b"}, {"", "c"}, {"", "d"}, {"", "e"}};

class SavedMotionTest : public ::testing::Test {
protected:
    // A record written at motion 3 of the first version.
    static platform::MapPtr savedAtD() {
        // The count stands for the rest of a save, which writing must leave as it is.
        platform::MapPtr record = platform::Map::make({{"count", Value(3)}});
        SavedMotion::write(*record, &VERSION_1, 3);
        return record;
    }

    std::vector<std::string> lines;
    // Writes into lines, so it is declared after it and destroyed first.
    testsupport::DiagnosticCapture capture{lines};
};

TEST_F(SavedMotionTest, WritesTheEntriesAndRemovesThemWhereThereIsNoMotion) {
    const platform::MapPtr record = savedAtD();
    EXPECT_EQ(record->get(SavedMotion::HASH).toString(), MotionFingerprint::hashText("d"));
    EXPECT_EQ(record->get(SavedMotion::KEY).toString(), "sea");
    EXPECT_EQ(record->get(SavedMotion::DISTANCE).toNumber(), 2);
    ASSERT_TRUE(record->get(SavedMotion::NEIGHBOURS).isArray());
    // Two neighbours on each side: "b" and "c" before, "e" and a blank for the place past the end
    // after.
    EXPECT_EQ(record->get(SavedMotion::NEIGHBOURS).asArray()->length(), 4u);
    EXPECT_EQ(record->get("count").toNumber(), 3) << "the other entries are left alone";

    // Past the end, or with no document: the entries of the earlier save must not stay behind.
    SavedMotion::write(*record, &VERSION_1, 5);
    for (const char* entry : {SavedMotion::HASH, SavedMotion::KEY, SavedMotion::DISTANCE, SavedMotion::NEIGHBOURS})
        EXPECT_FALSE(record->has(entry)) << entry;
    const platform::MapPtr other = savedAtD();
    // A fresh record with all its entries is needed here; the first one has already lost them, so
    // the check would pass without any removal.
    SavedMotion::write(*other, nullptr, 3);
    EXPECT_FALSE(other->has(SavedMotion::HASH));
}

TEST_F(SavedMotionTest, LocatesAndReportsOnlyAMove) {
    const platform::MapPtr record = savedAtD();
    EXPECT_EQ(SavedMotion::locate(*record, VERSION_1, 3, "assets/Main.xml"), 3);
    EXPECT_TRUE(lines.empty()) << "an unchanged story reports nothing";

    EXPECT_EQ(SavedMotion::locate(*record, VERSION_2, 3, "assets/Main.xml"), 5);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "assets/Main.xml: the saved motion 3 is now motion 5, found by its text");

    lines.clear();
    // Without a hash there is nothing to search for, so the old number is returned although motion
    // 3 of this version is "b".
    EXPECT_EQ(SavedMotion::locate(*platform::Map::make({{"count", Value(3)}}), VERSION_2, 3, "assets/Main.xml"), 3);
    EXPECT_TRUE(lines.empty()) << "a game saved without the entries restores by its number, silently";
}

TEST_F(SavedMotionTest, ASavedMotionNoLongerThereIsReportedWithTheNumberItContinuesAt) {
    const platform::MapPtr record = savedAtD();
    // "d" is gone and "b" has lost its key, so neither text nor key leads anywhere. The number
    // stays 3, which is now "e".
    const MotionList without = {{"", "a"}, {"", "b"}, {"", "c"}, {"", "e"}};
    EXPECT_EQ(SavedMotion::locate(*record, without, 3, "M.xml"), 3);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "M.xml: the saved motion 3 is no longer in the story; continuing at motion 3");

    lines.clear();
    // The number is not cut to the length of the story: 3 comes back for a list of one motion, so
    // a caller must be ready for a position past the end.
    EXPECT_EQ(SavedMotion::locate(*record, {{"", "a"}}, 3, "M.xml"), 3);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("past its end (1 motions)"), std::string::npos) << lines[0];
}

struct Damage {
    const char* name;
    std::function<void(platform::Map&)> damage;
    // Without a usable hash the search has nothing to go by and the old number 3 stays. Damage to
    // the key, distance or neighbours leaves the hash intact, and the text alone still finds "d"
    // at 5.
    int32_t expected;  // in the second version
    const char* reported;
};

TEST_F(SavedMotionTest, DamagedEntriesAreReportedLeftOutAndNeverRewritten) {
    const std::vector<Damage> cases = {
        {"hash of the wrong kind", [](platform::Map& r) { r.set(SavedMotion::HASH, Value(42)); }, 3,
         "text hash is damaged (Int 42)"},
        {"hash of the wrong length", [](platform::Map& r) { r.set(SavedMotion::HASH, Value("abc")); }, 3,
         "text hash is damaged"},
        {"hash not in hex", [](platform::Map& r) { r.set(SavedMotion::HASH, Value("ZZZZZZZZZZZZZZZZ")); }, 3,
         "text hash is damaged"},
        {"key of the wrong kind", [](platform::Map& r) { r.set(SavedMotion::KEY, Value::null()); }, 5,
         "key or distance is damaged"},
        {"negative distance", [](platform::Map& r) { r.set(SavedMotion::DISTANCE, Value(-4)); }, 5,
         "key or distance is damaged"},
        {"fractional distance", [](platform::Map& r) { r.set(SavedMotion::DISTANCE, Value(1.5)); }, 5,
         "key or distance is damaged"},
        {"neighbours not a list", [](platform::Map& r) { r.set(SavedMotion::NEIGHBOURS, Value("x")); }, 5,
         "neighbours are damaged"},
        {"too few neighbours",
         [](platform::Map& r) { r.set(SavedMotion::NEIGHBOURS, Value(platform::Array::make({Value("")}))); }, 5,
         "neighbours are damaged"},
        {"a neighbour of the wrong kind",
         [](platform::Map& r) {
             // The list has the right length of four, so only the kind of its third element can be
             // the cause of the report.
             r.set(SavedMotion::NEIGHBOURS,
                   Value(platform::Array::make({Value(""), Value(""), Value(true), Value("")})));
         },
         5, "neighbours are damaged"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one capture, and a report left from the case before could satisfy the
        // check.
        lines.clear();
        const platform::MapPtr record = savedAtD();
        c.damage(*record);
        // Kept as text because locate gets the same record; a second pointer to it would show any
        // change on both sides.
        const std::string before = Value(record).toJson();
        EXPECT_EQ(SavedMotion::locate(*record, VERSION_2, 3, "assets/Main.xml"), c.expected);
        ASSERT_FALSE(lines.empty());
        // The damage must be the first thing reported. The number of lines is left open, since a
        // case that ends at 5 has a move to tell of as well.
        EXPECT_NE(lines[0].find(c.reported), std::string::npos) << lines[0];
        EXPECT_EQ(Value(record).toJson(), before) << "the damaged record stays as it was";
    }
}

}  // namespace
}  // namespace engine
