/*
 * Checks how a motion is fingerprinted: a hash of its text, plus the nearest key at or above it
 * and the distance to that key.
 */
#include "engine/utils/MotionFingerprint.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(MotionFingerprintTest, HashIgnoresLayoutButNotWords) {
    const std::string base = MotionFingerprint::hashText("talk(\"A\", \"hello\");");
    EXPECT_EQ(base.size(), 16u);
    EXPECT_EQ(MotionFingerprint::hashText("\n    talk(\"A\",   \"hello\");\n  "), base);
    EXPECT_EQ(MotionFingerprint::hashText("talk(\"A\",\t\"hello\");"), base);
    EXPECT_NE(MotionFingerprint::hashText("talk(\"A\", \"hallo\");"), base);
    // Runs of blanks, tabs and line breaks count as one blank and vanish at the ends, but a blank
    // and no blank still differ.
    EXPECT_NE(MotionFingerprint::hashText("talk(\"A\",\"hello\");"), base);
}

TEST(MotionFingerprintTest, NearestKeyAtOrAboveAndDistance) {
    const ScriptManager::MotionList motions = {
        {"", "a"}, {"", "b"}, {"intro", "c"}, {"", "d"}, {"", "e"}, {"end", "f"},
    };
    struct Case {
        int32_t position;
        std::string key;
        int32_t distance;
    };
    // Motion 4 lies two below "intro" at 2. With no key above, the distance counts from the top,
    // so motion 1 gives 1.
    for (const Case& c :
         {Case{0, "", 0}, Case{1, "", 1}, Case{2, "intro", 0}, Case{4, "intro", 2}, Case{5, "end", 0}}) {
        const MotionFingerprint f = MotionFingerprint::of(motions, c.position);
        EXPECT_EQ(f.key, c.key) << c.position;
        EXPECT_EQ(f.distance, c.distance) << c.position;
        EXPECT_EQ(f.hash, MotionFingerprint::hashText(motions[static_cast<size_t>(c.position)].text));
    }
    EXPECT_TRUE(MotionFingerprint::of(motions, -1).hash.empty());
    EXPECT_TRUE(MotionFingerprint::of(motions, 6).hash.empty());
}

}  // namespace
}  // namespace engine
