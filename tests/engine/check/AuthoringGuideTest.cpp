// Every story example of the authoring guide checks clean against the shipped story's files, so
// what an author copies from the guide plays.
#include "engine/check/StoryCheck.h"
#include "engine/check/StoryReading.h"
#include "platform/script/ScriptEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

TEST(AuthoringGuide, EveryStoryExampleChecksClean) {
    const fs::path source(HUABEN_SOURCE_DIR);
    std::ifstream in(source / "docs" / "authoring.md");
    ASSERT_TRUE(in) << "docs/authoring.md is missing";
    std::ostringstream markdown;
    markdown << in.rdbuf();
    const std::vector<std::string> examples = xmlExamples(markdown.str());
    // Without a minimum, a guide in which no example was recognised would pass with an empty loop.
    ASSERT_GE(examples.size(), 5u);

    for (size_t i = 0; i < examples.size(); ++i) {
        SCOPED_TRACE("example " + std::to_string(i + 1) + ":\n" + examples[i]);
        // A new evaluator for each example, so none can lean on what an earlier one left behind.
        platform::ScriptEngine evaluator;
        const engine::StoryReading reading = engine::StoryReading::read("assets/Main.xml", examples[i], evaluator);
        ASSERT_FALSE(reading.motions().empty()) << "an example is a whole story document";
        const std::vector<engine::StoryFinding> findings =
            engine::StoryCheck::check(reading, (source / "assets").string(), "assets");
        // ADD_FAILURE does not end the test, so one run reports the findings of all the examples.
        for (const engine::StoryFinding& finding : findings) ADD_FAILURE() << finding.format();
    }
}

}  // namespace
