// Releasing a value graph that its owner drops: parts that only the graph holds are emptied, so
// their cycles free; parts held from outside stay whole.
#include "platform/core/CycleCollector.h"

#include "platform/core/Object.h"

#include <gtest/gtest.h>

#include <memory>

namespace platform {
namespace {

class Dynamic : public Object {
public:
    const ClassInfo& classInfo() const override { return info(); }
    static const ClassInfo& info() {
        static const ClassInfo table("test::Dynamic", &Object::staticClassInfo());
        return table;
    }
};

TEST(CycleCollector, FreesCyclesOnlyTheGraphHolds) {
    std::weak_ptr<Array> selfArray;
    std::weak_ptr<Map> selfMap;
    std::weak_ptr<Map> ring;
    std::weak_ptr<Object> object;
    {
        MapPtr root = Map::make();
        ArrayPtr a = Array::make();
        a->push(Value(a));
        a->members.set("again", Value(a));
        MapPtr m = Map::make();
        m->set("self", Value(m));
        // root -> x -> y -> x, and an object whose run-time member refers back to the root.
        MapPtr x = Map::make();
        MapPtr y = Map::make({{"back", Value(x)}});
        x->set("next", Value(y));
        auto o = std::make_shared<Dynamic>();
        o->dynamicMembers().set("owner", Value(root));
        root->set("a", Value(a));
        root->set("m", Value(m));
        root->set("x", Value(x));
        root->set("o", Value(o));
        selfArray = a;
        selfMap = m;
        ring = y;
        object = o;
        a.reset(), m.reset(), x.reset(), y.reset(), o.reset();

        Value dropped(std::move(root));
        EXPECT_EQ(CycleCollector::release(dropped), 6u);
    }
    EXPECT_TRUE(selfArray.expired());
    EXPECT_TRUE(selfMap.expired());
    EXPECT_TRUE(ring.expired());
    EXPECT_TRUE(object.expired());
}

TEST(CycleCollector, KeepsWhatIsHeldFromOutside) {
    MapPtr kept = Map::make();
    ArrayPtr inner = Array::make({Value(1), Value(2)});
    kept->set("inner", Value(inner));
    kept->set("self", Value(kept));
    inner.reset();
    MapPtr loose = Map::make();
    loose->set("self", Value(loose));
    std::weak_ptr<Map> looseWatch = loose;

    Value root(Map::make({{"kept", Value(kept)}, {"loose", Value(loose)}}));
    loose.reset();
    EXPECT_EQ(CycleCollector::release(root), 2u);  // the root and the loose cycle
    root = Value();
    EXPECT_TRUE(looseWatch.expired());
    // The held map, and all it reaches, is untouched.
    ASSERT_TRUE(kept->get("inner").isArray());
    EXPECT_EQ(kept->get("inner").asArray()->length(), 2u);
    EXPECT_EQ(kept->get("self").asMap(), kept);
    kept->remove("self");
}

TEST(CycleCollector, ManyRootsOfOneGraph) {
    // Two roots that hold each other: neither counts as held from outside.
    MapPtr a = Map::make();
    MapPtr b = Map::make({{"a", Value(a)}});
    a->set("b", Value(b));
    std::weak_ptr<Map> watch = a;
    {
        const Value roots[] = {Value(std::move(a)), Value(std::move(b))};
        EXPECT_EQ(CycleCollector::release(std::span<const Value>(roots)), 2u);
    }
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(CycleCollector::release(Value("text")), 0u);
}

}  // namespace
}  // namespace platform
