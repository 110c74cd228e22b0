/*
 * Checks what a store promises about its named records: when a change reaches the disk, which
 * object a caller gets, and what is left after an error. The tests change a record through its own
 * methods or through its live map, then look at the row over a separate SQLite connection, or open
 * the store again and read it back. Closing matters in many of them, because it writes pending
 * changes and ends the use of records still held. The later tests cover updates that fail halfway
 * and stores opened for reading only, where the live map must stay as it was.
 */
#include "StoreFixture.h"

#include <cmath>
#include <functional>
#include <stdexcept>

namespace store_test {
namespace {

using StoreTest = StoreFixture;

// There are two ways to change a record: set() and remove() write the row themselves, while a
// change made on the map from data() waits for a flush.
TEST_F(StoreTest, KeyedChangesReachTheDiskAtOnceAndChangesThroughDataAtTheFlush) {
    auto store = openStore();
    auto record = store->record("default");
    // Asking for a record creates no row; the first write does.
    EXPECT_EQ(onDisk("default"), nullptr);

    record->set("count", 3);
    auto saved = onDisk("default");
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(saved->get("count").isInt());
    EXPECT_EQ(saved->get("count").asInt(), 3);

    record->data()->set("xmlName", Value("assets/Main.xml"));
    // The row exists by now, but the second connection does not see the pending key.
    EXPECT_FALSE(onDisk("default")->has("xmlName"));
    record->flush();
    EXPECT_EQ(onDisk("default")->get("xmlName").asString(), "assets/Main.xml");

    EXPECT_TRUE(record->remove("count"));
    EXPECT_FALSE(onDisk("default")->has("count"));
    // The key is gone already, so the second call returns false.
    EXPECT_FALSE(record->remove("count"));
    EXPECT_TRUE(reported.empty());
}

// The store hands out the same object while someone holds it, but does not keep it alive. Once it
// is dropped or closed, the next call reads the row anew.
TEST_F(StoreTest, OneInstancePerNameWhileItLives) {
    auto store = openStore();
    auto first = store->record("default");
    EXPECT_EQ(store->record("default"), first);
    EXPECT_NE(store->record("other"), first);

    first->data()->set("unsaved", Value(1));
    first.reset();  // dropped without a flush: the change is gone
    auto second = store->record("default");
    EXPECT_FALSE(second->data()->has("unsaved"));

    second->data()->set("kept", Value(2));
    second->close();  // a close writes what changed
    EXPECT_THROW(second->data(), std::logic_error);
    EXPECT_THROW(second->set("x", Value(1)), std::logic_error);
    // `second` is still held here, but a closed record is not handed out again.
    auto third = store->record("default");
    EXPECT_NE(third, second);
    EXPECT_EQ(third->get("kept").asInt(), 2);
}

TEST_F(StoreTest, ClearEmptiesTheLiveMapAndDeletesTheRow) {
    auto store = openStore();
    auto record = store->record("default");
    // Held across the clear, to show that callers who keep the map see it emptied and are not left
    // with an old one.
    MapPtr live = record->data();
    record->set("count", 1);
    record->clear();
    EXPECT_EQ(record->data(), live);
    EXPECT_TRUE(live->empty());
    EXPECT_EQ(onDisk("default"), nullptr);
    record->close();
    EXPECT_EQ(onDisk("default"), nullptr);  // an empty record that was cleared is not written back
}

// Deep comparison that also requires the same kind at every level, so an Int that came back as a
// Double fails.
void expectSame(const Value& expected, const Value& actual, const std::string& where) {
    // Each ASSERT leaves only the current level of the recursion, so the neighbours of a value
    // that differs are still compared. The values must be free of cycles, or the recursion would
    // not end.
    ASSERT_EQ(expected.type(), actual.type()) << where;
    switch (expected.type()) {
        case ValueType::Double:
            // NaN is not equal to itself, so it needs a check of its own.
            if (std::isnan(expected.asNumber()))
                EXPECT_TRUE(std::isnan(actual.asNumber())) << where;
            else
                EXPECT_EQ(expected.asNumber(), actual.asNumber()) << where;
            break;
        case ValueType::Array: {
            const auto& a = *expected.asArray();
            const auto& b = *actual.asArray();
            ASSERT_EQ(a.length(), b.length()) << where;
            for (size_t i = 0; i < a.length(); ++i) expectSame(a.at(i), b.at(i), where + "[" + std::to_string(i) + "]");
            // An array carries named members beside its elements, and both have to come back.
            ASSERT_EQ(a.members.keys(), b.members.keys()) << where;
            for (const auto& key : a.members.keys())
                expectSame(a.members.get(key), b.members.get(key), where + "." + key);
            break;
        }
        case ValueType::Map:
            ASSERT_EQ(expected.asMap()->keys(), actual.asMap()->keys()) << where;
            for (const auto& key : expected.asMap()->keys())
                expectSame(expected.asMap()->get(key), actual.asMap()->get(key), where + "." + key);
            break;
        case ValueType::Date: EXPECT_EQ(expected.asDate()->time, actual.asDate()->time) << where; break;
        case ValueType::Xml: EXPECT_EQ(expected.asXml()->markup, actual.asXml()->markup) << where; break;
        default: EXPECT_TRUE(expected.strictEquals(actual) || (expected.isNullish() && actual.isNullish())) << where;
    }
}

// Covers the kinds that an encoding easily mixes up: undefined and null, 3.0 and an Int, empty
// text and no text. The largest 29-bit int is 268435455, the upper end of what AMF3 stores as an
// integer.
TEST_F(StoreTest, ValuesOfEveryKindComeBackAfterCloseAndReopen) {
    // Stored under two keys below; after reading, both must lead to one map and not to two equal
    // copies.
    MapPtr shared = Map::make({{"hp", Value(10)}});
    ArrayPtr list = Array::make({Value(1), Value("two"), Value(3.5)});
    list->members.set("label", Value("named"));
    MapPtr saved = Map::make({
        {"undefined", Value()},
        {"null", Value(nullptr)},
        {"true", Value(true)},
        {"false", Value(false)},
        {"int", Value(42)},
        {"negative int", Value(-7)},
        {"largest 29-bit int", Value((1 << 28) - 1)},
        {"integral double", Value(3.0)},
        {"fraction", Value(0.1)},
        {"nan", Value(std::nan(""))},
        {"text", Value("开始游戏 ✓")},
        {"empty text", Value("")},
        {"array", Value(list)},
        {"map", Value(Map::make({{"inner", Value(Map::make({{"deep", Value(true)}}))}}))},
        {"date", Value(Date::make(1767323045123.0))},
        {"xml", Value(XmlDocument::make("<motion key=\"a\">talk('x')</motion>"))},
        {"shared once", Value(shared)},
        {"shared twice", Value(shared)},
    });

    auto store = openStore();
    auto record = store->record("default");
    for (const auto& [key, value] : saved->entries()) record->data()->set(key, value);
    record->flush();
    store->close();
    // Closing the store closes its live records too, so both the record and the store refuse
    // further use.
    EXPECT_THROW(record->data(), std::logic_error);
    EXPECT_THROW(store->record("default"), std::logic_error);

    // The store and the record are temporaries that end with this statement; the map has to stay
    // whole through `loaded` alone.
    auto loaded = openStore()->record("default")->data();
    expectSame(Value(saved), Value(loaded), "record");
    EXPECT_EQ(loaded->get("shared once").asMap(), loaded->get("shared twice").asMap());
    EXPECT_TRUE(reported.empty());
}

// A saved game whose values refer to themselves reads back with its cycles, and they are freed
// with the record; a part that the program still holds stays.
TEST_F(StoreTest, CyclesOfADecodedRecordGoWithIt) {
    {
        MapPtr self = Map::make();
        self->set("self", Value(self));
        ArrayPtr list = Array::make({Value(1)});
        list->push(Value(list));
        auto store = openStore();
        auto record = store->record("default");
        record->data()->set("self", Value(self));
        record->data()->set("list", Value(list));
        store->close();
        // Values that hold themselves are never freed by reference counts, so the test undoes the
        // two cycles that it built.
        self->clear();
        list->elements.clear();
    }
    // Weak pointers watch the decoded values without keeping them alive.
    std::weak_ptr<Map> self;
    std::weak_ptr<Array> list;
    ArrayPtr kept;
    {
        auto store = openStore();
        auto record = store->record("default");
        self = record->data()->get("self").asMap();
        ASSERT_EQ(self.lock()->get("self").asMap(), self.lock());
        // A strong hold on the list only, so that after the block the map must be gone and the
        // list must not.
        kept = record->data()->get("list").asArray();
        list = kept;
    }
    EXPECT_TRUE(self.expired());
    ASSERT_FALSE(list.expired());
    // Element 0 is the number 1 and element 1 the list itself: the cycle of a part still held is
    // left intact.
    EXPECT_EQ(kept->at(1).asArray(), kept);
    // From here on the list is the test's to free, so its cycle is undone by hand.
    kept->elements.clear();
}

TEST_F(StoreTest, ClosingTheStoreWritesPendingChangesOfLiveRecords) {
    {
        auto store = openStore();
        auto record = store->record("default");
        // Changed through the map and not flushed, so only the close below can bring it to the
        // disk.
        record->data()->set("statusData", Value(Map::make({{"bgUrl", Value("assets/Background/a.jpg")}})));
        store->close();
    }
    auto record = openStore()->record("default");
    EXPECT_EQ(record->get("statusData").asMap()->get("bgUrl").asString(), "assets/Background/a.jpg");
}

// A path that cannot hold a database is reported as an error that names it. Nothing is moved
// aside, so the directory is still in place and no line is reported.
TEST_F(StoreTest, AFileWhereTheDatabaseGoesIsAnErrorNotDamage) {
    fs::create_directory(databasePath());
    try {
        openStore();
        FAIL() << "no error";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find(databasePath()), std::string::npos) << error.what();
    }
    EXPECT_TRUE(fs::is_directory(databasePath()));
    EXPECT_TRUE(reported.empty());

    std::string blocked = file("blocked");
    writeBytes(blocked, {1, 2, 3});
    // The parent of the wanted directory is a plain file, so the directory cannot be made.
    EXPECT_THROW(Store::open(blocked + "/inside"), StoreError);
}

}  // namespace
}  // namespace store_test

namespace store_test {
namespace {

// Arrays inside arrays, deeper than the encoding takes.
Value nestedTooDeep() {
    // The loop wraps the innermost array AMF3_MAX_DEPTH + 10 times, which puts the nesting past
    // the limit by a clear margin.
    Value inner(Array::make());
    for (int i = 0; i < AMF3_MAX_DEPTH + 10; ++i) inner = Value(Array::make({inner}));
    return inner;
}

// An update can fail in the encoding or in the change function itself. Both times the live map and
// the row must keep their old content.
TEST_F(StoreTest, AnUpdateIsAllOrNothing) {
    auto store = openStore();
    auto record = store->record("default");
    record->set("count", 1);
    const MapPtr live = record->data();

    try {
        record->update([](Map& next) {
            // Set before the value that cannot be encoded, so an update applied halfway would show
            // as a count of 2.
            next.set("count", Value(2));
            next.set("userValues", nestedTooDeep());
        });
        FAIL() << "no error";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find("cannot encode"), std::string::npos) << error.what();
    }
    EXPECT_EQ(record->data(), live) << "the same live map";
    EXPECT_EQ(live->get("count").asInt(), 1) << "nothing of the failed entries reached the map";
    EXPECT_FALSE(live->has("userValues"));
    EXPECT_EQ(onDisk("default")->get("count").asInt(), 1);
    // A close writes what is pending, so an entry left over from the failed update would reach the
    // disk here.
    store->close();
    EXPECT_EQ(openStore()->record("default")->get("count").asInt(), 1) << "closing wrote nothing of it";

    // The store is a temporary and ends here; the record goes on working and writing without the
    // caller holding the store.
    auto again = openStore()->record("default");
    again->set("old", 1);
    auto failing = [](Map& next) {
        next.set("count", Value(9));
        // Thrown after `next` was changed, so the 9 must be dropped with it.
        throw std::runtime_error("the change itself fails");
    };
    EXPECT_THROW(again->update(failing), std::runtime_error);
    EXPECT_EQ(again->get("count").asInt(), 1);

    const MapPtr liveAgain = again->data();
    // Replaces one key, adds one and removes one, so that taking over the new content must also
    // delete what is no longer in it.
    again->update([](Map& next) {
        next.set("count", Value(3));
        next.set("xmlName", Value("assets/Main.xml"));
        next.remove("old");
    });
    EXPECT_EQ(again->data(), liveAgain) << "the live map takes the new content in place";
    EXPECT_EQ(again->get("count").asInt(), 3);
    EXPECT_FALSE(again->data()->has("old"));
    const MapPtr stored = onDisk("default");
    EXPECT_EQ(stored->get("count").asInt(), 3);
    EXPECT_EQ(stored->get("xmlName").asString(), "assets/Main.xml");
    EXPECT_FALSE(stored->has("old"));
}

TEST_F(StoreTest, AnUnwritableStoreReadsWhatTheFileHoldsAndRefusesEveryWrite) {
    {
        auto store = openStore();
        store->record("default")->set("count", 5);
        store->close();
    }
    // The text given here comes back as the end of the error of every refused write.
    auto store = Store::openUnwritable(_directory, "the disk is full");
    EXPECT_FALSE(store->isWritable());
    auto record = store->record("default");
    EXPECT_EQ(record->get("count").asInt(), 5);

    // Every way to write a record, each called on the same record in turn; a refused one must not
    // disturb those after it.
    const std::function<void()> writes[] = {
        [&] { record->set("count", 6); }, [&] { record->update([](Map& next) { next.set("count", Value(6)); }); },
        [&] { record->remove("count"); }, [&] { record->flush(); },
        [&] { record->clear(); },
    };
    for (const auto& write : writes) {
        try {
            write();
            // ADD_FAILURE does not leave the test, so the remaining writes are still tried.
            ADD_FAILURE() << "a write went through";
        } catch (const StoreError& error) {
            EXPECT_EQ(std::string(error.what()), "store '" + databasePath() + "' cannot be written: the disk is full");
        }
    }
    EXPECT_EQ(record->get("count").asInt(), 5) << "the map is as it was";
    // Had a refused write left its change in the map, the close would have something to write and
    // would throw.
    EXPECT_NO_THROW(store->close()) << "nothing changed, so closing writes nothing";
    EXPECT_EQ(onDisk("default")->get("count").asInt(), 5);
}

// With nothing to read, the record starts empty instead of failing, while writes are refused as
// before. The directory in the way is left alone.
TEST_F(StoreTest, AnUnwritableStoreWithoutAReadableFileStartsEmpty) {
    fs::create_directory(databasePath());
    auto store = Store::openUnwritable(_directory, "it is a directory");
    auto record = store->record("default");
    EXPECT_TRUE(record->data()->empty());
    EXPECT_THROW(record->set("count", 1), StoreError);
    EXPECT_TRUE(record->data()->empty());
    store->close();
    EXPECT_TRUE(fs::is_directory(databasePath()));
}

}  // namespace
}  // namespace store_test

namespace store_test {
namespace {

// A directory where the database's shared-memory file goes stops both the normal opening and the
// normal reading; the saved records are still read, from the database file alone. The directory's
// name holds the characters that a database address would take otherwise.
TEST_F(StoreTest, AnUnwritableStoreReadsTheFileAloneWhenItsCompanionFilesAreBlocked) {
    // In an SQLite address "?" starts the parameters, "#" the fragment and "%" an escape, so a
    // path put in as it is would name another file.
    const std::string directory = file("odd ?#% name");
    const std::string database = directory + "/" + Store::FILE_NAME;
    {
        // The directory does not exist yet; opening the store makes it.
        auto store = Store::open(directory);
        store->record("default")->set("count", 7);
        store->close();
    }
    // Made only after the close, because the store needs this name free to write the 7 normally.
    fs::create_directory(database + "-wal");
    std::string reason;
    try {
        Store::open(directory);
        FAIL() << "opened";
    } catch (const StoreError& error) {
        reason = error.what();
    }
    // The error text of the failed opening serves as the reason, the way a caller would fall back
    // from one to the other.
    auto store = Store::openUnwritable(directory, reason);
    EXPECT_EQ(store->record("default")->get("count").asInt(), 7);
    EXPECT_THROW(store->record("default")->set("count", 8), StoreError);
    store->close();
}

}  // namespace
}  // namespace store_test
