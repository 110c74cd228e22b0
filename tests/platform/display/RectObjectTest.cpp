/*
 * Creates a rectangle purely through the class registry, sets and reads its properties by name,
 * and checks that the underlying typed object sees the same values.
 */
#include "platform/display/RectObject.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(RectObject, IsReachableByNameThroughReflection) {
    const ClassInfo* info = ClassRegistry::instance().byName("platform.geom::Rectangle");
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->isDynamic());
    ASSERT_TRUE(info->constructor());
    ObjectPtr made = info->constructor()();
    made->set("x", Value(3));
    made->set("width", Value(12.5));
    EXPECT_EQ(made->get("x").asNumber(), 3);
    EXPECT_EQ(made->get("width").asNumber(), 12.5);
    EXPECT_EQ(made->get("height").asNumber(), 0);
    auto rect = std::dynamic_pointer_cast<RectObject>(made);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->rect(), (Rect{3, 0, 12.5, 0}));
    // A known property rejects a value of the wrong type, and an unknown name is rejected because
    // the class is not dynamic.
    EXPECT_THROW(made->set("y", Value("ten")), std::runtime_error);
    EXPECT_THROW(made->set("depth", Value(1)), std::runtime_error);
}

}  // namespace
