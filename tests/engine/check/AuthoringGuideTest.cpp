// The authoring guide against the program: every story example checks clean against the shipped
// story's files, so what an author copies from the guide plays, and its table of commands gives
// each command the arguments and defaults the command table holds.
#include "engine/StoryCommands.h"
#include "engine/check/StoryCheck.h"
#include "engine/check/StoryReading.h"
#include "platform/script/ScriptEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The text of every fenced block marked "xml".
std::vector<std::string> xmlExamples(const std::string& markdown) {
    std::vector<std::string> examples;
    std::istringstream lines(markdown);
    std::string line;
    std::string block;
    bool inside = false;
    while (std::getline(lines, line)) {
        // Only a line that is exactly the marker opens an example, so an indented one is passed
        // over. Blocks in other languages are skipped, their closing fence included, because
        // nothing is open then.
        if (!inside && line == "```xml") {
            inside = true;
            block.clear();
        } else if (inside && line == "```") {
            inside = false;
            examples.push_back(block);
        } else if (inside) {
            // getline drops the line end. Putting it back keeps the line numbers of findings in
            // step with the example.
            block += line + "\n";
        }
    }
    EXPECT_FALSE(inside) << "an example is not closed";
    return examples;
}

std::string guide() {
    std::ifstream in(fs::path(HUABEN_SOURCE_DIR) / "docs" / "authoring.md");
    EXPECT_TRUE(in) << "docs/authoring.md is missing";
    std::ostringstream markdown;
    markdown << in.rdbuf();
    return markdown.str();
}

// The rows of the guide's command table: each command's name and its arguments as written, split
// at the commas between them ("name (\"\")", "line (\"\")", ...); none for "—".
std::map<std::string, std::vector<std::string>> commandRows(const std::string& markdown) {
    std::map<std::string, std::vector<std::string>> rows;
    std::istringstream lines(markdown);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("| `", 0) != 0) continue;
        const size_t nameEnd = line.find('`', 3);
        const size_t cellStart = line.find('|', nameEnd) + 1;
        const size_t cellEnd = line.find('|', cellStart);
        if (nameEnd == std::string::npos || cellEnd == std::string::npos) continue;
        std::vector<std::string>& arguments = rows[line.substr(3, nameEnd - 3)];
        std::string cell = line.substr(cellStart, cellEnd - cellStart);
        cell = cell.substr(cell.find_first_not_of(' '));
        cell = cell.substr(0, cell.find_last_not_of(' ') + 1);
        if (cell == "—") continue;
        int depth = 0;
        std::string argument;
        for (const char c : cell) {
            if (c == ',' && depth == 0) {
                arguments.push_back(argument);
                argument.clear();
                continue;
            }
            if (c == '(') ++depth;
            if (c == ')') --depth;
            if (!(argument.empty() && c == ' ')) argument += c;
        }
        arguments.push_back(argument);
    }
    return rows;
}

// The default as the guide writes it after an argument: the text in quotes, numbers and flags as
// a story writes them.
std::string written(const platform::Value& value) {
    return value.isString() ? "\"" + value.asString() + "\"" : value.toString();
}

TEST(AuthoringGuide, TheCommandTableGivesEachCommandItsArgumentsAndDefaults) {
    const std::map<std::string, std::vector<std::string>> rows = commandRows(guide());
    std::vector<std::string> documented;
    for (const auto& [name, arguments] : rows) {
        if (engine::StoryCommands::find(name)) documented.push_back(name);
    }
    EXPECT_EQ(documented.size(), engine::StoryCommands::all().size()) << "a command is missing from the guide";

    for (const engine::StoryCommands::Signature& command : engine::StoryCommands::all()) {
        SCOPED_TRACE(command.name);
        const auto row = rows.find(command.name);
        ASSERT_NE(row, rows.end()) << "the guide's table has no row for it";
        const std::vector<std::string>& arguments = row->second;
        ASSERT_EQ(arguments.size(), command.params.size());
        for (size_t i = 0; i < arguments.size(); ++i) {
            const platform::CommandParameter& param = command.params[i];
            const size_t open = arguments[i].rfind(" (");
            if (!param.hasDefault) {
                EXPECT_EQ(open, std::string::npos) << arguments[i] << " must be given, so it has no default";
            } else if (!param.defaultValue.isUndefined()) {
                ASSERT_NE(open, std::string::npos) << arguments[i] << " gives no default";
                EXPECT_EQ(arguments[i].substr(open + 2, arguments[i].size() - open - 3), written(param.defaultValue))
                    << arguments[i];
            }
        }
    }
}

// What an editor shows on hover is the table's own text: each row of the guide says what the
// command's entry says, word for word.
TEST(AuthoringGuide, TheCommandTableSaysWhatTheEditorShows) {
    const std::regex row(R"(^\| `(\w+)` \| (.*) \| (.*) \|$)");
    std::istringstream lines(guide());
    int rows = 0;
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, row)) continue;
        const engine::StoryCommands::Signature* command = engine::StoryCommands::find(match[1].str());
        if (!command) continue;
        ++rows;
        EXPECT_EQ(command->guide.arguments, match[2].str()) << command->name;
        EXPECT_EQ(command->guide.effect, match[3].str()) << command->name;
    }
    EXPECT_EQ(rows, static_cast<int>(engine::StoryCommands::all().size()));
}

TEST(AuthoringGuide, EveryStoryExampleChecksClean) {
    const fs::path source(HUABEN_SOURCE_DIR);
    const std::vector<std::string> examples = xmlExamples(guide());
    ASSERT_GE(examples.size(), 5u);

    for (size_t i = 0; i < examples.size(); ++i) {
        SCOPED_TRACE("example " + std::to_string(i + 1) + ":\n" + examples[i]);
        platform::ScriptEngine evaluator;
        const engine::StoryReading reading = engine::StoryReading::read("assets/Main.xml", examples[i], evaluator);
        ASSERT_FALSE(reading.motions().empty()) << "an example is a whole story document";
        const std::vector<engine::StoryFinding> findings =
            engine::StoryCheck::check(reading, (source / "assets").string(), "assets");
        for (const engine::StoryFinding& finding : findings) ADD_FAILURE() << finding.format();
    }
}

}  // namespace
