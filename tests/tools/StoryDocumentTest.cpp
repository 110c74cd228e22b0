// Checks the shipped story against the rules that the story runner and the play screen rely on,
// and against the files that are really in assets/: a broken jump, a misspelt option in a
// `case`, or a picture that is not there only shows up deep in a playthrough otherwise.

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// tests/fixtures sits beside assets/ in the source tree (the folder itself need not exist).
const std::filesystem::path ASSETS = std::filesystem::path(HUABEN_TEST_FIXTURES).parent_path().parent_path() / "assets";

struct Motion {
    std::string key;
    std::string text;
};

class StoryDocumentTest : public testing::Test {
protected:
    void SetUp() override {
        const pugi::xml_parse_result result = _document.load_file((ASSETS / "Main.xml").c_str());
        ASSERT_TRUE(result) << "Main.xml: " << result.description() << " at offset " << result.offset;
        for (pugi::xml_node node : _document.child("data").children("motion"))
            _motions.push_back({node.attribute("key").value(), node.child_value()});
    }

    // Every match of the first group of pattern over all motions, with the motion's index.
    std::vector<std::pair<std::size_t, std::string>> find(const std::string& pattern) const {
        std::vector<std::pair<std::size_t, std::string>> out;
        const std::regex expression(pattern);
        for (std::size_t i = 0; i < _motions.size(); ++i) {
            for (std::sregex_iterator it(_motions[i].text.begin(), _motions[i].text.end(), expression), end; it != end;
                 ++it)
                out.emplace_back(i, (*it)[1].str());
        }
        return out;
    }

    pugi::xml_document _document;
    std::vector<Motion> _motions;
};

// The texts of a list literal: ["a", "b"] → a, b.
std::vector<std::string> stringsIn(const std::string& list) {
    std::vector<std::string> out;
    const std::regex quoted("\"([^\"]*)\"");
    for (std::sregex_iterator it(list.begin(), list.end(), quoted), end; it != end; ++it) out.push_back((*it)[1].str());
    return out;
}

}  // namespace

TEST_F(StoryDocumentTest, UsesEveryCommand) {
    EXPECT_GE(_motions.size(), 40u);
    const char* commands[] = {"talk",          "hideTalk",   "changeBg",    "showChar",  "hideChar",
                              "showPic",       "hidePic",    "showOptions", "fadeIn",    "fadeOut",
                              "fadeOutIn",     "startShake", "playMusic",   "playSound", "stopMusic",
                              "stopAllSounds", "getValue",   "setValue",    "gameOver"};
    for (const char* command : commands)
        EXPECT_FALSE(find(std::string("\\b(") + command + ")\\(").empty()) << command << " is never called";
    EXPECT_FALSE(find("\\b(startShake)\\(\\)").empty()) << "no shake with the default values";
    EXPECT_FALSE(find("\\b(startShake)\\([^)]+\\)").empty()) << "no shake with values of its own";
    EXPECT_NE(_motions.back().text.find("gameOver()"), std::string::npos) << "the story must end on the home screen";
}

TEST_F(StoryDocumentTest, JumpsReachKeyedMotions) {
    std::map<std::string, std::size_t> keys;
    for (std::size_t i = 0; i < _motions.size(); ++i) {
        if (_motions[i].key.empty()) continue;
        // The runner lets a later motion take a key over; in our own story that is always a slip.
        EXPECT_TRUE(keys.emplace(_motions[i].key, i).second) << "key \"" << _motions[i].key << "\" used twice";
    }
    const auto jumps = find("runScript\\(\"([^\"]*)\"\\)");
    EXPECT_FALSE(jumps.empty());
    for (const auto& [from, key] : jumps) {
        const auto target = keys.find(key);
        ASSERT_NE(target, keys.end()) << "motion " << from << " jumps to the unknown key \"" << key << "\"";
        // The runner refuses to jump to the first motion.
        EXPECT_NE(target->second, 0u) << "motion " << from << " jumps to motion 0";
    }
}

TEST_F(StoryDocumentTest, ChoicesAreAnsweredByTheirOptionTexts) {
    const std::regex options("showOptions\\((\\[[^\\]]*\\])");
    const std::regex label("case\\s+\"([^\"]*)\"\\s*:");
    int choices = 0;
    for (std::size_t i = 0; i < _motions.size(); ++i) {
        std::smatch match;
        if (!std::regex_search(_motions[i].text, match, options)) continue;
        ++choices;
        const std::vector<std::string> offered = stringsIn(match[1].str());
        ASSERT_GE(offered.size(), 2u) << "motion " << i;
        ASSERT_LE(offered.size(), 8u) << "motion " << i << ": the panel shows at most eight";
        ASSERT_LT(i + 1, _motions.size());
        const std::string& answer = _motions[i + 1].text;
        ASSERT_NE(answer.find("switch (lastSelect)"), std::string::npos) << "motion " << i + 1;
        std::set<std::string> labels;
        for (std::sregex_iterator it(answer.begin(), answer.end(), label), end; it != end; ++it)
            labels.insert((*it)[1].str());
        EXPECT_EQ(labels, std::set<std::string>(offered.begin(), offered.end())) << "motion " << i + 1;
        EXPECT_TRUE(std::regex_search(answer, std::regex("default:\\s*talk\\([^;]*\\+\\s*lastSelect")))
            << "motion " << i + 1 << " has no default branch that shows lastSelect";
    }
    EXPECT_GE(choices, 3);
}

TEST_F(StoryDocumentTest, NamesOnlyAssetsThatExist) {
    const auto paths = find("\"(assets/[^\"]*)\"");
    EXPECT_FALSE(paths.empty());
    for (const auto& [motion, path] : paths)
        EXPECT_TRUE(std::filesystem::is_regular_file(ASSETS.parent_path() / path))
            << "motion " << motion << ": " << path;
}

TEST_F(StoryDocumentTest, ReadsBackTheValuesItStores) {
    std::set<std::string> stored;
    for (const auto& [motion, key] : find("setValue\\(\"([^\"]*)\"")) stored.insert(key);
    const auto read = find("getValue\\(\"([^\"]*)\"");
    EXPECT_FALSE(read.empty());
    for (const auto& [motion, key] : read)
        EXPECT_TRUE(stored.count(key)) << "motion " << motion << " reads \"" << key << "\", which is never set";
}
