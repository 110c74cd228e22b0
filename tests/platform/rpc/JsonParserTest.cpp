/*
 * Feeds JsonParser::parse texts and looks at the Value tree it returns or the JsonError it throws.
 * Accepted texts cover each kind of value, escapes and a round trip through toJson; refused ones
 * are checked by the offset the error carries, and nesting is tried at the depth limit and far
 * beyond it.
 */
#include "platform/rpc/JsonParser.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(JsonParserTest, ReadsEveryKindInOrder) {
    const Value v = JsonParser::parse(
        R"( {"b": [1, -2.5, 3e2, true, false, null], "a": {"s": "x\"\\\/\b\f\n\r\t"}, "big": 4294967296} )");
    ASSERT_TRUE(v.isMap());
    EXPECT_EQ(v.keys(), (std::vector<std::string>{"b", "a", "big"}));
    const ValueList& list = v.get("b").asArray()->elements;
    ASSERT_EQ(list.size(), 6u);
    EXPECT_TRUE(list[0].isInt());
    EXPECT_EQ(list[0].asInt(), 1);
    EXPECT_DOUBLE_EQ(list[1].asNumber(), -2.5);
    EXPECT_DOUBLE_EQ(list[2].asNumber(), 300);
    EXPECT_TRUE(list[3].asBool());
    EXPECT_FALSE(list[4].asBool());
    EXPECT_TRUE(list[5].isNull());
    EXPECT_EQ(v.get("a").get("s").asString(), "x\"\\/\b\f\n\r\t");
    // 4294967296 is 2 to the 32nd, too large for a 32-bit integer, so it is read back as a double.
    EXPECT_DOUBLE_EQ(v.get("big").asNumber(), 4294967296.0);
}

TEST(JsonParserTest, EscapesJoinSurrogatePairsAndKeepLoneHalves) {
    EXPECT_EQ(JsonParser::parse(R"("\u6797\ud83d\ude00")").asString(), "林😀");
    // A lone high surrogate followed by an ordinary escape stays itself (WTF-8), the escape too.
    EXPECT_EQ(JsonParser::parse(R"("\ud83dA\u0041")").asString(),
              "\xED\xA0\xBD"
              "AA");
    EXPECT_EQ(JsonParser::parse("\"林夏\"").asString(), "林夏");
}

TEST(JsonParserTest, RefusesBrokenTextNamingWhere) {
    struct Case {
        const char* text;
        size_t offset;
    };
    // Offsets count from zero, past any blanks: in {"a" 1} the 1 stands at 5. Text that ends too
    // soon is reported at its end, a misspelt word at its start and an unknown escape at its
    // backslash.
    for (const Case& c :
         {Case{"", 0}, Case{"{\"a\" 1}", 5}, Case{"[1,]", 3}, Case{"[1 2]", 3}, Case{"\"abc", 4}, Case{"\"a\nb\"", 2},
          Case{"01", 1}, Case{"-", 1}, Case{"tru", 0}, Case{"{} x", 3}, Case{"\"\\q\"", 1}, Case{"\"\\u12G4\"", 5}}) {
        try {
            JsonParser::parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const JsonError& error) {
            EXPECT_EQ(error.offset(), c.offset) << c.text << ": " << error.what();
        }
    }
}

TEST(JsonParserTest, DeepNestingIsRefusedNotOverflowed) {
    const std::string deep(100000, '[');
    EXPECT_THROW(JsonParser::parse(deep), JsonError);
    std::string fits(JsonParser::MAX_DEPTH, '[');
    fits += std::string(JsonParser::MAX_DEPTH, ']');
    EXPECT_TRUE(JsonParser::parse(fits).isArray());
}

TEST(JsonParserTest, RoundTripsWhatValuesWrite) {
    // The comparison is exact, so toJson has to keep the key order, add no blanks and leave
    // non-ASCII text unescaped.
    const std::string text = R"({"id":7,"params":{"text":"第一句。\n😀","list":[0.5,null,false]}})";
    EXPECT_EQ(JsonParser::parse(text).toJson(), text);
}

}  // namespace
}  // namespace platform
