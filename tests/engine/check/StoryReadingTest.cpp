// The static reading of a story: literal arguments as the evaluator would see them, dynamic ones
// left alone, positions in the document, and the pictures coming motions name.
#include "engine/check/StoryReading.h"
#include "platform/script/ScriptEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::StoryCommands;
using engine::StoryReading;
using platform::Value;

// Parses small stories with a real script evaluator and compares what the static reading reports,
// without running any motion. readStory wraps the given motions in a one-element document and
// hands back the reading. The tests then walk its motions, calls, arguments, case labels and
// compile errors, and shown flattens an argument to text so that nested values compare as plain
// strings.
StoryReading readStory(const std::string& motions) {
    platform::ScriptEngine evaluator;
    return StoryReading::read("s/Main.xml", "<data>\n" + motions + "</data>\n", evaluator);
}

// The argument as a short text: its JSON-like literal, or "?" for one that is not a literal.
std::string shown(const std::optional<Value>& argument) {
    if (!argument) return "?";
    if (argument->isString()) return "'" + argument->asString() + "'";
    if (argument->isArray()) {
        std::string text = "[";
        for (const Value& v : argument->asArray()->elements) {
            // Longer than the opening bracket means an element is already written, so a comma goes
            // in from the second element on.
            if (text.size() > 1) text += ',';
            text += shown(v);
        }
        return text + "]";
    }
    if (argument->isNull()) return "null";
    return argument->toString();
}

TEST(StoryReading, LiteralArgumentsAreTheirValuesAndOthersAreNotGuessed) {
    struct Case {
        const char* call;
        std::vector<std::string> arguments;
    };
    const std::vector<Case> cases = {
        {R"(talk("林夏", "一\r二"))", {"'林夏'", "'一\r二'"}},
        {R"(talk('\u4e2d\x41', "say \"hi\"\\"))", {"'中A'", "'say \"hi\"\\'"}},
        {"startShake(-3, 0x10, 1.5e1)", {"-3", "16", "15"}},
        {R"(showOptions(["甲", 'b'], true))", {"['甲','b']", "true"}},
        {"talk(name, \"a\" + b, [x], null)", {"?", "?", "?", "null"}},
        {"fadeOut(1 + 1)", {"?"}},
        {"gameOver()", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const StoryReading reading = readStory(std::string("<motion>") + c.call + "</motion>\n");
        ASSERT_EQ(reading.motions().size(), 1u);
        // A motion that fails to compile would have no calls, so its message is shown here before
        // the calls are indexed.
        ASSERT_FALSE(reading.motions()[0].compileError) << reading.motions()[0].compileError->what();
        ASSERT_EQ(reading.motions()[0].calls.size(), 1u);
        std::vector<std::string> arguments;
        for (const auto& argument : reading.motions()[0].calls[0].arguments) arguments.push_back(shown(argument));
        EXPECT_EQ(arguments, c.arguments);
    }
}

TEST(StoryReading, CallsAndLabelsArePlacedInTheDocument) {
    const StoryReading reading = readStory(
        "  <motion key=\"a\">talk(\"\", \"x\");\n"
        "    switch (lastSelect) {\n"
        "      case \"甲\": runScript(\"b\"); break;\n"
        "    }\n"
        "  </motion>\n"
        "  <motion key=\"b\"><![CDATA[if (a < b) showPic(\"assets/p.png\")]]></motion>\n");
    ASSERT_EQ(reading.motions().size(), 2u);
    const auto& first = reading.motions()[0];
    ASSERT_EQ(first.calls.size(), 2u);
    EXPECT_EQ(first.calls[0].name, "talk");
    EXPECT_EQ(first.calls[0].line, 2);
    // Columns count from 1: two spaces and the 16 characters of the tag put talk at 19.
    EXPECT_EQ(first.calls[0].column, 19);
    EXPECT_EQ(first.calls[1].name, "runScript");
    EXPECT_EQ(first.calls[1].line, 4);
    // The label 甲 counts as one column, not as its three UTF-8 bytes; otherwise runScript would be
    // at 19.
    EXPECT_EQ(first.calls[1].column, 17);
    ASSERT_EQ(first.caseLabels.size(), 1u);
    EXPECT_EQ(first.caseLabels[0].subject, "lastSelect");
    EXPECT_EQ(first.caseLabels[0].line, 4);
    EXPECT_EQ(shown(first.caseLabels[0].literal), "'甲'");
    ASSERT_EQ(reading.motions()[1].calls.size(), 1u);
    EXPECT_EQ(reading.motions()[1].calls[0].line, 7);
}

TEST(StoryReading, AMotionThatDoesNotCompileNamesItsLineAndTheSyntaxItLacks) {
    const StoryReading reading = readStory(
        "  <motion>\n"
        "    talk(\"\", \"fine\");\n"
        "    var f = (x) => x;\n"
        "  </motion>\n");
    const auto& motion = reading.motions().at(0);
    ASSERT_TRUE(motion.compileError);
    EXPECT_TRUE(motion.compileError->isSyntaxError());
    EXPECT_EQ(motion.compileError->documentLine(), 4);
    ASSERT_TRUE(motion.syntaxHint);
    EXPECT_NE(motion.syntaxHint->hint.find("arrow functions"), std::string::npos);
    EXPECT_EQ(motion.syntaxHint->line, 4);
    // The column is that of the arrow itself, not of the parameter list before it.
    EXPECT_EQ(motion.syntaxHint->column, 17);
    // The talk call before the error is well formed, yet a motion that fails to compile gives no
    // calls at all.
    EXPECT_TRUE(motion.calls.empty());
}

TEST(StoryReading, GivesThePicturesThatComingMotionsName) {
    const StoryReading reading = readStory(
        "<motion>changeBg(\"assets/a.jpg\"); showChar(\"assets/c.png\")</motion>\n"
        "<motion>playMusic(\"assets/m.mp3\"); changeBg(\"assets/a.jpg\"); showPic(name)</motion>\n"
        "<motion>showPic(\"assets/p.png\"); showChar(\"\")</motion>\n");
    using Paths = std::vector<std::string>;
    // Motions 0 and 1 are covered, so the picture of motion 2 is missing. The repeated a.jpg is
    // listed once, at its first use, and the dynamic name is skipped.
    EXPECT_EQ(reading.literalAssets(0, 2, StoryCommands::Asset::Picture), (Paths{"assets/a.jpg", "assets/c.png"}));
    // A range may reach past the last motion. The empty path given to showChar is not listed.
    EXPECT_EQ(reading.literalAssets(1, 100, StoryCommands::Asset::Picture), (Paths{"assets/a.jpg", "assets/p.png"}));
    EXPECT_EQ(reading.literalAssets(0, 3, StoryCommands::Asset::Sound), (Paths{"assets/m.mp3"}));
    EXPECT_TRUE(reading.literalAssets(3, 5, StoryCommands::Asset::Picture).empty());
}

}  // namespace
