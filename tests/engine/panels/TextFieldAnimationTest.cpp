// The dialogue typewriter on the virtual clock: one UTF-16 code unit per tick into a real label.
#include "engine/manager/TextFieldAnimation.h"
#include "engine/manager/TextFieldCore.h"
#include "ui/components/Label.h"
#include "ui/components/TextArea.h"

#include <gtest/gtest.h>

#include "support/StageFixture.h"

#include <string>
#include <vector>

using engine::TextFieldAnimation;
using engine::TextFieldCore;
using platform::Map;

namespace {

// Types text into a label on the virtual clock and checks what the label holds after each tick.
// The fixture gets its animation from TextFieldCore, which keeps one per label. A line starts with
// reset(), which empties the label and sets the interval; each tick then appends one unit until
// the text is complete or finish() shows the rest. The last two tests work on TextFieldCore
// itself, covering its shared entries and the lifetime of their labels.
class TypewriterTest : public ::testing::Test {
protected:
    testsupport::StageFixture stage;
    ui::TextAreaPtr box = ui::Component::create<ui::TextArea>();
    engine::TextFieldAnimationPtr typer = TextFieldCore::getAnimation(box);

    // Starts a new line with an explicit interval; the first unit appears one interval later, not
    // at once.
    void line(const std::string& text, int interval = 50) {
        typer->reset(Map::make({{"text", text}, {"interval", interval}}));
    }
};

struct RevealCase {
    const char* name;
    std::string text;
    // The label's text after 50, 100 and 150 ms (interval 50).
    std::vector<std::string> shown;
};

class RevealTest : public TypewriterTest, public ::testing::WithParamInterface<RevealCase> {};

// Checks 1 ms before the first tick, at it, and after each later one. isFinished() must turn true
// at the last unit and no sooner: "a😀" is three units, so at 100 ms the label holds "a" plus the
// lone high half and the line is unfinished, and at 150 ms it is complete.
TEST_P(RevealTest, ShowsOneCodeUnitPerInterval) {
    const RevealCase& c = GetParam();
    line(c.text);
    EXPECT_EQ(box->text(), "");
    EXPECT_FALSE(typer->isFinished());
    stage.advance(49);
    EXPECT_EQ(box->text(), "");
    stage.advance(1);
    for (size_t k = 0; k < c.shown.size(); ++k) {
        // Skipped for the first entry, because the clock already stands at 50 ms.
        if (k > 0) stage.advance(50);
        EXPECT_EQ(box->text(), c.shown[k]) << "after " << (k + 1) * 50 << " ms";
        EXPECT_EQ(typer->isFinished(), k + 1 == c.shown.size()) << "after " << (k + 1) * 50 << " ms";
    }
    // Ten more intervals, in which nothing may be appended to the finished line.
    stage.advance(500);
    EXPECT_EQ(box->text(), c.shown.back());
    EXPECT_TRUE(typer->isFinished());
}

// "😀" is one surrogate pair: two ticks, and the label holds the lone high half in between. A
// byte that is not UTF-8 shows as U+FFFD, and the line still counts as finished when shown.
INSTANTIATE_TEST_SUITE_P(Texts, RevealTest,
                         ::testing::Values(RevealCase{"Ascii", "abc", {"a", "ab", "abc"}},
                                           RevealCase{"Chinese", "你好吗", {"你", "你好", "你好吗"}},
                                           RevealCase{"CarriageReturn", "a\rb", {"a", "a\r", "a\rb"}},
                                           RevealCase{"SurrogatePair", "a😀", {"a", "a\xED\xA0\xBD", "a😀"}},
                                           RevealCase{"InvalidByte",
                                                      "a\xFF"
                                                      "b",
                                                      {"a", "a\uFFFD", "a\uFFFDb"}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(TypewriterTest, FinishShowsTheWholeLineAndStopsTyping) {
    line("今天天气");
    stage.advance(100);
    ASSERT_EQ(box->text(), "今天");
    typer->finish();
    EXPECT_EQ(box->text(), "今天天气");
    EXPECT_TRUE(typer->isFinished());
    // A click later edits nothing; no tick appends more.
    stage.advance(1000);
    EXPECT_EQ(box->text(), "今天天气");
}

TEST_F(TypewriterTest, ResetAbandonsTheLineBeingTyped) {
    line("first line");
    stage.advance(100);
    ASSERT_EQ(box->text(), "fi");
    // Replaces a line with most of its text still to come. From here the 30 ms pace applies: "X"
    // after 30 ms and "XYZ" after 90, with no letter of the old line mixed in.
    line("XYZ", 30);
    EXPECT_EQ(box->text(), "");
    stage.advance(30);
    EXPECT_EQ(box->text(), "X");
    stage.advance(60);
    EXPECT_EQ(box->text(), "XYZ");
    stage.advance(1000);
    EXPECT_EQ(box->text(), "XYZ");
}

// An empty line has no unit to wait for, so it counts as finished without a tick.
TEST_F(TypewriterTest, EmptyLineIsCompleteAtOnceAndStopsATimerStillRunning) {
    line("");
    EXPECT_EQ(box->text(), "");
    EXPECT_TRUE(typer->isFinished());

    line("abcdef");
    stage.advance(100);
    // Four letters of "abcdef" are still due. Their timer has to stop here, or they would turn up
    // in the emptied label.
    line("");
    stage.advance(1000);
    EXPECT_EQ(box->text(), "");
    EXPECT_TRUE(typer->isFinished());
}

TEST_F(TypewriterTest, WithoutARecordRetypesTheLabelsOwnTextEveryTwentyMs) {
    box->setText("hey");
    // Without a record the label is both source and target, so its text has to be read before it
    // is cleared. At 20 ms a unit, 40 ms give "he".
    typer->reset();
    EXPECT_EQ(typer->interval(), TextFieldAnimation::DEFAULT_INTERVAL);
    EXPECT_EQ(box->text(), "");
    stage.advance(40);
    EXPECT_EQ(box->text(), "he");
    stage.advance(20);
    EXPECT_EQ(box->text(), "hey");
    EXPECT_TRUE(typer->isFinished());
}

TEST_F(TypewriterTest, IntervalIsCutToAnIntegerAndZeroOrNullMeansTwenty) {
    struct Case {
        platform::Value given;
        int interval;
    };
    // 75.9 loses its fraction, the string "40" is read as a number, and 0 and null both fall back
    // to 20. The timer's delay has to follow the interval each time.
    for (const Case& c : {Case{platform::Value(75.9), 75}, Case{platform::Value(0), 20},
                          Case{platform::Value(nullptr), 20}, Case{platform::Value("40"), 40}}) {
        typer->reset(Map::make({{"text", "ab"}, {"interval", c.given}}));
        EXPECT_EQ(typer->interval(), c.interval) << c.given.toString();
        EXPECT_EQ(typer->delay(), c.interval) << c.given.toString();
    }
    // A null text retypes the label's own text.
    typer->finish();
    // Retypes the "ab" that finish() has just put back into the label. No interval is given, so
    // two units take 2 · 20 = 40 ms.
    typer->reset(Map::make({{"text", nullptr}}));
    stage.advance(40);
    EXPECT_EQ(box->text(), "ab");
}

TEST_F(TypewriterTest, NegativeIntervalIsRefusedAndChangesNothing) {
    line("abc");
    stage.advance(50);
    // The interval is checked before anything is touched: "abc" keeps its text, its place and its
    // pace, and types its last two letters in the next 100 ms.
    EXPECT_THROW(typer->reset(Map::make({{"text", "zz"}, {"interval", -5}})), std::invalid_argument);
    stage.advance(100);
    EXPECT_EQ(box->text(), "abc");
}

// Having no line yet differs from having an empty one: isFinished() is false here but true after
// an empty line, and finish() leaves the label's own text alone.
TEST_F(TypewriterTest, BeforeAnyLineFinishChangesNothingAndIsFinishedIsFalse) {
    box->setText("文字测试");
    EXPECT_FALSE(typer->isFinished());
    typer->finish();
    EXPECT_EQ(box->text(), "文字测试");
    EXPECT_FALSE(typer->isFinished());
}

TEST_F(TypewriterTest, DelayChangesThePaceOfTheRunningReveal) {
    line("abcd", 50);
    stage.advance(50);
    // Takes effect on the timer already running: the next letter comes 10 ms from now instead of
    // at the old 50 ms, and the last two follow within 20 ms.
    typer->setDelay(10);
    stage.advance(10);
    EXPECT_EQ(box->text(), "ab");
    stage.advance(20);
    EXPECT_EQ(box->text(), "abcd");
}

TEST_F(TypewriterTest, ReplacedCharactersAreTypedFromTheCurrentTick) {
    line("abcd", 50);
    stage.advance(50);
    // Only the sequence is swapped; the place in it and the label's text stay. One unit has been
    // typed, so the next tick takes index 1: "2" is appended to "a", and "1" is never shown.
    typer->setTextArr({"1", "2"});
    stage.advance(50);
    EXPECT_EQ(box->text(), "a2");
    // Ticks past the end of the shorter sequence add nothing.
    stage.advance(100);
    EXPECT_EQ(box->text(), "a2");
}

TEST_F(TypewriterTest, DestroyEndsTheAnimationForGood) {
    line("abc");
    stage.advance(50);
    typer->destroy();
    stage.advance(200);
    EXPECT_EQ(box->text(), "a");
    // After destroy() neither a new line nor finish() reaches the label, and isFinished() stays
    // false.
    typer->reset(Map::make({{"text", "new"}}));
    typer->finish();
    EXPECT_EQ(box->text(), "a");
    EXPECT_FALSE(typer->isFinished());
}

TEST(TextFieldCoreTest, OneAnimationPerLabelAndTheStaticShortcutsUseIt) {
    testsupport::StageFixture stage;
    auto first = ui::Component::create<ui::Label>();
    auto second = ui::Component::create<ui::Label>();
    EXPECT_EQ(TextFieldCore::getAnimation(first), TextFieldCore::getAnimation(first));
    EXPECT_NE(TextFieldCore::getAnimation(first), TextFieldCore::getAnimation(second));

    TextFieldCore::anim(first, Map::make({{"text", "ab"}, {"interval", 10}}));
    TextFieldCore::anim(second, Map::make({{"text", "xyz"}, {"interval", 10}}));
    // One tick for each label, "a" and "x". Finishing the first must leave the second at "x",
    // since each has its own animation.
    stage.advance(10);
    EXPECT_FALSE(TextFieldCore::isFinished(first));
    TextFieldCore::finish(first);
    EXPECT_TRUE(TextFieldCore::isFinished(first));
    EXPECT_EQ(first->text(), "ab");
    EXPECT_EQ(second->text(), "x");

    // A null label is refused with an exception and gets no entry.
    EXPECT_THROW(TextFieldCore::getAnimation(nullptr), std::invalid_argument);
}

TEST(TextFieldCoreTest, EntryOfADestroyedLabelIsDroppedAndTheLabelNotKeptAlive) {
    testsupport::StageFixture stage;
    // The entries are static and may include some left by other tests, so the count is compared
    // with this starting value and not with zero.
    const size_t before = TextFieldCore::size();
    std::weak_ptr<ui::Label> gone;
    {
        auto label = ui::Component::create<ui::Label>();
        gone = label;
        // Creates the entry and leaves a timer running: "typing" needs 60 ms, but the label goes
        // at the end of this block, before the first tick.
        TextFieldCore::anim(label, Map::make({{"text", "typing"}, {"interval", 10}}));
        EXPECT_EQ(TextFieldCore::size(), before + 1);
    }
    EXPECT_TRUE(gone.expired());
    // Its timer ticks on with nothing to write into.
    stage.advance(100);
    EXPECT_EQ(TextFieldCore::size(), before);
}

}  // namespace
