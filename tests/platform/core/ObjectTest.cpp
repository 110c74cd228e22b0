/*
 * Checks reflected member access: get, set, has and call look a name up in the ClassInfo table of
 * the object's class and its bases, and a dynamic class also takes run-time members. Card is
 * sealed and Deck, derived from it, is dynamic, so an unknown name is refused on the one and
 * stored on the other. The last two tests work on the tables and on the registry that finds them
 * by name or alias. The registry is one shared instance, so what a test adds to it is still there
 * for later tests.
 */
#include "platform/core/Object.h"

#include "TestClasses.h"

#include <gtest/gtest.h>

using namespace platform;
using coretest::Card;
using coretest::Deck;

namespace {

TEST(ObjectReflection, ReadsAndWritesThroughTheClassTable) {
    auto card = std::make_shared<Card>();
    card->set("title", Value("ace"));
    card->set("count", Value(2.0));
    EXPECT_EQ(card->title, "ace");
    EXPECT_EQ(card->get("count").asInt(), 2);
    EXPECT_EQ(card->get("id").asInt(), 7);
    EXPECT_TRUE(card->get("note").isUndefined());
    EXPECT_TRUE(card->has("title"));
    EXPECT_TRUE(card->has("bump"));
    EXPECT_FALSE(card->has("note"));

    // The title row is refused by Card's own setter, which throws for a value that is not a text;
    // in the other rows no setter of Card runs.
    const struct {
        const char* name;
        Value value;
    } refused[] = {
        {"id", Value(1)},          // read-only
        {"title", Value(3)},       // the setter refuses the kind
        {"note", Value("x")},      // not reflected, and the class is not dynamic
        {"describe", Value("x")},  // a method
    };
    for (const auto& r : refused) EXPECT_THROW(card->set(r.name, r.value), std::runtime_error) << r.name;
    // A refused write leaves nothing behind: the old title stays and no run-time member was made.
    EXPECT_EQ(card->title, "ace");
    EXPECT_TRUE(card->dynamicMembers().empty());
}

TEST(ObjectReflection, CallsMethodsWithTheirArgumentCounts) {
    auto card = std::make_shared<Card>();
    card->title = "ace";
    // Card declares describe with 0 to 1 arguments and bump with exactly 1. The bodies rely on
    // that check, since bump reads a[0] without looking at the size.
    EXPECT_EQ(card->call("describe", {}).asString(), "ace");
    EXPECT_EQ(card->call("describe", {Value("the ")}).asString(), "the ace");
    EXPECT_EQ(card->call("bump", {Value(3)}).asInt(), 3);
    EXPECT_THROW(card->call("bump", {}), std::runtime_error);
    EXPECT_THROW(card->call("describe", {Value(1), Value(2)}), std::runtime_error);
    EXPECT_THROW(card->call("missing", {}), std::runtime_error);

    // A method read as a value calls back into the object, and refuses once it is gone.
    const Value bump = card->get("bump");
    ASSERT_TRUE(bump.isFunction());
    // The count is already 3 from the call above, so adding 4 gives 7.
    EXPECT_EQ(bump.asFunction()->call({Value(4)}).asInt(), 7);
    card.reset();
    EXPECT_THROW(bump.asFunction()->call({Value(1)}), std::runtime_error);
}

TEST(ObjectReflection, DynamicClassesKeepRunTimeMembers) {
    auto deck = std::make_shared<Deck>();
    // Card's title setter would throw for a number; Deck's redefinition wins and stores the text
    // "5". Its getter adds the "deck:" prefix, so field and property differ.
    deck->set("title", Value(5));  // Deck's own setter, which converts
    EXPECT_EQ(deck->title, "5");
    EXPECT_EQ(deck->get("title").asString(), "deck:5");
    EXPECT_EQ(deck->get("id").asInt(), 7);  // inherited
    deck->set("colour", Value("red"));
    EXPECT_EQ(deck->get("colour").asString(), "red");
    EXPECT_TRUE(deck->has("colour"));
    // Only run-time members are listed here, not the reflected title, count, id and size.
    EXPECT_EQ(Value(deck).keys(), std::vector<std::string>{"colour"});

    // A function stored as a run-time member can be called like a method and gets the object as
    // self: "deck:5" and "!" give "deck:5!". Calling a member that is not a function throws.
    deck->set("shout", Value(Function::make("shout", [](const Value& self, const ValueList& args) {
                  return Value(self.get("title").toString() + args.at(0).toString());
              })));
    EXPECT_EQ(deck->call("shout", {Value("!")}).asString(), "deck:5!");
    EXPECT_THROW(deck->call("colour", {}), std::runtime_error);
}

TEST(ClassInfoTable, WalksBasesNearestFirst) {
    const ClassInfo& deck = Deck::staticClassInfo();
    EXPECT_EQ(deck.qualifiedName(), "test.cards::Deck");
    EXPECT_EQ(deck.className(), "Deck");
    EXPECT_EQ(Object::staticClassInfo().className(), "Object");
    // The dynamic flag is not inherited: Object has it, yet Card, derived from Object, refuses
    // unknown names.
    EXPECT_TRUE(Object::staticClassInfo().isDynamic());
    EXPECT_TRUE(deck.isSubclassOf(Card::staticClassInfo()));
    EXPECT_TRUE(deck.isSubclassOf(deck));
    EXPECT_TRUE(deck.isSubclassOf(Object::staticClassInfo()));
    EXPECT_FALSE(Card::staticClassInfo().isSubclassOf(deck));

    // The list starts with the base: title, count and id keep Card's order, Deck's title takes the
    // place of Card's, and size, new in Deck, comes last.
    std::vector<std::string> names;
    for (const PropertyInfo* p : deck.allProperties()) names.push_back(p->name);
    EXPECT_EQ(names, (std::vector<std::string>{"title", "count", "id", "size"}));
    EXPECT_EQ(deck.property("title"), deck.allProperties()[0]);  // the derived definition
    EXPECT_NE(deck.property("title"), Card::staticClassInfo().property("title"));
    EXPECT_EQ(deck.allMethods().size(), 2u);
    EXPECT_EQ(deck.method("bump"), Card::staticClassInfo().method("bump"));

    // Redefining a name is for derived classes; the same name twice within one table is an error.
    ClassInfo local("Local", nullptr);
    local.addProperty({"x", [](const Object&) { return Value(1); }, {}});
    EXPECT_THROW(local.addProperty({"x", [](const Object&) { return Value(2); }, {}}), std::logic_error);
}

TEST(ClassRegistryTable, FindsClassesByNameAndAlias) {
    ClassRegistry& registry = ClassRegistry::instance();
    // Card registers itself inside its first staticClassInfo call, so this must come before the
    // lookups by name.
    const ClassInfo& card = Card::staticClassInfo();
    EXPECT_EQ(registry.byName("test.cards::Card"), &card);
    EXPECT_EQ(registry.byName("Object"), &Object::staticClassInfo());
    registry.add(card);  // a second registration changes nothing
    EXPECT_EQ(registry.byName("test.cards::Card"), &card);
    EXPECT_EQ(registry.byName("test.cards::Nothing"), nullptr);

    // Same name, different table: the registry tells them apart by address. The tables are static
    // because lookups hand back their addresses, and the registry outlives this test.
    static ClassInfo impostor("test.cards::Card", nullptr);
    EXPECT_THROW(registry.add(impostor), std::logic_error);

    static ClassInfo aliased("test.registry::Aliased", nullptr);
    static ClassInfo other("test.registry::Other", nullptr);
    // Registering an alias also makes the class findable by its name, without a separate add.
    registry.registerAlias("registry.first", aliased);
    EXPECT_EQ(registry.byName("test.registry::Aliased"), &aliased);
    EXPECT_EQ(registry.byAlias("registry.first"), &aliased);
    EXPECT_EQ(*registry.aliasOf(aliased), "registry.first");
    registry.registerAlias("registry.first", other);  // the alias moves to the other class
    EXPECT_EQ(registry.byAlias("registry.first"), &other);
    EXPECT_EQ(registry.aliasOf(aliased), nullptr);
    EXPECT_THROW(registry.registerAlias("", other), std::logic_error);
}

}  // namespace
