// ObjectCore: the deep copy through serialisation (shared parts, cycles, classes kept or lost),
// member copying and merging, the content comparison and the class-name queries.
#include "util/ObjectCore.h"

#include "platform/core/Object.h"
#include "platform/core/Value.h"
#include "platform/display/RectObject.h"
#include "platform/system/SystemInfo.h"
#include "platform/text/TextFormat.h"
#include "support/DiagnosticCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace object_core_test {

using platform::Array;
using platform::ClassInfo;
using platform::Map;
using platform::Value;
using util::ObjectCore;

// A dynamic class: a read-write text, a read-write number that refuses other kinds, and a
// read-only id that a copy must not take over.
class Badge : public platform::Object {
public:
    // The initialiser of a function-local static runs once, on the first call, so the class
    // description is built and registered then and later calls return the same object. Nothing
    // registers Badge before some code asks for its class information.
    static const ClassInfo& staticClassInfo() {
        static const ClassInfo& info = []() -> const ClassInfo& {
            static ClassInfo c("test.objectcore::Badge", &platform::Object::staticClassInfo(), true);
            c.property<Badge>(
                 "label", [](const Badge& b) { return Value(b.label); },
                 [](Badge& b, const Value& v) { b.label = v.toString(); })
                .property<Badge>(
                    "level", [](const Badge& b) { return Value(b.level); },
                    [](Badge& b, const Value& v) {
                        // A refusal is reported by throwing. The setData test feeds this setter
                        // the text "high" and expects both that the level stays 0 and that the
                        // exception does not reach the caller.
                        if (!v.isNumber()) throw std::runtime_error("level must be a number");
                        b.level = v.toNumber();
                    })
                .property<Badge>("id", [](const Badge& b) { return Value(b.id); })
                .constructible<Badge>();
            // Registration comes last, when the properties and the constructor are already part of
            // the description. Unlisted leaves this step out, and its clone is null.
            platform::ClassRegistry::instance().add(c);
            return c;
        }();
        return info;
    }
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

    std::string label = "none";
    double level = 0;
    // The property for this field has a getter and no setter, so tests set the field directly, and
    // a copy or a merge must leave it at 0.
    int32_t id = 0;
};

class GoldBadge : public Badge {
public:
    static const ClassInfo& staticClassInfo() {
        static const ClassInfo& info = []() -> const ClassInfo& {
            // Naming the parent calls Badge::staticClassInfo(), so Badge is described and
            // registered before GoldBadge is.
            static ClassInfo c("test.objectcore::GoldBadge", &Badge::staticClassInfo(), true);
            c.constructible<GoldBadge>();
            platform::ClassRegistry::instance().add(c);
            return c;
        }();
        return info;
    }
    const ClassInfo& classInfo() const override { return staticClassInfo(); }
};

// Never the source of a clone in this program, so a copy nested in another source loses it.
class Sticker : public platform::Object {
public:
    static const ClassInfo& staticClassInfo() {
        static const ClassInfo& info = []() -> const ClassInfo& {
            static ClassInfo c("test.objectcore::Sticker", &platform::Object::staticClassInfo());
            // "shape" can be read and written, while "serial" has only a getter with a constant
            // result. The pair shows which members survive when a Sticker is copied into a plain
            // map.
            c.property<Sticker>(
                 "shape", [](const Sticker& s) { return Value(s.shape); },
                 [](Sticker& s, const Value& v) { s.shape = v.toString(); })
                .property<Sticker>("serial", [](const Sticker&) { return Value(99); })
                .constructible<Sticker>();
            platform::ClassRegistry::instance().add(c);
            return c;
        }();
        return info;
    }
    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::string shape = "star";
};

// A class the registry does not know.
class Unlisted : public platform::Object {
public:
    static const ClassInfo& staticClassInfo() {
        // The description is complete enough to name the class, but it is never added to the
        // registry and has no constructor entry.
        static const ClassInfo info("test.objectcore::Unlisted", &platform::Object::staticClassInfo());
        return info;
    }
    const ClassInfo& classInfo() const override { return staticClassInfo(); }
};

// Breaks the cycles a test builds, so that the reference counts can free them.
void breakCycles(const Value& v) {
    // Only the outermost container is emptied, which is enough when every cycle runs through it.
    // In the cycle test, clearing `outer` drops both `self` and `inner`, and with `inner` goes its
    // reference back. The caller's value keeps the container alive meanwhile.
    if (v.isMap()) v.asMap()->clear();
    if (v.isArray()) v.asArray()->elements.clear();
}

TEST(ObjectCoreClone, NullishAndUnknownClassesGiveNull) {
    // Undefined comes back as null, not as undefined, and an object whose class is unregistered
    // gives null instead of throwing.
    EXPECT_TRUE(ObjectCore::clone(Value::undefined()).isNull());
    EXPECT_TRUE(ObjectCore::clone(Value::null()).isNull());
    EXPECT_TRUE(ObjectCore::clone(Value(std::make_shared<Unlisted>())).isNull());
}

TEST(ObjectCoreClone, SimpleValuesAndKinds) {
    EXPECT_EQ(ObjectCore::clone(Value(7)).asInt(), 7);
    EXPECT_EQ(ObjectCore::clone(Value(2.5)).asNumber(), 2.5);
    EXPECT_EQ(ObjectCore::clone(Value("文字")).asString(), "文字");
    EXPECT_EQ(ObjectCore::clone(Value(false)).asBool(), false);

    auto date = platform::Date::make(1767323045000.0);
    Value dateCopy = ObjectCore::clone(Value(date));
    ASSERT_TRUE(dateCopy.isDate());
    // This compares identity and the next line compares content: a clone must be a new date object
    // holding the same time. The XML checks below follow the same pattern, with the markup text as
    // the content.
    EXPECT_NE(dateCopy.asDate(), date);
    EXPECT_EQ(dateCopy.asDate()->time, date->time);

    auto xml = platform::XmlDocument::make("<data><motion key=\"a\">x</motion></data>");
    Value xmlCopy = ObjectCore::clone(Value(xml));
    ASSERT_TRUE(xmlCopy.isXml());
    EXPECT_NE(xmlCopy.asXml(), xml);
    EXPECT_EQ(xmlCopy.asXml()->markup, xml->markup);
}

TEST(ObjectCoreClone, SharedArrayStaysShared) {
    auto list = Array::make({Value(1), Value("two")});
    // A named member is kept in `members`, apart from the indexed elements, so the copy has to
    // carry both. Below, get("1") reaches the second element and get("named") reaches this one.
    list->members.set("named", Value(true));
    auto record = Map::make({{"a", Value(list)}, {"b", Value(list)}});
    Value copy = ObjectCore::clone(Value(record));
    ASSERT_TRUE(copy.isMap());
    EXPECT_NE(copy.asMap(), record);
    const Value a = copy.get("a");
    ASSERT_TRUE(a.isArray());
    // Both keys held one array in the source, so they must hold one array in the copy, and the
    // next check makes sure that it is a new one. Copying each reference separately would give two
    // arrays and fail here.
    EXPECT_EQ(a.asArray(), copy.get("b").asArray());
    EXPECT_NE(a.asArray(), list);
    EXPECT_EQ(a.get("1").asString(), "two");
    EXPECT_EQ(a.get("named").asBool(), true);
    // Two distinct arrays count as equal here because their members, 1, "two" and true, are simple
    // values. An array nested inside them would be compared by identity, as the IsContentEqual
    // cases show.
    EXPECT_TRUE(ObjectCore::isContentEqual(copy.get("a"), Value(list)));
}

TEST(ObjectCoreClone, CycleBecomesTheSameCycle) {
    auto outer = Map::make();
    auto inner = Array::make();
    // Two loops are built: outer to inner and back, and outer directly to itself. A copy that did
    // not remember the containers it had already visited would never finish.
    inner->push(Value(outer));
    outer->set("inner", Value(inner));
    outer->set("self", Value(outer));
    Value copy = ObjectCore::clone(Value(outer));
    ASSERT_TRUE(copy.isMap());
    EXPECT_EQ(copy.get("self").asMap(), copy.asMap());
    EXPECT_EQ(copy.get("inner").get("0").asMap(), copy.asMap());
    EXPECT_NE(copy.asMap(), outer);
    // The copy has cycles of its own, so both graphs need breaking, and only after the last check,
    // since this empties them.
    breakCycles(copy);
    breakCycles(Value(outer));
}

TEST(ObjectCoreClone, TextFormatStaysATextFormat) {
    auto format = std::make_shared<platform::TextFormat>("微软雅黑", 24, 0x333333, "center");
    // Passing the shared pointer itself instead of a Value gives back a pointer of the same type,
    // so the fields can be read without a cast.
    auto copy = ObjectCore::clone(format);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, format);
    EXPECT_TRUE(*copy == *format);
    // An optional that was never set must stay unset. A copy that turned it into false would
    // change "not specified" into a definite choice.
    EXPECT_FALSE(copy->bold.has_value());
    // Writing to the copy and reading the source shows that the two share no storage.
    copy->size = 12;
    EXPECT_EQ(format->size, 24);
}

TEST(ObjectCoreClone, SourceKeepsItsClassAndOnlyReadWriteMembersAreCopied) {
    auto badge = std::make_shared<Badge>();
    badge->label = "first";
    badge->level = 3;
    badge->id = 42;
    // This member is not declared by the class. It lives in the object's dynamic members, which
    // the clone must copy along with the declared properties.
    badge->dynamicMembers().set("extra", Value("x"));
    auto copy = ObjectCore::clone(badge);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->label, "first");
    EXPECT_EQ(copy->level, 3);
    // The source holds 42, but without a setter the value cannot be carried over, so the new Badge
    // keeps its default.
    EXPECT_EQ(copy->id, 0);
    EXPECT_EQ(copy->dynamicMembers().get("extra").asString(), "x");

    // Badge is copyable from now on, also inside another source.
    Value nested = ObjectCore::clone(Value(Map::make({{"badge", Value(badge)}})));
    // A non-null result means that the nested value is still a Badge and not a map. It relies on
    // the direct clone above having run first; compare the Sticker test, where no such clone takes
    // place.
    EXPECT_NE(nested.get("badge").asObjectOf<Badge>(), nullptr);
}

// The result depends on state kept for the whole process: a class keeps its type inside another
// source once an object of it has been cloned directly. Cloning a Sticker directly in a test that
// runs earlier would make this one fail.
TEST(ObjectCoreClone, NestedObjectOfANeverClonedClassBecomesAMap) {
    auto sticker = std::make_shared<Sticker>();
    sticker->shape = "moon";
    Value copy = ObjectCore::clone(Value(Map::make({{"s", Value(sticker)}})));
    const Value s = copy.get("s");
    ASSERT_TRUE(s.isMap());
    EXPECT_EQ(s.get("shape").asString(), "moon");
    EXPECT_FALSE(s.asMap()->has("serial"));
}

TEST(ObjectCore, SetDataCopiesWhatTheTargetHas) {
    auto rect = platform::RectObject::make();
    // The target decides which members are taken. "x" and "y" exist on the rectangle and are set,
    // while "depth" does not and is dropped without an error.
    ObjectCore::setData(Value(rect), Value(Map::make({{"x", Value(5)}, {"y", Value(6)}, {"depth", Value(1)}})));
    EXPECT_EQ(rect->x(), 5);
    EXPECT_EQ(rect->y(), 6);
    EXPECT_FALSE(Value(rect).has("depth"));

    auto badge = std::make_shared<Badge>();
    // Two of the three members cannot be written: "level" gets a text and its setter throws, and
    // "id" has no setter. Neither may prevent "label" from being set.
    ObjectCore::setData(Value(badge),
                        Value(Map::make({{"level", Value("high")}, {"id", Value(9)}, {"label", Value("kept")}})));
    EXPECT_EQ(badge->level, 0);
    EXPECT_EQ(badge->id, 0);
    EXPECT_EQ(badge->label, "kept");

    auto target = Map::make({{"a", Value(1)}});
    auto shared = Array::make();
    ObjectCore::setData(Value(target), Value(Map::make({{"a", Value(shared)}, {"b", Value(2)}})));
    // The merge is shallow: the target receives the very array the source holds, not a copy as
    // clone would make.
    EXPECT_EQ(target->get("a").asArray(), shared);
    // A plain map could store any key, yet "b" is still refused because the target did not have it
    // beforehand.
    EXPECT_FALSE(target->has("b"));
    EXPECT_NO_THROW(ObjectCore::setData(Value(target), Value::null()));
}

TEST(ObjectCore, ConcatObjects) {
    // Sources apply from left to right, and a null or undefined value removes the key. Here "x"
    // starts as 1 and is removed by the null, and "keep" starts as 0 and is removed by the
    // undefined. The empty text and false are real values and stay, and the null source in third
    // place is skipped.
    auto merged = ObjectCore::concatObjects(Value(Map::make({{"x", Value(1)}, {"keep", Value(0)}})),
                                            Value(Map::make({{"x", Value::null()}, {"e", Value("")}})), Value::null(),
                                            Value(Map::make({{"f", Value(false)}, {"keep", Value::undefined()}})));
    EXPECT_EQ(merged->keys(), (std::vector<std::string>{"e", "f"}));
    auto later = ObjectCore::concatObjects(Value(Map::make({{"x", Value(1)}})), Value(Map::make({{"x", Value(2)}})));
    EXPECT_EQ(later->get("x").asInt(), 2);
    // Without arguments the result is still a map that can be used, not a null pointer.
    EXPECT_TRUE(ObjectCore::concatObjects()->empty());
}

TEST(ObjectCore, IsContentEqual) {
    auto list = Array::make({Value(1)});
    struct Case {
        Value a, b;
        bool equal;
        const char* what;
    };
    // The comparison goes one level deep and is loose about simple values, so 1 equals "1". Nested
    // arrays must be the same object. A missing key reads as null, so it matches a stored null but
    // not 0 or false, and keys found on one side only are checked from both sides.
    const Case cases[] = {
        {Value(Map::make({{"n", Value(1)}})), Value(Map::make({{"n", Value("1")}})), true, "number and its text"},
        {Value(Map::make({{"l", Value(Array::make({Value(1)}))}})),
         Value(Map::make({{"l", Value(Array::make({Value(1)}))}})), false, "equal but different arrays"},
        {Value(Map::make({{"l", Value(list)}})), Value(Map::make({{"l", Value(list)}})), true, "the same array"},
        {Value(Map::make({{"k", Value::null()}})), Value(Map::make()), true, "null against a missing key"},
        {Value(Map::make({{"k", Value(0)}})), Value(Map::make()), false, "0 against a missing key"},
        {Value(Map::make()), Value(Map::make({{"k", Value(false)}})), false, "a key only on the right"},
        {Value::null(), Value(Map::make()), true, "null has no keys"},
        {Value::null(), Value(Map::make({{"k", Value(1)}})), false, "null against a key"},
    };
    for (const Case& c : cases) EXPECT_EQ(ObjectCore::isContentEqual(c.a, c.b), c.equal) << c.what;
}

TEST(ObjectCore, ClassNames) {
    struct Case {
        Value value;
        const char* qualified;
        const char* name;
        const char* path;
        const char* package;
    };
    // The name is what follows "::", the path puts a dot in place of "::", and the package is what
    // precedes it: "test.objectcore::Badge" gives "Badge", "test.objectcore.Badge" and
    // "test.objectcore". A name without "::" is returned whole by all three, even as the package.
    // Numbers divide by value kind, 3 being "int" and 3.5 "Number".
    const Case cases[] = {
        {Value(std::make_shared<Badge>()), "test.objectcore::Badge", "Badge", "test.objectcore.Badge",
         "test.objectcore"},
        {Value(platform::TextFormat::make()), "platform.text::TextFormat", "TextFormat", "platform.text.TextFormat",
         "platform.text"},
        {Value(Map::make()), "Object", "Object", "Object", "Object"},
        {Value(Array::make()), "Array", "Array", "Array", "Array"},
        {Value(3), "int", "int", "int", "int"},
        {Value(3.5), "Number", "Number", "Number", "Number"},
        {Value("s"), "String", "String", "String", "String"},
        {Value(true), "Boolean", "Boolean", "Boolean", "Boolean"},
        {Value(platform::Date::make(0)), "Date", "Date", "Date", "Date"},
        {Value(platform::XmlDocument::make("<a/>")), "XML", "XML", "XML", "XML"},
        {Value::null(), "null", "null", "null", "null"},
        {Value::undefined(), "void", "void", "void", "void"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ObjectCore::qualifiedClassName(c.value), c.qualified);
        EXPECT_EQ(ObjectCore::getClassName(c.value), c.name) << c.qualified;
        EXPECT_EQ(ObjectCore::getClassPath(c.value), c.path) << c.qualified;
        EXPECT_EQ(ObjectCore::getPackage(c.value), c.package) << c.qualified;
    }
}

TEST(ObjectCore, IsExtendedIsTheExactClass) {
    const Value gold(std::make_shared<GoldBadge>());
    EXPECT_TRUE(ObjectCore::isExtended(gold, GoldBadge::staticClassInfo()));
    // GoldBadge derives from Badge, yet the answer is false: the query compares the object's own
    // class and does not walk up its parents.
    EXPECT_FALSE(ObjectCore::isExtended(gold, Badge::staticClassInfo()));
    EXPECT_TRUE(ObjectCore::isExtended(Value(Map::make()), platform::Object::staticClassInfo()));
}

TEST(ObjectCore, IsSimpleAndToDictionary) {
    // Simple does not mean scalar: arrays and dates count as simple, while null, maps and XML do
    // not.
    EXPECT_TRUE(ObjectCore::isSimple(Value(1)));
    EXPECT_TRUE(ObjectCore::isSimple(Value("")));
    EXPECT_TRUE(ObjectCore::isSimple(Value(Array::make())));
    EXPECT_TRUE(ObjectCore::isSimple(Value(platform::Date::make(0))));
    EXPECT_FALSE(ObjectCore::isSimple(Value::null()));
    EXPECT_FALSE(ObjectCore::isSimple(Value(Map::make())));
    EXPECT_FALSE(ObjectCore::isSimple(Value(platform::XmlDocument::make("<a/>"))));

    auto list = Array::make({Value("a"), Value("b")});
    // The list refers to itself so that the check below can show a shallow conversion: "m" in the
    // dictionary is the original list. Indexes become text keys ahead of the named member.
    list->members.set("m", Value(list));
    auto dictionary = ObjectCore::toDictionary(Value(list));
    EXPECT_EQ(dictionary->keys(), (std::vector<std::string>{"0", "1", "m"}));
    EXPECT_EQ(dictionary->get("m").asArray(), list);
    // The list holds a reference to itself through "m", so its count would never reach zero
    // without this.
    list->members.clear();
}

TEST(ObjectCore, TracePropsInADebugRuntimeOnly) {
    std::vector<std::string> lines;
    {
        // The capture lives in an inner block, so it has ended before the collected lines are
        // compared.
        const testsupport::DiagnosticCapture capture(lines);
        const Value record(Map::make({{"a", Value(1)}, {"b", Value::null()}}));
        // The first call must print nothing. Had it printed, the expected list below would hold
        // the heading and the members twice.
        platform::SystemInfo::setDebugRuntime(false);
        ObjectCore::traceProps(record);
        platform::SystemInfo::setDebugRuntime(true);
        ObjectCore::traceProps(record);
    }
    // The type column reads String for both members, although one holds a number and the other
    // null.
    EXPECT_EQ(lines, (std::vector<std::string>{"[ObjectCore$/traceProps()] Object", "a : String  =  1",
                                               "b : String  =  null"}));
}

}  // namespace object_core_test
