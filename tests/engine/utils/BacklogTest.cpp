/*
 * Checks a capped list of spoken lines and choices, and its way into a saved value and back.
 * Entries go in at the end and the oldest drop out at the limit. Reading takes whatever a save may
 * hold: good elements are kept, broken ones are left out and reported, and a save without the list
 * gives an empty one in silence.
 */
#include "engine/utils/Backlog.h"

#include "platform/system/SystemInfo.h"
#include "support/DiagnosticCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Backlog;
using platform::Array;
using platform::Map;
using platform::Value;

TEST(BacklogTest, KeepsOnlyTheNewestEntries) {
    Backlog backlog;
    // With the choice 10001 entries go in, and the line at index i has the text i. The oldest one
    // kept is therefore 10001 − LIMIT; a limit of 100 would give "9901".
    for (int i = 0; i < 10000; ++i) backlog.addLine("", std::to_string(i));
    backlog.addChoice("去海边");
    ASSERT_EQ(backlog.size(), Backlog::LIMIT);
    EXPECT_EQ(backlog.entries().front().text, std::to_string(10000 - Backlog::LIMIT + 1));
    EXPECT_EQ(backlog.entries().back(), (Backlog::Entry{.choice = true, .name = "", .text = "去海边"}));
}

TEST(BacklogTest, ReadsBackWhatItWrites) {
    Backlog backlog;
    backlog.addLine("林夏", "你好。");
    backlog.addChoice("回家");
    backlog.addLine("", "海风吹过。");
    const Backlog again = Backlog::fromValue(Value(backlog.toValue()));
    EXPECT_EQ(again.entries(), backlog.entries());
}

struct SavedCase {
    const char* name;
    Value saved;
    size_t kept;
    bool reported;
};

class SavedBacklogTest : public testing::TestWithParam<SavedCase> {
protected:
    // The debug switch is shared by the whole process, so its old setting is kept here and put
    // back in TearDown.
    void SetUp() override {
        wasDebug = platform::SystemInfo::isDebugRuntime();
        platform::SystemInfo::setDebugRuntime(true);
    }
    void TearDown() override { platform::SystemInfo::setDebugRuntime(wasDebug); }
    std::vector<std::string> lines;
    // Must stay below lines: it is built on that vector and has to be destroyed before it.
    testsupport::DiagnosticCapture capture{lines};
    bool wasDebug = false;
};

TEST_P(SavedBacklogTest, ReadsWhatIsAListOfLinesAndChoicesAndReportsTheRest) {
    const Backlog backlog = Backlog::fromValue(GetParam().saved);
    EXPECT_EQ(backlog.size(), GetParam().kept);
    EXPECT_EQ(!lines.empty(), GetParam().reported);
}

const Value LINE = Value(Map::make({{"name", Value("林夏")}, {"text", Value("你好。")}}));

// A map is refused even when its key looks like an index. In SomeBroken one of four elements
// survives: a number, a name without text and a choice that also has a text are each dropped,
// without losing the good line beside them.
INSTANTIATE_TEST_SUITE_P(
    Saved, SavedBacklogTest,
    testing::Values(SavedCase{"OlderSaveWithout", Value(), 0, false}, SavedCase{"Null", Value::null(), 0, false},
                    SavedCase{"Text", Value("lines"), 0, true},
                    SavedCase{"Record", Value(Map::make({{"0", LINE}})), 0, true},
                    SavedCase{"Lines", Value(Array::make({LINE, Value(Map::make({{"choice", Value("回家")}}))})), 2,
                              false},
                    SavedCase{"SomeBroken",
                              Value(Array::make({LINE, Value(3), Value(Map::make({{"name", Value("x")}})),
                                                 Value(Map::make({{"choice", Value("a")}, {"text", Value("b")}}))})),
                              1, true}),
    [](const testing::TestParamInfo<SavedCase>& info) { return std::string(info.param.name); });

}  // namespace
