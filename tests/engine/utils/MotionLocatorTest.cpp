#include "engine/utils/MotionLocator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

using Found = MotionLocator::Found;
using MotionList = ScriptManager::MotionList;

// "key:text" gives a keyed motion, anything else a motion without a key.
MotionList story(const std::vector<std::string>& lines) {
    MotionList motions;
    for (const std::string& line : lines) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            motions.push_back({"", line});
        else
            motions.push_back({line.substr(0, colon), line.substr(colon + 1)});
    }
    return motions;
}

struct Edit {
    const char* name;
    std::vector<std::string> before;
    int32_t saved;
    std::vector<std::string> after;
    int32_t expected;
    Found found;
};

// Each case marks a motion in one version of a story and looks for it in the next.
TEST(MotionLocatorTest, FindsTheMarkedMotionInAnEditedStory) {
    const std::vector<Edit> edits = {
        {"unchanged", {"a", "b", "sea:c", "d", "e"}, 3, {"a", "b", "sea:c", "d", "e"}, 3, Found::Unchanged},
        {"re-indented", {"a", "b", "talk(1,  2)"}, 2, {"a", "b", "\n  talk(1, 2)\n"}, 2, Found::Unchanged},
        {"inserted above", {"a", "b", "c", "d"}, 2, {"new1", "new2", "a", "b", "c", "d"}, 4, Found::ByText},
        {"removed above", {"a", "b", "c", "d"}, 2, {"b", "c", "d"}, 1, Found::ByText},
        {"edited elsewhere, same number", {"a", "b", "c", "d"}, 2, {"A", "b", "c", "D"}, 2, Found::Unchanged},
        {"a key added above", {"a", "b", "c"}, 2, {"a", "k:b", "c"}, 2, Found::ByText},
        {"reworded below its key", {"x", "sea:c", "d", "e"}, 2, {"new", "x", "sea:c", "d!", "e"}, 3, Found::ByKey},
        {"reworded, the key section shrank",
         {"sea:c", "d", "e", "home:f"},
         2,
         {"sea:c", "e2", "home:f", "g"},
         2,
         Found::NotFound},
        {"reworded, the key is gone", {"sea:c", "d", "e"}, 1, {"c", "d!", "e"}, 1, Found::NotFound},
        {"reworded, a motion inserted between the key and it",
         {"sea:c", "d", "e", "f"},
         2,
         {"sea:c", "new", "d", "e!", "f"},
         2,
         Found::NotFound},
        {"reworded, a motion removed between the key and it",
         {"sea:c", "d", "e", "f", "g"},
         3,
         {"sea:c", "e", "f!", "g"},
         3,
         Found::NotFound},
        {"removed altogether", {"a", "b", "c", "d"}, 2, {"a", "b", "d"}, 2, Found::NotFound},
        {"removed, the story shorter", {"a", "b", "c", "d"}, 3, {"a"}, 3, Found::NotFound},
        {"moved to the end", {"a", "b", "c"}, 0, {"b", "c", "q", "a"}, 3, Found::ByText},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        const MotionLocator::Mark mark = MotionLocator::markOf(story(edit.before), edit.saved);
        const MotionLocator::Result result = MotionLocator::locate(story(edit.after), mark, edit.saved);
        EXPECT_EQ(result.position, edit.expected);
        EXPECT_EQ(result.found, edit.found);
    }
}

TEST(MotionLocatorTest, OfSeveralMotionsWithTheTextTheNeighboursDecideThenNearness) {
    // The same line twice: saved on the second, then 15 motions inserted at the top. The first
    // copy is now nearer the old number, but only the second has the old neighbours.
    std::vector<std::string> before = {"a", "yes", "b", "c", "d", "e", "f", "g", "h", "i",   "j", "k",
                                       "l", "m",   "n", "o", "p", "q", "r", "s", "x", "yes", "z"};
    std::vector<std::string> after(15, "intro");
    after.insert(after.end(), before.begin(), before.end());
    const MotionLocator::Mark second = MotionLocator::markOf(story(before), 21);
    EXPECT_EQ(MotionLocator::locate(story(after), second, 21).position, 36);
    const MotionLocator::Mark first = MotionLocator::markOf(story(before), 1);
    EXPECT_EQ(MotionLocator::locate(story(after), first, 1).position, 16);

    // Surroundings alike: the copy nearer the old number, and of two as near the earlier one.
    const MotionList alike = story({"n", "w", "yes", "w", "n", "w", "yes", "w", "n"});
    const MotionLocator::Mark lone = MotionLocator::markOf(story({"w", "yes", "w"}), 1);
    for (const auto& [old, expected] :
         std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {5, 6}, {8, 6}, {4, 2}, {0, 2}}) {
        const MotionLocator::Result result = MotionLocator::locate(alike, lone, old);
        EXPECT_EQ(result.position, expected) << "from " << old;
        EXPECT_EQ(result.found, Found::ByText);
    }
}

TEST(MotionLocatorTest, AMarkWithoutHashOrWithUnknownKeyPartsFindsWhatItCan) {
    const MotionList motions = story({"sea:c", "d", "e"});
    MotionLocator::Mark none;
    EXPECT_EQ(MotionLocator::locate(motions, none, 7).position, 7);
    EXPECT_EQ(MotionLocator::locate(motions, none, 7).found, Found::NotFound);

    // Key and distance unknown: the text alone decides, and no key is followed.
    MotionLocator::Mark textOnly = MotionLocator::markOf(motions, 1);
    textOnly.fingerprint.distance = -1;
    textOnly.fingerprint.key = "elsewhere";
    EXPECT_EQ(MotionLocator::locate(motions, textOnly, 1).found, Found::Unchanged);
    textOnly.fingerprint.hash = MotionFingerprint::hashText("gone");
    textOnly.fingerprint.key = "sea";
    EXPECT_EQ(MotionLocator::locate(motions, textOnly, 1).found, Found::NotFound);

    // Neighbours of the wrong number are left out, not read past their end.
    MotionLocator::Mark shortNeighbours = MotionLocator::markOf(motions, 2);
    shortNeighbours.neighbours.resize(1);
    EXPECT_EQ(MotionLocator::locate(story({"z", "sea:c", "d", "e"}), shortNeighbours, 2).position, 3);
}

TEST(MotionLocatorTest, MarksTheNeighboursWithBlanksPastTheEnds) {
    const MotionList motions = story({"a", "b", "c"});
    const MotionLocator::Mark mark = MotionLocator::markOf(motions, 0);
    ASSERT_EQ(mark.neighbours.size(), static_cast<size_t>(2 * MotionLocator::NEIGHBOURS));
    EXPECT_EQ(mark.neighbours[0], "");
    EXPECT_EQ(mark.neighbours[1], "");
    EXPECT_EQ(mark.neighbours[2], MotionFingerprint::hashText("b"));
    EXPECT_EQ(mark.neighbours[3], MotionFingerprint::hashText("c"));
    EXPECT_TRUE(MotionLocator::markOf(motions, 3).fingerprint.hash.empty());
    EXPECT_TRUE(MotionLocator::markOf(motions, 3).neighbours.empty());
}

TEST(MotionLocatorTest, TenThousandIdenticalMotions) {
    const MotionList same(10000, ScriptManager::Motion{"", "talk(\"\", \"……\");"});
    const MotionLocator::Mark mark = MotionLocator::markOf(same, 5000);
    EXPECT_EQ(MotionLocator::locate(same, mark, 5000).found, Found::Unchanged);
    // From far past the end: of the copies whose neighbours all match, the one at the marked
    // distance from the top.
    const MotionLocator::Result past = MotionLocator::locate(same, mark, 2000000000);
    EXPECT_EQ(past.found, Found::ByText);
    EXPECT_EQ(past.position, 5000);
}

}  // namespace
}  // namespace engine
