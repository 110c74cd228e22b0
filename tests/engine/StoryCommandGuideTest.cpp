#include "engine/StoryCommandGuide.h"

#include "engine/StoryCommands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

namespace engine {
namespace {

// The guide's table of commands and the sentences an editor shows are one text: every row of
// the table says what the entry says, and every command has its row.
TEST(StoryCommandGuideTest, TheGuidesTableSaysWhatTheEntriesSay) {
    std::ifstream guide(std::string(HUABEN_SOURCE_DIR) + "/docs/authoring.md");
    ASSERT_TRUE(guide) << "docs/authoring.md";
    const std::regex row(R"(^\| `(\w+)` \| (.*) \| (.*) \|$)");
    int rows = 0;
    for (std::string line; std::getline(guide, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, row)) continue;
        ++rows;
        const StoryCommandGuide::Entry* entry = StoryCommandGuide::find(match[1].str());
        ASSERT_NE(entry, nullptr) << match[1];
        EXPECT_EQ(entry->arguments, match[2].str()) << match[1];
        EXPECT_EQ(entry->effect, match[3].str()) << match[1];
    }
    EXPECT_EQ(rows, static_cast<int>(StoryCommands::all().size()));
    for (const StoryCommands::Signature& command : StoryCommands::all())
        EXPECT_NE(StoryCommandGuide::find(command.name), nullptr) << command.name;
    EXPECT_NE(StoryCommandGuide::find("runScript"), nullptr);
    EXPECT_EQ(StoryCommandGuide::find("tlak"), nullptr);
}

}  // namespace
}  // namespace engine
