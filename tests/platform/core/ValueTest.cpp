/*
 * Checks Value and the types it can hold against ECMAScript's rules: number text, conversions,
 * equality, member access, JSON, dates and XML. Most tests run a table of cases through one
 * operation, so a new case is usually one more row. Arrays, maps and objects are held by
 * reference, which matters for equality and lets a value contain itself; tests that build such
 * cycles break them at the end. The time zone and the current clock are shared by the whole
 * process, so tests that change them must put them back.
 */
#include "platform/core/Clock.h"
#include "platform/core/Object.h"
#include "platform/core/Value.h"

#include "TestClasses.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <optional>

using namespace platform;

namespace {

// NaN is unequal even to itself, so loops over tables that expect it test with isnan before they
// fall back to EXPECT_EQ.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// Values made fresh for each case, so that identity-sensitive cases get new references.
using Make = std::function<Value()>;

// Makes a new array on every call, so two results are never the same reference even with equal
// elements.
Value arrayOf(ValueList v) { return Value(Array::make(std::move(v))); }

// Sets TZ for one test and puts the previous zone back.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        // The old zone is copied into a string because the pointer from getenv may become invalid
        // once setenv changes the variable.
        if (const char* old = std::getenv("TZ")) _old = old;
        setenv("TZ", zone, 1);
        // The C library keeps the zone it last read, so it must be told to read TZ again after
        // each change.
        tzset();
    }
    ~TimeZone() {
        // A variable that was not set before must be removed, since an empty TZ is not the same as
        // none.
        if (_old) {
            setenv("TZ", _old->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    // Empty when TZ was not set at construction.
    std::optional<std::string> _old;
};

// ---- Number text -------------------------------------------------------------------------------

TEST(NumberText, NumberToStringFollowsTheEcmaScriptRules) {
    // The digits are the fewest that read back as the same double, hence 0.30000000000000004 for
    // 0.1 + 0.2. Plain notation runs from 0.000001 up to, but not including, 1e21; outside that
    // range an exponent with its sign is written. Negative zero loses its sign.
    const std::pair<double, const char*> cases[] = {
        {0.1, "0.1"},
        {1e21, "1e+21"},
        {1e20, "100000000000000000000"},
        {123456789012345680000.0, "123456789012345680000"},
        {1.5e-7, "1.5e-7"},
        {1e-7, "1e-7"},
        {0.000001, "0.000001"},
        {0.0000015, "0.0000015"},
        {-0.0, "0"},
        {NaN, "NaN"},
        {INF, "Infinity"},
        {-INF, "-Infinity"},
        {2147483648.0, "2147483648"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-1.5, "-1.5"},
        {123.456, "123.456"},
        {1e100, "1e+100"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {5e-324, "5e-324"},
        {-2.5e-10, "-2.5e-10"},
    };
    for (const auto& [number, text] : cases) EXPECT_EQ(numberToString(number), text) << text;
}

TEST(NumberText, StringToNumberFollowsStringToNumber) {
    // The whole text must be a number once the space around it is removed, so "12px" is NaN, while
    // blank text is 0. The prefixes 0x, 0b and 0o take no sign and need at least one digit. The
    // last row is 16 to the power 19, too large for a 64-bit integer, so the digits cannot simply
    // be gathered in one.
    const std::pair<const char*, double> cases[] = {
        {"", 0},
        {" \t\n ", 0},
        {" 12 ", 12},
        {"\xC2\xA0 7 \xE3\x80\x80", 7},  // no-break space and ideographic space around
        {"0x1F", 31},
        {"0X1f", 31},
        {"0b101", 5},
        {"0o17", 15},
        {"0x", NaN},
        {"-0x10", NaN},
        {"0x1G", NaN},
        {"Infinity", INF},
        {"+Infinity", INF},
        {"-Infinity", -INF},
        {"infinity", NaN},
        {"1e3", 1000},
        {"-1.5E-2", -0.015},
        {".5", 0.5},
        {"5.", 5},
        {"+5", 5},
        {"00012", 12},
        {".", NaN},
        {"1e", NaN},
        {"--5", NaN},
        {"12px", NaN},
        {"abc", NaN},
        {"1_000", NaN},
        {"1e400", INF},
        {"-1e400", -INF},
        {"1e-400", 0},
        {"0x10000000000000000000", 75557863725914323419136.0},
    };
    for (const auto& [text, number] : cases) {
        const double got = stringToNumber(text);
        if (std::isnan(number)) {
            EXPECT_TRUE(std::isnan(got)) << '"' << text << "\" gave " << got;
        } else {
            EXPECT_EQ(got, number) << '"' << text << '"';
        }
    }
}

// ---- Conversions -------------------------------------------------------------------------------

TEST(ValueConversion, ToStringOfEveryKind) {
    // The array's second element is the array itself. Its text is "1,": the inner reference gives
    // an empty text instead of endless recursion.
    auto cyclic = Array::make({Value(1)});
    cyclic->push(Value(cyclic));
    // Nested arrays are joined with the same comma, and null and undefined inside an array give
    // empty texts, hence the three commas before "a". Card shows its short class name without the
    // "test.cards" part, while Badge's reflected toString method replaces that default form.
    const std::pair<Value, const char*> cases[] = {
        {Value(), "undefined"},
        {Value(nullptr), "null"},
        {Value(true), "true"},
        {Value(-5), "-5"},
        {Value(1.5), "1.5"},
        {Value(2.0), "2"},
        {Value("text"), "text"},
        {arrayOf({Value(1), arrayOf({Value(2), Value(3)}), Value(nullptr), Value(), Value("a")}), "1,2,3,,,a"},
        {Value(cyclic), "1,"},
        {Value(Map::make({{"a", Value(1)}})), "[object Object]"},
        {Value(std::make_shared<coretest::Card>()), "[object Card]"},
        {Value(std::make_shared<coretest::Badge>()), "42"},
        {Value(XmlDocument::make("<a>1</a>")), "<a>1</a>"},
        {Value(Date::make(NaN)), "Invalid Date"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(value.toString(), text);
    // An array that holds itself never reaches a reference count of zero, so it is emptied by
    // hand.
    coretest::breakCycles(Value(cyclic));
}

TEST(ValueConversion, ToNumberToBooleanAndIntegers) {
    // One row holds the expected result of four conversions of the same value, so that their
    // differences stand side by side: "0" is the number 0 but true as a boolean.
    struct Case {
        Value value;
        double number;
        bool boolean;
        int32_t int32;
        uint32_t uint32;
    };
    // Integers drop the fraction and then wrap modulo 2^32: -3.9 becomes -3, which is 4294967293
    // unsigned, and 4294967301 becomes 5. NaN and infinity give 0. Arrays convert through their
    // text, so [] is "" and then 0, [5] is 5, and [1,2] is NaN. The lowest int32 is written as
    // -2147483647 - 1 because 2147483648 does not fit an int.
    const Case cases[] = {
        {Value(), NaN, false, 0, 0},
        {Value(nullptr), 0, false, 0, 0},
        {Value(true), 1, true, 1, 1},
        {Value(""), 0, false, 0, 0},
        {Value("0"), 0, true, 0, 0},
        {Value(" 42 "), 42, true, 42, 42},
        {Value(-0.0), 0, false, 0, 0},
        {Value(NaN), NaN, false, 0, 0},
        {Value(INF), INF, true, 0, 0},
        {Value(3.9), 3.9, true, 3, 3},
        {Value(-3.9), -3.9, true, -3, 4294967293u},
        {Value(-1), -1, true, -1, 4294967295u},
        {Value(2147483648.0), 2147483648.0, true, -2147483647 - 1, 2147483648u},
        {Value(4294967301.0), 4294967301.0, true, 5, 5},
        {Value(1e20), 1e20, true, 1661992960, 1661992960u},
        {Value("4294967296"), 4294967296.0, true, 0, 0},
        {arrayOf({}), 0, true, 0, 0},
        {arrayOf({Value(5)}), 5, true, 5, 5},
        {arrayOf({Value(1), Value(2)}), NaN, true, 0, 0},
        {Value(Map::make()), NaN, true, 0, 0},
        {Value(Date::make(1500)), 1500, true, 1500, 1500},
    };
    for (const Case& c : cases) {
        // Adds the value's text to any failure below, since the rows have no names.
        SCOPED_TRACE(c.value.toString());
        if (std::isnan(c.number)) {
            EXPECT_TRUE(std::isnan(c.value.toNumber()));
        } else {
            EXPECT_EQ(c.value.toNumber(), c.number);
        }
        EXPECT_EQ(c.value.toBoolean(), c.boolean);
        EXPECT_EQ(c.value.toInt32(), c.int32);
        EXPECT_EQ(c.value.toUint32(), c.uint32);
    }
}

TEST(ValueConversion, TypeOfAndKinds) {
    EXPECT_STREQ(Value().typeOf(), "undefined");
    // As in ECMAScript, null reports "object". Int and Double are separate kinds inside Value but
    // both report "number", while XML has a type name of its own.
    EXPECT_STREQ(Value(nullptr).typeOf(), "object");
    EXPECT_STREQ(Value(1).typeOf(), "number");
    EXPECT_STREQ(Value(1.5).typeOf(), "number");
    EXPECT_STREQ(Value("").typeOf(), "string");
    EXPECT_STREQ(Value(false).typeOf(), "boolean");
    EXPECT_STREQ(arrayOf({}).typeOf(), "object");
    EXPECT_STREQ(Value(XmlDocument::make("<a/>")).typeOf(), "xml");
    EXPECT_STREQ(Value(Function::make("f", [](const Value&, const ValueList&) { return Value(); })).typeOf(),
                 "function");

    // Value::integer keeps an Int only when the number fits 32 bits: 2^31 is one too large and
    // becomes a Double, while -2^31 is the lowest that fits.
    EXPECT_TRUE(Value::integer(int64_t{1} << 31).isDouble());
    EXPECT_TRUE(Value::integer(-(int64_t{1} << 31)).isInt());
    // A null reference is the null value, not a reference that would crash when used.
    EXPECT_TRUE(Value(ArrayPtr()).isNull());
    EXPECT_TRUE(Value(ObjectPtr()).isNull());
}

TEST(ValueConversion, AccessorsRefuseOtherKinds) {
    // The as-accessors do not convert: asNumber takes either number kind, but asInt refuses 1.5
    // and asNumber refuses the text "1".
    EXPECT_EQ(Value(3).asNumber(), 3);
    EXPECT_THROW(Value(1.5).asInt(), std::logic_error);
    EXPECT_THROW(Value("1").asNumber(), std::logic_error);
    // Caught by hand because the message matters too: it must name both the kind asked for and the
    // kind found.
    try {
        Value(1).asString();
        FAIL() << "asString of an Int did not throw";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("String"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Int"), std::string::npos);
    }
    auto card = std::make_shared<coretest::Card>();
    // Unlike the accessors above, asObjectOf answers a wrong class or a value that is no object
    // with null instead of throwing.
    EXPECT_EQ(Value(card).asObjectOf<coretest::Card>(), card);
    EXPECT_EQ(Value(card).asObjectOf<coretest::Deck>(), nullptr);
    EXPECT_EQ(Value(1).asObjectOf<coretest::Card>(), nullptr);
}

TEST(ValueConversion, DateTextIsLocalTime) {
    // The same instant is shown in two zones: 03:04:05 UTC is 11:04:05 at +8 hours, and 22:04:05
    // on the day before at -5 hours.
    const double start = VirtualClock().epochMs();  // 2026-01-02 03:04:05 UTC
    {
        // The inner block ends this zone before the next one is set, so the destructors restore TZ
        // in the right order.
        TimeZone zone("Asia/Shanghai");
        EXPECT_EQ(Value(Date::make(start)).toString(), "Fri Jan 2 11:04:05 GMT+0800 2026");
    }
    {
        TimeZone zone("America/New_York");
        EXPECT_EQ(Value(Date::make(start)).toString(), "Thu Jan 1 22:04:05 GMT-0500 2026");
        // 2025-07-04 16:00:00 UTC, in summer time.
        EXPECT_EQ(Value(Date::make(1751644800000.0)).toString(), "Fri Jul 4 12:00:00 GMT-0400 2025");
    }
}

// ---- Equality ----------------------------------------------------------------------------------

TEST(ValueEquality, LooseEqualityFollowsEcmaScript) {
    // Shared by the rows that need the same reference on both sides; rows that build their value
    // inside the lambda get a new one at each call.
    const auto arr = Array::make({Value(1), Value(2)});
    const auto map = Map::make();
    const auto date = Date::make(VirtualClock().epochMs());
    struct Case {
        const char* name;
        Make x, y;
        bool equal;
    };
    // Null and undefined equal each other and nothing else here. Otherwise a boolean becomes a
    // number and an array, map or object becomes its text, and a text compared with a number is
    // converted: [] == false goes through "" to 0 == 0. A date also becomes its text, which is not
    // numeric, so it never equals its own time.
    const Case cases[] = {
        {"\"1\" == 1", [] { return Value("1"); }, [] { return Value(1); }, true},
        {"null == undefined", [] { return Value(nullptr); }, [] { return Value(); }, true},
        {"null != 0", [] { return Value(nullptr); }, [] { return Value(0); }, false},
        {"undefined != 0", [] { return Value(); }, [] { return Value(0); }, false},
        {"null != false", [] { return Value(nullptr); }, [] { return Value(false); }, false},
        {"null != \"null\"", [] { return Value(nullptr); }, [] { return Value("null"); }, false},
        {"NaN != NaN", [] { return Value(NaN); }, [] { return Value(NaN); }, false},
        {"\" 12 \" == 12", [] { return Value(" 12 "); }, [] { return Value(12); }, true},
        {"[1,2] == \"1,2\"",
         [] {
             return arrayOf({Value(1), Value(2)});
         },
         [] { return Value("1,2"); }, true},
        {"true == 1", [] { return Value(true); }, [] { return Value(1); }, true},
        {"true != 2", [] { return Value(true); }, [] { return Value(2); }, false},
        {"\"0x10\" == 16", [] { return Value("0x10"); }, [] { return Value(16); }, true},
        {"false == \"\"", [] { return Value(false); }, [] { return Value(""); }, true},
        {"false == \"0\"", [] { return Value(false); }, [] { return Value("0"); }, true},
        {"[] == false", [] { return arrayOf({}); }, [] { return Value(false); }, true},
        {"[1] == true", [] { return arrayOf({Value(1)}); }, [] { return Value(true); }, true},
        {"1 == 1.0", [] { return Value(1); }, [] { return Value(1.0); }, true},
        {"0 == -0", [] { return Value(0); }, [] { return Value(-0.0); }, true},
        {"\"a\" != \"b\"", [] { return Value("a"); }, [] { return Value("b"); }, false},
        {"two equal arrays differ", [] { return arrayOf({}); }, [] { return arrayOf({}); }, false},
        {"an array is itself", [arr] { return Value(arr); }, [arr] { return Value(arr); }, true},
        {"a map is \"[object Object]\"", [map] { return Value(map); }, [] { return Value("[object Object]"); }, true},
        {"an object is \"[object Card]\"", [] { return Value(std::make_shared<coretest::Card>()); },
         [] { return Value("[object Card]"); }, true},
        {"a date is its text", [date] { return Value(date); }, [date] { return Value(Value(date).toString()); }, true},
        {"a date is not its time", [date] { return Value(date); }, [date] { return Value(date->time); }, false},
        {"a map is not null", [map] { return Value(map); }, [] { return Value(nullptr); }, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.x().looseEquals(c.y()), c.equal) << c.name;
        // Equality must not depend on the order of the operands, though the conversion chosen
        // depends on the kind of each side.
        EXPECT_EQ(c.y().looseEquals(c.x()), c.equal) << c.name << " (swapped)";
    }
}

TEST(ValueEquality, StrictEqualityAndSameValueZero) {
    const auto arr = Array::make();
    struct Case {
        const char* name;
        Value x, y;
        bool strict, sameValueZero;
    };
    // The two comparisons differ only for NaN, which sameValueZero finds equal to itself. Neither
    // converts kinds, yet Int 1 and Double 1.0 are the same number. Texts compare by content,
    // arrays by reference.
    const Case cases[] = {
        {"1 === 1.0", Value(1), Value(1.0), true, true},
        {"\"1\" !== 1", Value("1"), Value(1), false, false},
        {"null !== undefined", Value(nullptr), Value(), false, false},
        {"NaN", Value(NaN), Value(NaN), false, true},
        {"0 and -0", Value(0.0), Value(-0.0), true, true},
        {"equal texts", Value(std::string("ab")), Value("ab"), true, true},
        {"same array", Value(arr), Value(arr), true, true},
        {"other array", Value(arr), Value(Array::make()), false, false},
        {"true and 1", Value(true), Value(1), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.x.strictEquals(c.y), c.strict) << c.name;
        EXPECT_EQ(c.x.sameValueZero(c.y), c.sameValueZero) << c.name;
    }
}

// ---- Members -----------------------------------------------------------------------------------

TEST(ValueMembers, ArrayIndicesLengthAndNamedMembers) {
    // The Value is const, but set changes the array it refers to, not the Value itself.
    const Value a = arrayOf({Value("x")});
    // Writing index 2 of a one-element array grows it to 3 and leaves index 1 undefined. "01" is
    // not how an index is written, so it becomes a named member like "name".
    a.set("2", Value("z"));
    a.set("name", Value(5));
    a.set("01", Value("not an index"));
    EXPECT_EQ(a.asArray()->length(), 3u);
    EXPECT_TRUE(a.get("1").isUndefined());
    EXPECT_EQ(a.get("2").asString(), "z");
    EXPECT_EQ(a.get("length").asInt(), 3);
    EXPECT_EQ(a.get("01").asString(), "not an index");
    EXPECT_TRUE(a.has("name"));
    EXPECT_FALSE(a.has("3"));
    // Indices come first in order, the unset 1 included, then named members in the order they were
    // added.
    EXPECT_EQ(a.keys(), (std::vector<std::string>{"0", "1", "2", "name", "01"}));

    // Shortening the length drops the elements past it. A length must be a whole number that is
    // not negative.
    a.set("length", Value(1));
    EXPECT_EQ(a.toString(), "x");
    EXPECT_THROW(a.set("length", Value(-1)), std::range_error);
    EXPECT_THROW(a.set("length", Value(1.5)), std::range_error);
    // A stray huge index must not try to fill billions of elements.
    EXPECT_THROW(a.set("4000000000", Value(1)), std::range_error);
    // The refused writes above left the array as it was.
    EXPECT_EQ(a.asArray()->length(), 1u);
}

TEST(ValueMembers, MapsObjectsAndKindsWithoutMembers) {
    const Value m(Map::make({{"a", Value(1)}}));
    m.set("b", Value(2));
    EXPECT_EQ(m.get("b").asInt(), 2);
    EXPECT_EQ(m.keys(), (std::vector<std::string>{"a", "b"}));

    const Value card(std::make_shared<coretest::Card>());
    card.set("title", Value("ace"));
    EXPECT_EQ(card.get("title").asString(), "ace");
    EXPECT_THROW(card.set("id", Value(1)), std::runtime_error);

    const Value text("abc");
    // A text has no members to set: the write is dropped without an error, and reads give
    // undefined.
    text.set("x", Value(1));
    EXPECT_TRUE(text.get("x").isUndefined());
    EXPECT_FALSE(text.has("x"));
    EXPECT_TRUE(Value(5).keys().empty());
}

TEST(MapOrder, KeepsInsertionOrderThroughUpdatesAndRemovals) {
    auto m = Map::make({{"z", Value(1)}, {"a", Value(2)}, {"m", Value(3)}});
    m->set("a", Value(20));  // an existing key keeps its place
    EXPECT_EQ(m->keys(), (std::vector<std::string>{"z", "a", "m"}));
    // Tells whether the key was there, so the second call returns false.
    EXPECT_TRUE(m->remove("z"));
    EXPECT_FALSE(m->remove("z"));
    m->set("z", Value(10));  // back in, now last
    EXPECT_EQ(m->keys(), (std::vector<std::string>{"a", "m", "z"}));
    // The index still finds every key after the removal shifted the entries.
    EXPECT_EQ(m->get("a").asInt(), 20);
    EXPECT_EQ(m->get("m").asInt(), 3);
    EXPECT_EQ(m->get("z").asInt(), 10);
    EXPECT_TRUE(m->get("missing").isUndefined());
    // The key index must be emptied together with the entries, or has would still find "a".
    m->clear();
    EXPECT_TRUE(m->empty());
    EXPECT_FALSE(m->has("a"));
}

// ---- JSON --------------------------------------------------------------------------------------

TEST(ValueJson, EscapesTextsAndCutsCycles) {
    // Put into the map twice below. That is sharing, not a cycle, so both places must be written
    // out in full.
    auto shared = Array::make({Value(1), Value(1.5), Value(nullptr), Value(), Value(true)});
    auto m = Map::make({
        {"text", Value("say \"hi\"\n\t\\ \xE4\xB8\xAD\xE6\x96\x87 \x01")},
        {"lone", Value("\xED\xA0\xBD")},  // a lone high surrogate
        {"nan", Value(NaN)},
        {"inf", Value(-INF)},
        {"list", Value(shared)},
        {"again", Value(shared)},
        {"date", Value(Date::make(VirtualClock().epochMs()))},
        {"f", Value(Function::make("f", [](const Value&, const ValueList&) { return Value(); }))},
    });
    m->set("self", Value(m));
    // Values JSON cannot express become null: NaN, infinity, undefined and the function, whose key
    // stays in place. The lone surrogate is written as an escape because it has no valid UTF-8
    // form, while the Chinese text stays as it is. A reference to something still being written
    // becomes "[Circular]".
    EXPECT_EQ(Value(m).toJson(),
              "{\"text\":\"say \\\"hi\\\"\\n\\t\\\\ \xE4\xB8\xAD\xE6\x96\x87 \\u0001\",\"lone\":\"\\ud83d\","
              "\"nan\":null,\"inf\":null,\"list\":[1,1.5,null,null,true],\"again\":[1,1.5,null,null,true],"
              "\"date\":\"2026-01-02T03:04:05.000Z\",\"f\":null,\"self\":\"[Circular]\"}");

    auto deck = std::make_shared<coretest::Deck>();
    deck->set("extra", Value(arrayOf({Value(deck)})));
    // Reflected properties come first, in table order and read through their getters, hence
    // "deck:untitled"; run-time members follow. The cycle is noticed even through the array in
    // between.
    EXPECT_EQ(Value(deck).toJson(),
              "{\"title\":\"deck:untitled\",\"count\":0,\"id\":7,\"size\":0,\"extra\":[\"[Circular]\"]}");
    coretest::breakCycles(Value(m));
    coretest::breakCycles(Value(deck));
}

// ---- Date and XML ------------------------------------------------------------------------------

TEST(DateNow, ReadsTheInstalledClock) {
    // The test keeps its own pointer to the clock, so it can still move the time after installing
    // it.
    auto clock = std::make_shared<VirtualClock>();
    Clock::setCurrent(clock);
    clock->advance(1500);
    // The virtual clock starts at 1767323045000 and moves only when advanced, so the expected time
    // is exact.
    EXPECT_EQ(Date::now()->time, 1767323045000.0 + 1500);
    // This must run even when the check above fails, which is why that check is an EXPECT and not
    // an ASSERT; otherwise later tests would keep the stopped clock.
    Clock::setCurrent(nullptr);  // back to a system clock
    // 1.6e12 ms falls in September 2020, a lower bound that a correctly set system clock has long
    // passed.
    EXPECT_GT(Date::now()->time, 1.6e12);
    // Read into a variable first, so that the second reading is certainly the later one and must
    // not be smaller.
    const double a = Clock::current().elapsedMs();
    EXPECT_GE(Clock::current().elapsedMs(), a);
    EXPECT_GE(a, 0);
}

TEST(XmlDocumentParse, ChecksTheMarkupAndKeepsTheTree) {
    // parse checks the markup at once and throws when it is malformed, while make, used further
    // down, takes the text unchecked.
    auto doc = XmlDocument::parse("<story><motion key=\"a\">talk()</motion></story>");
    EXPECT_STREQ(doc->document().child("story").child("motion").attribute("key").value(), "a");

    try {
        XmlDocument::parse("<story>\n  <motion></story>");
        FAIL() << "malformed markup was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("XML parse error at line 2, column ", 0), 0u) << e.what();
    }
    EXPECT_THROW(XmlDocument::parse(""), std::runtime_error);

    // A document made from text parses on first use, and again after its text changes.
    auto made = XmlDocument::make("<a/>");
    EXPECT_TRUE(made->document().child("a"));
    // The markup is a plain field, so assigning to it parses nothing; document() has to notice the
    // change itself.
    made->markup = "<b/>";
    EXPECT_TRUE(made->document().child("b"));
    // Faulty markup can be stored, and the error appears only when the tree is asked for.
    made->markup = "<b>";
    EXPECT_THROW(made->document(), std::runtime_error);
}

}  // namespace
