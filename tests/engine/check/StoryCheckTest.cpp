// The story check against a fixture story with one planted mistake per line, the shipped story,
// and stories the runner cannot read at all.
#include "engine/StoryIdentity.h"
#include "engine/check/StoryCheck.h"
#include "engine/check/StoryFinding.h"
#include "support/ToneOgg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::StoryCheck;
using engine::StoryFinding;

// The tests only read from this directory, by copying files out of it or checking it in place.
// What they write goes under HUABEN_TEST_OUTPUT.
const fs::path SHIPPED = fs::path(HUABEN_SOURCE_DIR) / "assets";

// Reads in binary, so line ends and bytes that are not UTF-8 come through unchanged. A file that
// cannot be opened gives an empty string and no failure here, so a caller has to notice that
// itself, as the planted-mistakes test does by asking for at least 20 marks.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces what the file held and makes its directories first. Binary mode keeps "\n" as one byte
// on every platform, and the temporary stream closes at the end of the statement, so a check on
// the next line reads the whole text.
void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One formatted finding per line, each ended by a newline. The text is the failure message of most
// tests here, but AStoryDirectoryWithoutAStoryIsOneFinding compares it exactly, so the newline and
// the format matter there.
std::string listed(const std::vector<StoryFinding>& findings) {
    std::string text;
    for (const StoryFinding& f : findings) text += f.format() + "\n";
    return text.empty() ? "(no findings)\n" : text;
}

// Gives each test a story directory of its own, named after the test. SetUp leaves it empty,
// addFiles puts in the files a story may name, the test then writes Main.xml, and check() runs the
// story check over the result. A test that expects findings about its markup alone has to call
// addFiles first, or the missing home screen files would be reported too.
class StoryCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        assets = fs::path(HUABEN_TEST_OUTPUT) / "check" / info->name() / "assets";
        // Nothing is removed after a test, so its files can be looked at afterwards. They have to
        // go here instead, or leftovers of an earlier run, such as a picture in other case, would
        // change the findings.
        fs::remove_all(assets);
        fs::create_directories(assets);
    }

    // The home screen's files and a few of the shipped story's pictures and music, under the
    // names the fixture uses, and some broken files.
    void addFiles() {
        // Each pair is the path in the shipped story, then the path in the fixture. One sound
        // serves twice, the second time with its extension in capitals (Loud.MP3), as Loud.OGG
        // does for the other format below.
        const std::vector<std::pair<const char*, const char*>> copies = {
            {"MenuBg.jpg", "MenuBg.jpg"},
            {"MenuBgm.mp3", "MenuBgm.mp3"},
            {"Background/Classroom.jpg", "Background/Classroom.jpg"},
            {"Face/LinXia_Calm.png", "Face/Girl.png"},
            {"SE/Chime.mp3", "BGM/Theme.mp3"},
            {"SE/Chime.mp3", "BGM/Loud.MP3"},
        };
        for (const auto& [from, to] : copies) {
            // copy_file makes no directories, so Background, Face and BGM have to exist before the
            // copy.
            fs::create_directories((assets / to).parent_path());
            fs::copy_file(SHIPPED / from, assets / to, fs::copy_options::overwrite_existing);
        }
        // Begins with the PNG signature but holds no picture. That sets it apart from a JPEG given
        // as an icon: the icon test expects "cannot be shown" for this file and "is not a PNG
        // picture" for the other.
        writeText(assets / "Pic" / "Broken.png", "\x89PNG\r\n\x1a\n but nothing after the signature");
        writeText(assets / "SE" / "Broken.mp3", "not an MP3 at all");
        writeBytes(assets / "BGM" / "Rain.ogg", platform::test::toneVorbis(0.3));
        writeBytes(assets / "BGM" / "Loud.OGG", platform::test::toneVorbis(0.3));
        writeBytes(assets / "SE" / "Bell.opus", platform::test::toneOpus(0.3));
        // A real tone cut to its first 80 bytes: it opens as the whole file does and then stops,
        // unlike Broken.mp3, which is not sound from its first byte.
        std::vector<uint8_t> broken = platform::test::toneOpus(0.3);
        broken.resize(80);
        writeBytes(assets / "SE" / "Broken.ogg", broken);
    }

    // "story" stands in the findings' paths for the real directory, so expected texts such as
    // "story/Main.xml:2:29" do not depend on where the test output lies.
    std::vector<StoryFinding> check() { return StoryCheck::checkDirectory(assets.string(), "story"); }

    fs::path assets;
};

TEST_F(StoryCheckTest, FindsEachPlantedMistakeOnItsLineAndNothingOnTheValidMotions) {
    addFiles();
    const std::string markup = readText(fs::path(HUABEN_TEST_FIXTURES) / "check" / "mistakes.xml");
    writeText(assets / "Main.xml", markup);

    struct Expected {
        int line;
        StoryFinding::Severity severity;
        std::string fragment;
    };
    // The expectations come from the fixture itself: a comment on the line of a mistake gives the
    // severity and a part of the message. A mistake added to mistakes.xml with its mark is
    // therefore tested without a change here. Only the first mark on a line is read.
    std::vector<Expected> expected;
    const std::regex mark(R"(<!-- expect (error|warning): (.*) -->)");
    std::istringstream lines(markup);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        // Counted before unmarked lines are skipped, so that the number is the line's place in the
        // file, starting at 1 as in the findings.
        ++number;
        std::smatch m;
        if (!std::regex_search(line, m, mark)) continue;
        expected.push_back(
            {number, m[1] == "error" ? StoryFinding::Severity::Error : StoryFinding::Severity::Warning, m[2]});
    }
    // Without this, a fixture that is missing or has lost its marks would leave the loop below
    // with nothing to look for.
    ASSERT_GE(expected.size(), 20u);

    const std::vector<StoryFinding> findings = check();
    for (const Expected& e : expected) {
        SCOPED_TRACE("line " + std::to_string(e.line) + ": " + e.fragment);
        // Line, severity and message must agree in the same finding; a warning with the right
        // words does not stand for an expected error.
        const auto found = std::find_if(findings.begin(), findings.end(), [&](const StoryFinding& f) {
            return f.line == e.line && f.severity == e.severity && f.message.find(e.fragment) != std::string::npos;
        });
        EXPECT_NE(found, findings.end()) << listed(findings);
        if (found != findings.end()) {
            EXPECT_EQ(found->path, "story/Main.xml");
        }
    }
    // The other direction: a valid motion must not be reported. This alone would let a second
    // finding on a marked line pass, which the comparison of the two sizes below catches.
    for (const StoryFinding& f : findings) {
        const bool planted =
            std::any_of(expected.begin(), expected.end(), [&](const Expected& e) { return e.line == f.line; });
        EXPECT_TRUE(planted) << "a finding where no mistake was planted: " << f.format();
    }
    EXPECT_EQ(findings.size(), expected.size()) << listed(findings);
}

TEST_F(StoryCheckTest, ColumnsCountCharactersFromTheStartOfTheLine) {
    addFiles();
    writeText(assets / "Main.xml",
              "<data id=\"t\">\n"
              "  <motion>talk(\"林夏\", \"你好\"); tlak(\"\", \"x\");</motion>\n"
              "  <motion>\n"
              "      gameOver();\n"
              "    nothing();\n"
              "  </motion>\n"
              "</data>\n");
    const std::vector<StoryFinding> findings = check();
    ASSERT_EQ(findings.size(), 2u) << listed(findings);
    EXPECT_EQ(findings[0].format().substr(0, 24), "story/Main.xml:2:29: err");
    EXPECT_EQ(findings[1].line, 5);
    EXPECT_EQ(findings[1].column, 5);
}

// A finding's range ends just after the mistake: the name of a call, the syntax the statement
// language lacks, the bracket never closed.
TEST_F(StoryCheckTest, FindingsSpanTheMistake) {
    addFiles();
    writeText(assets / "Main.xml",
              "<data id=\"t\">\n"
              "  <motion>talk(\"\", \"前\"); 说话(\"\", \"x\");</motion>\n"
              "  <motion>\n"
              "    let n = 1;</motion>\n"
              "  <motion>talk(\"\", \"没有结束\";</motion>\n"
              "  <motion>gameOver();</motion>\n"
              "</data>\n");
    const std::vector<StoryFinding> findings = check();
    ASSERT_EQ(findings.size(), 3u) << listed(findings);
    struct Range {
        int line, column, endLine, endColumn;
    };
    // Line and column of the start, then of the end, which is one past the last character. The two
    // characters of the unknown name fill columns 26 and 27, so its range ends at 28; the bracket
    // never closed is marked where it opens, at 15 to 16. The rows are compared by index, so the
    // findings must come in the order of their lines.
    const std::vector<Range> expected = {{2, 26, 2, 28}, {4, 5, 4, 8}, {5, 15, 5, 16}};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(findings[i].format());
        EXPECT_EQ(findings[i].line, expected[i].line);
        if (expected[i].column) {
            EXPECT_EQ(findings[i].column, expected[i].column);
        }
        EXPECT_EQ(findings[i].endLine, expected[i].endLine);
        EXPECT_EQ(findings[i].endColumn, expected[i].endColumn);
        EXPECT_EQ(findings[i].hasEnd(), expected[i].endLine > 0);
    }
}

// The findings that know what to write instead carry it, with the stretch it replaces: the name
// of a call, the contents of its text argument, a name read, an attribute, the syntax a hint
// names. What takes more than one edit carries none.
TEST_F(StoryCheckTest, FindingsThatNameWhatToWriteCarryTheReplacementAndItsPlace) {
    addFiles();
    writeText(assets / "Main.xml",
              "<data id=\"com.example.replacements\">\n"
              "  <motion>changeBg(\"assets/Background/classroom.jpg\");</motion>\n"
              "  <motion>tlak(\"\", \"x\");</motion>\n"
              "  <motion>runScript(\"stya\");</motion>\n"
              "  <motion key=\"stay\">setValue(\"score\", 1); talk(\"\", getValue(\"scroe\"));</motion>\n"
              "  <motion>var total = 1; talk(\"\", totl);</motion>\n"
              "  <motion kye=\"x\">talk(\"\", \"y\");</motion>\n"
              "  <motion>let n = 1;</motion>\n"
              "  <motion>talk(\"\", \"b\")\xEF\xBC\x9B</motion>\n"
              "  <motion>talk(\"\", [1].map(x => x));</motion>\n"
              "  <motion>changeBg(\"assets/Background/Nothing.jpg\");</motion>\n"
              "  <motion>gameOver();</motion>\n"
              "</data>\n");
    const struct {
        int line;
        const char* fragment;
        const char* replacement;  // "LINE:COLUMN-LINE:COLUMN TEXT", or "" for none
    } cases[] = {
        {2, "with other upper and lower case", "2:21-2:52 assets/Background/Classroom.jpg"},
        {3, "did you mean \"talk\"", "3:11-3:15 talk"},
        {4, "did you mean \"stay\"", "4:22-4:26 stay"},
        {5, "did you mean \"score\"", "5:63-5:68 score"},
        {6, "did you mean \"total\"", "6:35-6:39 total"},
        {7, "did you mean key=", "7:11-7:14 key"},
        {8, "no 'let' declarations", "8:11-8:14 var"},
        {9, "the full-width", "9:24-9:25 ;"},
        {10, "no arrow functions", ""},
        {11, "is not among the story's files", ""},
    };
    const std::vector<StoryFinding> findings = check();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + ": " + c.fragment);
        const auto found = std::find_if(findings.begin(), findings.end(), [&](const StoryFinding& f) {
            return f.line == c.line && f.message.find(c.fragment) != std::string::npos;
        });
        // Has to end the test when nothing is found, because the finding is read right after.
        ASSERT_NE(found, findings.end()) << listed(findings);
        // Stays empty when the finding carries no replacement, so the last two cases fail if one
        // is offered where none is expected.
        std::string replacement;
        if (const auto& r = found->replacement) {
            replacement = std::to_string(r->line) + ":" + std::to_string(r->column) + "-" + std::to_string(r->endLine) +
                          ":" + std::to_string(r->endColumn) + " " + r->text;
        }
        EXPECT_EQ(replacement, c.replacement);
    }
}

// The shipped story has no id, so that its players' saved games stay where they always were:
// that warning is all the check has to say of it.
TEST_F(StoryCheckTest, TheShippedStoryChecksCleanButForItsId) {
    const std::vector<StoryFinding> findings = StoryCheck::checkDirectory(SHIPPED.string(), "assets");
    // The exact count makes any new finding in the shipped story fail here, even a warning.
    ASSERT_EQ(findings.size(), 1u) << listed(findings);
    EXPECT_EQ(findings[0].line, 2);
    EXPECT_FALSE(findings[0].isError());
    EXPECT_NE(findings[0].message.find("the story has no id"), std::string::npos) << listed(findings);
}

// The root element's id, icon and the features it turns on, each finding at the root's line.
TEST_F(StoryCheckTest, TheIdTheIconAndTheOptionsAreCheckedAtTheRootElement) {
    addFiles();
    // Both helpers work in binary, so this is a whole copy of the picture. The name is in lower
    // case so that the case asking for "Icon.png" differs from it in nothing else.
    writeText(assets / "Pic" / "icon.png", readText(SHIPPED / "Face" / "LinXia_Calm.png"));
    struct Case {
        const char* root;
        const char* finding;  // "" for none
        bool error;
    };
    // Each root has at most one mistake, which is why the later ones all carry a valid id: without
    // it the warning about the id would be a second finding. Slots are tried at both edges, 99
    // being accepted and 1 and 100 refused. Only mistakes in the icon are errors; those in the id
    // and the options are warnings.
    const std::vector<Case> cases = {
        {R"(<data id="com.example.last-tram" version="1.2 beta">)", "", false},
        {R"(<data id="A_b-9.x" icon="assets/Pic/icon.png">)", "", false},
        {R"(<data title="no id">)", "the story has no id", false},
        {R"(<data id="">)", "the story has no id", false},
        {R"(<data id="my game">)", "the id \"my game\" is not an id", false},
        {R"(<data id=".hidden">)", "the id \".hidden\" is not an id", false},
        {R"(<data id="../up">)", "is not an id", false},
        {R"(<data id="游戏">)", "is not an id", false},
        {R"(<data id="a" icon="assets/Pic/Icon.png">)", "\"assets/Pic/icon.png\" is, with other upper and lower case",
         true},
        {R"(<data id="a" icon="Pic/icon.png">)", "(asset paths begin with \"assets/\")", true},
        {R"(<data id="a" icon="assets/Background/Classroom.jpg">)", "is not a PNG picture", true},
        {R"(<data id="a" icon="assets/Pic/Broken.png">)", "the icon \"assets/Pic/Broken.png\" cannot be shown", true},
        {R"(<data id="a" slots="99" autosave="true" rollback="true" settings="true" quickmenu="false">)", "", false},
        {R"(<data id="a" settings="yes">)", "settings=\"yes\"", false},
        {R"(<data id="a" slots="1">)", "slots=\"1\" is not a number of slots from 2 to 99", false},
        {R"(<data id="a" slots="100">)", "slots=\"100\" is not a number of slots", false},
        {R"(<data id="a" slots="6 ">)", "slots=\"6 \" is not a number of slots", false},
        {R"(<data id="a" autosave="yes">)", "autosave=\"yes\" is neither \"true\" nor \"false\"", false},
        {R"(<data id="a" quickmenu="True">)", "quickmenu=\"True\" is neither", false},
        {R"(<data id="a" rollback="on">)", "rollback=\"on\" is neither \"true\" nor \"false\"", false},
        {R"(<data id="a" autosaves="true">)",
         "\"autosaves\" is not an attribute of <data>; it does nothing: did you mean autosave", false},
        {R"(<data id="a" colour="red">)", "\"colour\" is not an attribute of <data>; it does nothing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        writeText(assets / "Main.xml",
                  std::string("<?xml version=\"1.0\"?>\n") + c.root + "\n<motion>gameOver();</motion>\n</data>\n");
        const std::vector<StoryFinding> findings = check();
        if (!*c.finding) {
            EXPECT_TRUE(findings.empty()) << listed(findings);
            continue;
        }
        ASSERT_EQ(findings.size(), 1u) << listed(findings);
        EXPECT_EQ(findings[0].line, 2);
        EXPECT_EQ(findings[0].isError(), c.error);
        EXPECT_NE(findings[0].message.find(c.finding), std::string::npos) << listed(findings);
    }
    // Takes the limit from the constant, so the test holds if the limit changes: an id of exactly
    // that length is valid, one character more is not.
    const std::string longest(engine::StoryIdentity::MAX_ID_LENGTH, 'a');
    EXPECT_TRUE(engine::StoryIdentity::isValidId(longest));
    EXPECT_FALSE(engine::StoryIdentity::isValidId(longest + "a"));
}

TEST_F(StoryCheckTest, ADocumentTheRunnerCannotReadIsOneFindingAtItsPlace) {
    addFiles();
    struct Case {
        const char* what;
        // A std::string because the binary case begins with a NUL byte, which would end a C string
        // at once. That case gives its length for the same reason.
        std::string markup;
        int line;
        int column;
        const char* fragment;
    };
    // An element left open is reported at its opening tag, not at the end where the reader runs
    // out of text. The bare < is the 17th character of its line. For the two files in a wrong
    // encoding the place is the first byte that is not UTF-8: column 19 in the GBK line, just
    // after the opening quote, and column 2 in the garbage, since the NUL before it is valid.
    const std::vector<Case> cases = {
        {"a motion left open", "<data>\n  <motion>talk(\"\", \"a\");\n  <motion>gameOver();</motion>\n</data>\n", 2, 3,
         "<motion> is never closed: add </motion>"},
        {"a root left open", "<data>\n  <motion>gameOver();</motion>\n", 1, 1, "<data> is never closed"},
        {"a bare < in a motion", "<data>\n  <motion>if (1 < 2) gameOver();</motion>\n</data>\n", 2, 17,
         "a < in a motion is written &lt;"},
        {"a story saved as GBK", "<data>\n<motion>talk(\"\", \"\xC4\xE3\xBA\xC3\");</motion></data>", 2, 19,
         "not saved in UTF-8 (it looks like GBK"},
        {"a root other than data", "<?xml version=\"1.0\"?>\n\n<story><motion/></story>", 3, 0,
         "root element is <story>"},
        {"binary garbage", std::string("\x00\xff\xfe garbage \x01\x02", 15), 1, 2, "not saved in UTF-8"},
        {"an empty file", "", 1, 1, "not well-formed XML"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeText(assets / "Main.xml", c.markup);
        const std::vector<StoryFinding> findings = check();
        ASSERT_EQ(findings.size(), 1u) << listed(findings);
        EXPECT_TRUE(findings[0].isError());
        EXPECT_EQ(findings[0].line, c.line) << findings[0].format();
        // A column of 0 in the table leaves the column unchecked, as for the root with another
        // name.
        if (c.column) {
            EXPECT_EQ(findings[0].column, c.column) << findings[0].format();
        }
        EXPECT_NE(findings[0].message.find(c.fragment), std::string::npos) << findings[0].format();
    }
}

TEST_F(StoryCheckTest, TheHomeScreensFilesMustBeThereAndWhole) {
    // addFiles is left out on purpose, and the story itself is valid, so that the findings can
    // only be about the two files below.
    writeText(assets / "Main.xml", "<data id=\"t\"><motion>gameOver();</motion></data>");
    // The name differs from MenuBg.jpg in case alone. A file system that ignores case would open
    // it under either name, yet the finding is expected there too. Its content is no picture
    // either, but only the name is reported.
    writeText(assets / "menubg.jpg", "a picture under the wrong name");
    writeText(assets / "MenuBgm.mp3", "not music");
    const std::vector<StoryFinding> findings = check();
    ASSERT_EQ(findings.size(), 2u) << listed(findings);
    EXPECT_EQ(findings[0].format(),
              "story/MenuBg.jpg: error: missing: the home screen's picture must be named "
              "MenuBg.jpg, not menubg.jpg");
    EXPECT_EQ(findings[1].path, "story/MenuBgm.mp3");
    EXPECT_NE(findings[1].message.find("the home screen's music is broken"), std::string::npos);
}

TEST_F(StoryCheckTest, AStoryDirectoryWithoutAStoryIsOneFinding) {
    fs::remove_all(assets);
    EXPECT_EQ(listed(check()), "story: error: no such directory\n");
    // Makes a directory with the story's name, so the path exists but cannot be read as a
    // document. The home screen's files are missing in both halves of this test, yet the single
    // finding about the story is all that is expected.
    fs::create_directories(assets / "Main.xml");
    EXPECT_EQ(listed(check()), "story/Main.xml: error: not a file\n");
}

// Large stories: 10,000 motions, and one motion of more than a megabyte whose brackets never
// close, are read and checked, each mistake found once.
TEST_F(StoryCheckTest, LargeStoriesAreCheckedWhole) {
    addFiles();
    std::string markup = "<data id=\"t\">\n";
    for (int i = 0; i < 10000; ++i) {
        markup += "<motion key=\"k" + std::to_string(i) + "\">talk(\"\", \"第" + std::to_string(i) +
                  "句\"); if (lastSelect == \"x\") { runScript(\"k" + std::to_string(i + 1) + "\"); }</motion>\n";
    }
    // One line of 1,048,576 spaces and then 50,000 calls opened inside each other. It must give a
    // single error, not one for each bracket, and the nesting must not bring the check down.
    markup += "<motion>" + std::string(1 << 20, ' ');
    for (int i = 0; i < 50000; ++i) markup += "talk(";
    markup += "</motion>\n</data>\n";
    writeText(assets / "Main.xml", markup);
    const std::vector<StoryFinding> findings = check();
    ASSERT_EQ(findings.size(), 2u) << listed(findings);
    EXPECT_EQ(findings[0].line, 10001);
    EXPECT_NE(findings[0].message.find("no motion has the key \"k10000\""), std::string::npos);
    EXPECT_EQ(findings[1].line, 10002);
    EXPECT_TRUE(findings[1].isError());
}

TEST(StoryFinding, FormatsAndCountsAsCompilersDo) {
    using S = StoryFinding::Severity;
    // A line or column of 0 means that the finding has none, and format leaves it out: 9 and 0
    // give "a/Main.xml:9", and two zeros give the path alone.
    const std::vector<StoryFinding> findings = {
        {"a/Main.xml", 7, 3, S::Error, "one"},
        {"a/Main.xml", 9, 0, S::Warning, "two"},
        {"a/MenuBg.jpg", 0, 0, S::Error, "three"},
    };
    EXPECT_EQ(findings[0].format(), "a/Main.xml:7:3: error: one");
    EXPECT_EQ(findings[1].format(), "a/Main.xml:9: warning: two");
    EXPECT_EQ(findings[2].format(), "a/MenuBg.jpg: error: three");
    // The counts follow the severities, with the singular for one and "no" in place of zero.
    EXPECT_EQ(StoryFinding::summary(findings), "2 errors, 1 warning");
    EXPECT_EQ(StoryFinding::summary({}), "no errors, no warnings");
}

}  // namespace
