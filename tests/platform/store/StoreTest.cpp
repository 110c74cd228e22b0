#include "StoreFixture.h"

#include <cmath>
#include <stdexcept>

namespace store_test {
namespace {

using StoreTest = StoreFixture;

TEST_F(StoreTest, KeyedChangesReachTheDiskAtOnceAndChangesThroughDataAtTheFlush) {
    auto store = openStore();
    auto record = store->record("default");
    EXPECT_EQ(onDisk("default"), nullptr);

    record->set("count", 3);
    auto saved = onDisk("default");
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(saved->get("count").isInt());
    EXPECT_EQ(saved->get("count").asInt(), 3);

    record->data()->set("xmlName", Value("assets/Main.xml"));
    EXPECT_FALSE(onDisk("default")->has("xmlName"));
    record->flush();
    EXPECT_EQ(onDisk("default")->get("xmlName").asString(), "assets/Main.xml");

    EXPECT_TRUE(record->remove("count"));
    EXPECT_FALSE(onDisk("default")->has("count"));
    EXPECT_FALSE(record->remove("count"));
    EXPECT_TRUE(reported.empty());
}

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
    auto third = store->record("default");
    EXPECT_NE(third, second);
    EXPECT_EQ(third->get("kept").asInt(), 2);
}

TEST_F(StoreTest, ClearEmptiesTheLiveMapAndDeletesTheRow) {
    auto store = openStore();
    auto record = store->record("default");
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
    ASSERT_EQ(expected.type(), actual.type()) << where;
    switch (expected.type()) {
        case ValueType::Double:
            if (std::isnan(expected.asNumber())) EXPECT_TRUE(std::isnan(actual.asNumber())) << where;
            else EXPECT_EQ(expected.asNumber(), actual.asNumber()) << where;
            break;
        case ValueType::Array: {
            const auto& a = *expected.asArray();
            const auto& b = *actual.asArray();
            ASSERT_EQ(a.length(), b.length()) << where;
            for (size_t i = 0; i < a.length(); ++i) expectSame(a.at(i), b.at(i), where + "[" + std::to_string(i) + "]");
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
        case ValueType::Date:
            EXPECT_EQ(expected.asDate()->time, actual.asDate()->time) << where;
            break;
        case ValueType::Xml:
            EXPECT_EQ(expected.asXml()->markup, actual.asXml()->markup) << where;
            break;
        default:
            EXPECT_TRUE(expected.strictEquals(actual) || (expected.isNullish() && actual.isNullish())) << where;
    }
}

TEST_F(StoreTest, ValuesOfEveryKindComeBackAfterCloseAndReopen) {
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
    EXPECT_THROW(record->data(), std::logic_error);
    EXPECT_THROW(store->record("default"), std::logic_error);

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
        self->clear();
        list->elements.clear();
    }
    std::weak_ptr<Map> self;
    std::weak_ptr<Array> list;
    ArrayPtr kept;
    {
        auto store = openStore();
        auto record = store->record("default");
        self = record->data()->get("self").asMap();
        ASSERT_EQ(self.lock()->get("self").asMap(), self.lock());
        kept = record->data()->get("list").asArray();
        list = kept;
    }
    EXPECT_TRUE(self.expired());
    ASSERT_FALSE(list.expired());
    EXPECT_EQ(kept->at(1).asArray(), kept);
    kept->elements.clear();
}

TEST_F(StoreTest, ClosingTheStoreWritesPendingChangesOfLiveRecords) {
    {
        auto store = openStore();
        auto record = store->record("default");
        record->data()->set("statusData", Value(Map::make({{"bgUrl", Value("assets/Background/a.jpg")}})));
        store->close();
    }
    auto record = openStore()->record("default");
    EXPECT_EQ(record->get("statusData").asMap()->get("bgUrl").asString(), "assets/Background/a.jpg");
}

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
    EXPECT_THROW(Store::open(blocked + "/inside"), StoreError);
}

}  // namespace
}  // namespace store_test
