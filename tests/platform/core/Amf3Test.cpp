/*
 * Checks the AMF3 encoder and decoder against fixed bytes, by round trips, and with damaged input.
 * Values go through encodeAmf3 and decodeAmf3, and the copy is compared for type, content and
 * identity, so shared and cyclic references count as well as plain data. Refused input has to end
 * in Amf3Error, which a common helper checks. The suite registers aliases for Card and Deck before
 * its first test, while Ticket stays without one to show the fallback to a map. Graphs that hold
 * themselves are emptied by hand at the end of a test, since shared pointers never free a cycle.
 */
#include "platform/core/Amf3.h"
#include "platform/core/Object.h"

#include "TestClasses.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstring>
#include <limits>

using namespace platform;
using coretest::Card;
using coretest::Deck;
using Bytes = std::vector<uint8_t>;

namespace {

// A dynamic class that is never given an alias.
class Ticket : public Object {
public:
    // Built once, on first use, and handed out by reference, so the address of the result
    // identifies the class.
    static const ClassInfo& staticClassInfo() {
        static ClassInfo info = [] {
            ClassInfo c("test.amf::Ticket", &Object::staticClassInfo(), true);
            // "seat" has a getter and a setter, "code" only a getter. The encoder leaves out
            // read-only properties, so "code" must not show up among the decoded keys.
            c.property<Ticket>(
                 "seat", [](const Ticket& t) { return Value(t.seat); },
                 [](Ticket& t, const Value& v) { t.seat = v.toString(); })
                .property<Ticket>("code", [](const Ticket&) { return Value("T-1"); })
                .constructible<Ticket>();
            return c;
        }();
        return info;
    }
    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::string seat = "A1";
};

class Amf3 : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. Without these aliases, Card and Deck would
    // come back as maps, as Ticket does, and the casts to their classes would fail.
    static void SetUpTestSuite() {
        ClassRegistry::instance().registerAlias("test.Card", Card::staticClassInfo());
        ClassRegistry::instance().registerAlias("test.Deck", Deck::staticClassInfo());
    }

    // The result is built from the bytes alone, so it shares no object with the input.
    static Value roundTrip(const Value& v) { return decodeAmf3(encodeAmf3(v)); }

    // Passes only if decoding throws Amf3Error with a message that mentions an offset. Failures
    // are recorded without stopping the test, so a loop over many inputs goes on and `context`
    // tells which one failed.
    static void expectDecodeError(const Bytes& bytes, const std::string& context) {
        try {
            decodeAmf3(bytes);
            ADD_FAILURE() << context << ": decoded without an error";
        } catch (const Amf3Error& e) {
            EXPECT_NE(std::string(e.what()).find("offset"), std::string::npos) << context << ": " << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << context << ": threw something other than Amf3Error: " << e.what();
        }
    }
};

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes repeat(const Bytes& part, size_t times) {
    Bytes out;
    for (size_t i = 0; i < times; ++i) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Integers are U29: seven bits a byte, high bit set while more follow, and eight bits in a fourth
// byte. 300 is 2 * 128 + 44, hence 82 2C; -1 is 29 set bits, hence four FF. Lengths are shifted
// left with a low 1 bit, so 'a' has header 03; a low 0 bit marks a reference, so the second "a" is
// just 00. In the map, 0B means inline traits, dynamic, no sealed members, and the last 01 is the
// empty key that ends it.
TEST_F(Amf3, WritesThePublishedByteLayout) {
    const struct {
        const char* name;
        Value value;
        Bytes bytes;
    } cases[] = {
        {"undefined", Value(), {0x00}},
        {"null", Value(nullptr), {0x01}},
        {"false", Value(false), {0x02}},
        {"integer 1", Value(1), {0x04, 0x01}},
        {"integer 300", Value(300), {0x04, 0x82, 0x2C}},
        {"integer -1", Value(-1), {0x04, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"double 1.5", Value(1.5), {0x05, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0}},
        {"empty text", Value(""), {0x06, 0x01}},
        {"a text read twice",
         Value(Array::make({Value("a"), Value("a")})),
         {0x09, 0x05, 0x01, 0x06, 0x03, 'a', 0x06, 0x00}},
        {"a map", Value(Map::make({{"a", Value(1)}})), {0x0A, 0x0B, 0x01, 0x03, 'a', 0x04, 0x01, 0x01}},
        {"a function", Value(Function::make("f", [](const Value&, const ValueList&) { return Value(); })), {0x00}},
    };
    // A function has no form in the format and is written as undefined.
    for (const auto& c : cases) EXPECT_EQ(encodeAmf3(c.value), c.bytes) << c.name;
}

// The integer marker holds 29 signed bits, -2^28 to 2^28 - 1, so both edges and their neighbours
// are tried. Integers outside come back as doubles of equal value, while 2.0 stays a double
// although it would fit an integer.
TEST_F(Amf3, NumbersKeepTheirForm) {
    const struct {
        Value value;
        ValueType type;
    } cases[] = {
        {Value(0), ValueType::Int},
        {Value(-1), ValueType::Int},
        {Value((1 << 28) - 1), ValueType::Int},
        {Value(-(1 << 28)), ValueType::Int},
        {Value(1 << 28), ValueType::Double},  // past the 29-bit range: written as a double
        {Value(1 << 29), ValueType::Double},
        {Value(std::numeric_limits<int32_t>::min()), ValueType::Double},
        {Value(1.5), ValueType::Double},
        {Value(2.0), ValueType::Double},
        {Value(-1e300), ValueType::Double},
    };
    for (const auto& c : cases) {
        const Value back = roundTrip(c.value);
        EXPECT_EQ(back.type(), c.type) << c.value.toString();
        EXPECT_EQ(back.asNumber(), c.value.asNumber());
    }
    // NaN equals nothing, itself included, and -0.0 equals 0.0, so neither could be checked by the
    // comparison in the loop.
    EXPECT_TRUE(std::isnan(roundTrip(Value(std::nan(""))).asNumber()));
    EXPECT_TRUE(std::signbit(roundTrip(Value(-0.0)).asNumber()));
}

TEST_F(Amf3, TextsDatesAndXml) {
    const std::string cjk = "\xE8\xAF\x9D\xE6\x9C\xAC\xE6\x95\x85\xE4\xBA\x8B";  // 话本故事
    const auto date = Date::make(1767323045000.0);
    const auto xml = XmlDocument::parse("<story><motion key=\"k\">talk(\"" + cjk + "\")</motion></story>");
    // Text, date and XML each appear twice in a row, so the second use has to travel as a
    // reference. The last date has no valid time.
    const auto list = Array::make(
        {Value(cjk), Value(cjk), Value(date), Value(date), Value(xml), Value(xml), Value(Date::make(std::nan("")))});
    const Bytes bytes = encodeAmf3(Value(list));
    // The text is written once as a text (its second use is a reference) and once inside the markup.
    const std::string raw(bytes.begin(), bytes.end());
    size_t count = 0;
    for (size_t at = raw.find(cjk); at != std::string::npos; at = raw.find(cjk, at + 1)) ++count;
    EXPECT_EQ(count, 2u);

    const auto back = decodeAmf3(bytes).asArray();
    ASSERT_EQ(back->length(), 7u);
    EXPECT_EQ(back->at(0).asString(), cjk);
    EXPECT_EQ(back->at(1).asString(), cjk);
    EXPECT_EQ(back->at(2).asDate()->time, date->time);
    // The first check shows that the date is a new object, the next that its two uses are still
    // one object. These compare pointers, not times.
    EXPECT_NE(back->at(2).asDate(), date);
    EXPECT_EQ(back->at(2).asDate(), back->at(3).asDate());  // one date, reached twice
    EXPECT_EQ(back->at(4).asXml()->markup, xml->markup);
    EXPECT_EQ(back->at(4).asXml(), back->at(5).asXml());
    EXPECT_STREQ(back->at(4).asXml()->document().child("story").child("motion").attribute("key").value(), "k");
    EXPECT_TRUE(std::isnan(back->at(6).asDate()->time));
}

TEST_F(Amf3, SharedAndCyclicStructuresSurvive) {
    const auto shared = Array::make({Value(1), Value("x")});
    // A named member beside the dense elements, which the format keeps in a separate part of the
    // array.
    shared->members.set("label", Value("named"));
    const auto root = Map::make({{"first", Value(shared)}, {"second", Value(shared)}});
    root->set("self", Value(root));
    const auto loop = Array::make({Value(0)});
    loop->push(Value(loop));
    root->set("loop", Value(loop));

    const MapPtr back = decodeAmf3(encodeAmf3(Value(root))).asMap();
    EXPECT_EQ(back->keys(), (std::vector<std::string>{"first", "second", "self", "loop"}));
    const ArrayPtr first = back->get("first").asArray();
    EXPECT_NE(first, shared);
    EXPECT_EQ(first, back->get("second").asArray());
    EXPECT_EQ(first->length(), 2u);
    EXPECT_EQ(first->members.get("label").asString(), "named");
    // The map refers to itself while it is still being read, so the decoder must enter a container
    // in its reference table before reading its members.
    EXPECT_EQ(back->get("self").asMap(), back);
    const ArrayPtr loopBack = back->get("loop").asArray();
    EXPECT_EQ(loopBack->at(1).asArray(), loopBack);
    // Both graphs hold themselves through shared pointers and would never be freed; they share
    // nothing, so each is emptied separately.
    coretest::breakCycles(Value(root));
    coretest::breakCycles(Value(back));
}

// A damaged saved game that writes a member twice drops the first value while decoding; when
// that value holds itself through the reference table, it must still be freed (the sanitizer
// suite's leak checker sees it otherwise).
TEST_F(Amf3, AValueDroppedWhileDecodingTakesItsCycleAlong) {
    // The map's first "arr" is an array (09 05) whose named members reuse that name through
    // reference 00. The last of them is 09 02, a reference to object 1, the array itself. After
    // its two undefined elements the map names "arr" twice more, with undefined and then null,
    // which drops the array. The map's end marker is the 37th byte; three more follow.
    const Bytes bytes = {0x0a, 0x0b, 0x01, 0x07, 0x61, 0x72, 0x72, 0x09, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00,
                         0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09,
                         0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0xee, 0x02, 0x01};
    size_t consumed = 0;
    // Asking for the consumed length lets the decoder stop after the first value; without it the
    // leftover bytes would be an error.
    const Value back = decodeAmf3(bytes.data(), bytes.size(), &consumed);
    EXPECT_EQ(back.toJson(), "{\"arr\":null}");
}

TEST_F(Amf3, RegisteredClassesKeepTheirClass) {
    auto card = std::make_shared<Card>();
    card->title = "ace";
    card->count = 3;
    card->id = 99;        // read-only: not written
    card->note = "gone";  // not reflected: not written
    auto deck = std::make_shared<Deck>();
    deck->title = "main";
    deck->size = 52;
    deck->set("owner", Value("me"));
    deck->set("top", Value(card));
    // The card comes before the deck, so the deck's "top" and the third element both refer back to
    // an object already written.
    const auto list = Array::make({Value(card), Value(deck), Value(card)});

    const ArrayPtr back = roundTrip(Value(list)).asArray();
    const auto cardBack = back->at(0).asObjectOf<Card>();
    ASSERT_TRUE(cardBack);
    // Comparing addresses proves the exact class; a Deck would also pass as a Card.
    EXPECT_EQ(&cardBack->classInfo(), &Card::staticClassInfo());
    EXPECT_EQ(cardBack->title, "ace");
    EXPECT_EQ(cardBack->count, 3);
    // 7 and "private" are the defaults of a new Card, which shows that 99 and "gone" never reached
    // the bytes.
    EXPECT_EQ(cardBack->id, 7);
    EXPECT_EQ(cardBack->note, "private");
    EXPECT_EQ(back->at(2).asObject(), cardBack);

    const auto deckBack = back->at(1).asObjectOf<Deck>();
    ASSERT_TRUE(deckBack);
    EXPECT_EQ(&deckBack->classInfo(), &Deck::staticClassInfo());
    // Deck's getter says "deck:main"; its setter stores what it is given.
    EXPECT_EQ(deckBack->title, "deck:main");
    EXPECT_EQ(deckBack->size, 52);
    EXPECT_EQ(deckBack->get("owner").asString(), "me");
    EXPECT_EQ(deckBack->get("top").asObject(), cardBack);
}

TEST_F(Amf3, ClassesWithoutAliasBecomeMaps) {
    auto ticket = std::make_shared<Ticket>();
    ticket->seat = "B7";
    ticket->set("holder", Value("Lin"));
    const Value back = roundTrip(Value(ticket));
    ASSERT_TRUE(back.isMap());
    // "seat" is reflected and "holder" was set at run time; both become ordinary keys, the
    // reflected one first.
    EXPECT_EQ(back.asMap()->keys(), (std::vector<std::string>{"seat", "holder"}));
    EXPECT_EQ(back.get("seat").asString(), "B7");

    // An alias that this program does not know decodes as a map of the members too.
    const Bytes foreign = {0x0A, 0x0B, 0x0F, 'n', 'o', '.', 's', 'u', 'c', 'h', 0x03, 'x', 0x04, 0x05, 0x01};
    const Value unknown = decodeAmf3(foreign);
    ASSERT_TRUE(unknown.isMap());
    EXPECT_EQ(unknown.get("x").asInt(), 5);
}

TEST_F(Amf3, MembersThatTheFormatCannotNameDirectly) {
    // An empty key cannot end a dynamic part, so it travels as a sealed member; order is kept.
    const auto map = Map::make({{"a", Value(1)}, {"", Value(2)}, {"b", Value(3)}});
    // Sealed values come before dynamic ones in the format, so "a" has to travel sealed too if it
    // is to stay ahead of the empty key.
    const MapPtr back = roundTrip(Value(map)).asMap();
    EXPECT_EQ(back->keys(), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(back->get("").asInt(), 2);

    auto deck = std::make_shared<Deck>();
    deck->set("", Value("blank"));
    // The second deck has no empty key. It must not pick one up from the traits written for the
    // first, though both have the same class.
    const Value list = Value(Array::make({Value(deck), Value(std::make_shared<Deck>())}));
    const ArrayPtr decks = roundTrip(list).asArray();
    EXPECT_EQ(decks->at(0).asObjectOf<Deck>()->get("").asString(), "blank");
    EXPECT_TRUE(decks->at(1).asObjectOf<Deck>()->dynamicMembers().empty());

    const auto array = Array::make();
    array->members.set("", Value(1));
    // An array's named part has no sealed members to fall back on, and an empty key would end it
    // early, so encoding refuses.
    EXPECT_THROW(encodeAmf3(Value(array)), Amf3Error);
}

// Two values lie back to back: the integer 5 in two bytes, then "z" in three. The consumed count
// is relative to the pointer passed in, so a caller can step from value to value.
TEST_F(Amf3, DecodingReportsWhatItConsumed) {
    const Bytes two = {0x04, 0x05, 0x06, 0x03, 'z'};
    size_t consumed = 0;
    EXPECT_EQ(decodeAmf3(two.data(), two.size(), &consumed).asInt(), 5);
    EXPECT_EQ(consumed, 2u);
    EXPECT_EQ(decodeAmf3(two.data() + 2, two.size() - 2, &consumed).asString(), "z");
    EXPECT_EQ(consumed, 3u);
    expectDecodeError(two, "trailing bytes");
    expectDecodeError({}, "no bytes");
}

TEST_F(Amf3, EveryTruncationIsAnError) {
    auto deck = std::make_shared<Deck>();
    deck->set("note", Value("\xE4\xB8\xAD"));
    // Mixes kinds and repeats, so that cuts fall inside multi-byte integers, doubles, texts,
    // references, traits and nested containers.
    const auto list = Array::make({Value(300), Value(-7), Value(2.5), Value("abc"), Value("abc"), Value(true),
                                   Value(nullptr), Value(Date::make(5)), Value(XmlDocument::parse("<a b=\"c\"/>")),
                                   Value(deck), Value(deck), Value(std::make_shared<Deck>())});
    list->members.set("k", Value(Map::make({{"x", Value(1 << 20)}})));
    const Value root(Map::make({{"list", Value(list)}, {"again", Value(list)}}));
    const Bytes full = encodeAmf3(root);
    // Makes sure the whole input is valid; otherwise the failing prefixes would prove nothing.
    ASSERT_NO_THROW(decodeAmf3(full));
    for (size_t n = 0; n < full.size(); ++n) {
        expectDecodeError(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)),
                          "prefix of " + std::to_string(n) + " bytes");
    }
}

// Lengths must be checked against the remaining data before memory is reserved: FF FF FF FF
// announces 268435455 bytes of text. A reference must also match its marker: in "reference to
// another kind", a date marker points at object 0, the array around it. Byte arrays and
// dictionaries are refused as unsupported kinds.
TEST_F(Amf3, MalformedInputIsAnError) {
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"unknown marker", {0x12}},
        {"marker 0xFF", {0xFF}},
        {"byte array", {0x0C, 0x03, 0x00}},
        {"dictionary", {0x11, 0x01, 0x00}},
        {"text longer than the data", {0x06, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}},
        {"XML longer than the data", {0x0B, 0xBF, 0xFF, 0xFF, 0xFF}},
        {"array longer than the data", {0x09, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
        {"sealed names longer than the data", {0x0A, 0xFF, 0xFF, 0xFF, 0xF3, 0x01}},
        {"text reference past the table", {0x06, 0x02}},
        {"object reference past the table", {0x09, 0x00}},
        {"date reference past the table", {0x08, 0x02}},
        {"traits reference past the table", {0x0A, 0x01}},
        {"reference to another kind", {0x09, 0x05, 0x01, 0x08, 0x00, 0x01}},
        {"externalizable traits", {0x0A, 0x07, 0x03, 'x'}},
        {"malformed XML", {0x0B, 0x07, '<', 'a', '>'}},
        {"truncated double", {0x05, 0x3F, 0xF8}},
        {"map without its end", {0x0A, 0x0B, 0x01, 0x03, 'a', 0x04, 0x01}},
        {"deep nesting", concat({repeat({0x09, 0x03, 0x01}, AMF3_MAX_DEPTH + 1), {0x01}})},
    };
    // The unit 09 03 01 is an array of one element and no named members, so repeating it nests
    // arrays, with a null innermost.
    for (const auto& c : cases) expectDecodeError(c.bytes, c.name);

    // Exactly at the limit still decodes.
    EXPECT_NO_THROW(decodeAmf3(concat({repeat({0x09, 0x03, 0x01}, AMF3_MAX_DEPTH), {0x01}})));
}

TEST_F(Amf3, NestingTooDeepToDecodeIsNotEncoded) {
    Value v(nullptr);
    // The loop includes its upper bound, so it builds AMF3_MAX_DEPTH + 1 arrays, the first depth
    // that the decoder refuses. Encoding it would give bytes that could not be read back.
    for (int i = 0; i <= AMF3_MAX_DEPTH; ++i) v = Value(Array::make({v}));
    EXPECT_THROW(encodeAmf3(v), Amf3Error);
}

TEST_F(Amf3, AReferencedLongNameCannotMultiplyTheWork) {
    // One 1 MB name, then a million members that name it again by reference: without a bound
    // on the names' total length this would hash a terabyte.
    const size_t length = 1 << 20;
    Bytes bytes = {0x0A, 0x0B, 0x01};
    // 2^21 + 1, just past what three bytes can hold. The four bytes come out as 80 C0 80 01: the
    // first three carry seven bits each, the last eight.
    const uint32_t header = static_cast<uint32_t>(length) << 1 | 1;  // a four-byte U29
    bytes.push_back(static_cast<uint8_t>(header >> 22 | 0x80));
    bytes.push_back(static_cast<uint8_t>((header >> 15 & 0x7F) | 0x80));
    bytes.push_back(static_cast<uint8_t>((header >> 8 & 0x7F) | 0x80));
    bytes.push_back(static_cast<uint8_t>(header & 0xFF));
    bytes.insert(bytes.end(), length, 'n');
    bytes.push_back(0x01);
    // Each pair is a reference to name 0 and a null value. The input is otherwise well formed and
    // properly ended, so only the bound on names can refuse it.
    const Bytes again = repeat({0x00, 0x01}, 1000000);
    bytes.insert(bytes.end(), again.begin(), again.end());
    bytes.push_back(0x01);
    expectDecodeError(bytes, "a long name repeated");
}

TEST_F(Amf3, MutatedBytesNeverCrash) {
    auto deck = std::make_shared<Deck>();
    deck->set("tags", Value(Array::make({Value("a"), Value("b")})));
    const auto root = Map::make({{"deck", Value(deck)},
                                 {"ticket", Value(std::make_shared<Ticket>())},
                                 {"when", Value(Date::make(1e12))},
                                 {"xml", Value(XmlDocument::parse("<r><s/></r>"))},
                                 {"n", Value(123456)}});
    root->set("me", Value(root));
    const Bytes valid = encodeAmf3(Value(root));
    // A fixed seed makes each run try the same mutations, so a reported round can be repeated. The
    // shift drops the lowest bits, which repeat after very few steps in a generator of this kind.
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    int decoded = 0;
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = valid;
        const int edits = 1 + static_cast<int>(next() % 4);
        // The right side of an assignment is evaluated first since C++17, so the new byte is drawn
        // before its position and the sequence is well defined.
        for (int e = 0; e < edits; ++e) bytes[next() % bytes.size()] = static_cast<uint8_t>(next());
        try {
            const Value value = decodeAmf3(bytes);
            ++decoded;
            // What a damaged input decodes to is a whole value: it encodes and reads back again.
            EXPECT_NO_THROW(coretest::breakCycles(decodeAmf3(encodeAmf3(value)))) << "round " << round;
            // Must follow the second encoding, because it empties the value. Many mutations leave
            // the "me" cycle intact, and it would otherwise leak.
            coretest::breakCycles(value);
        } catch (const Amf3Error&) {
            ++refused;
        } catch (const std::exception& error) {
            ADD_FAILURE() << "round " << round << ": not an Amf3Error: " << error.what();
        }
    }
    // Both outcomes were met, so neither path went untried.
    EXPECT_GT(decoded, 0);
    // If each mutation were refused, or none were, half of the loop would have checked nothing.
    EXPECT_GT(refused, 0);
    coretest::breakCycles(Value(root));
}

}  // namespace
