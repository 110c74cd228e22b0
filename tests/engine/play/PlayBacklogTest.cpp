// The backlog page over the play screen: its lines and choices, opening and closing, scrolling,
// and its place in the saved game.
#include "PlayFixture.h"
#include "platform/events/KeyEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace play_test {
namespace {

using platform::KeyEvent;

constexpr uint32_t PAGE_UP = 33;

class PlayBacklogTest : public PlayFixture {
public:
    // For the cases' own functions, which reach the fixture from outside.
    void clickAt(double x, double y) { click(x, y); }
    using PlayFixture::key;
    using PlayFixture::wheel;

protected:
    // Plays reading.xml through the choice "去海边" to motion 4.
    PlayViewPtr playPastTheChoice() {
        // The choice is made by handing onSelect() the option's text, without a click on a button.
        // clickOnTo(3) reaches the question and typeOut() completes it first; the second typeOut()
        // completes the line of motion 4, so callers start with nothing typing.
        useStory("reading.xml");
        PlayViewPtr play = makePlay();
        play->start();
        clickOnTo(3);
        typeOut();
        play->onSelect(Value("去海边"));
        typeOut();
        return play;
    }

    // An entry is either a spoken line with a name and a text, or a choice with that one key.
    // Narration is a line whose name is empty, not missing.
    static Value line(const char* name, const char* text) {
        return Value(platform::Map::make({{"name", Value(name)}, {"text", Value(text)}}));
    }
    static Value choice(const char* text) { return Value(platform::Map::make({{"choice", Value(text)}})); }
    // Splits the column's text at its line breaks. The piece after the last break is added behind
    // the loop, so even an empty column gives one empty string and back() on the result is valid.
    static std::vector<std::string> shown(const PlayView& play) {
        std::vector<std::string> lines;
        std::string text = play.backlogView->column()->text();
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        lines.push_back(text.substr(start));
        return lines;
    }
};

TEST_F(PlayBacklogTest, ListsTheLinesAndTheChoiceTakenAndHoldsTheStory) {
    PlayViewPtr play = playPastTheChoice();
    // A wheel step up is what opens the page from the running story; the entries are then read
    // from the view, not from the story.
    wheel(-1);
    ASSERT_TRUE(play->backlogShown());
    const platform::ArrayPtr expected =
        platform::Array::make({line("林夏", "第一句。"), line("", "第二句。"), line("苏晴", "第三句。"),
                               line("林夏", "去哪里？"), choice("去海边"), line("林夏", "选了去海边。")});
    // Compared as JSON text, so that the contents of the nested records are matched and not the
    // record objects.
    EXPECT_EQ(Value(play->backlogView->entriesValue()).toJson(), Value(expected).toJson());
    EXPECT_EQ(shown(*play), (std::vector<std::string>{"林夏：第一句。", "第二句。", "苏晴：第三句。", "林夏：去哪里？",
                                                      "→ 去海边", "林夏：选了去海边。"}));

    // Both ways of moving the story on are tried. What they do to the page itself is not checked
    // here, just that neither the motion number nor the last mark moves.
    key(KeyEvent::ENTER);
    clickScene();
    EXPECT_EQ(runner()->count, 4) << "the story does not move while the backlog is open";
    EXPECT_EQ(marks.back(), "4");
}

// One way to close the page. The function gets the running fixture, since the parameters are built
// before any fixture exists.
struct CloseCase {
    const char* name;
    std::function<void(PlayBacklogTest&)> close;
};

class BacklogCloseTest : public PlayBacklogTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(BacklogCloseTest, ClosesWithoutMovingTheStory) {
    PlayViewPtr play = playPastTheChoice();
    key(PAGE_UP);
    ASSERT_TRUE(play->backlogShown());
    GetParam().close(*this);
    EXPECT_FALSE(play->backlogShown());
    EXPECT_EQ(runner()->count, 4);
    // Checked for each way of closing, so that an input which closes the page does not also open
    // the pause menu behind it.
    EXPECT_FALSE(play->pauseMenuView->visible());
}

INSTANTIATE_TEST_SUITE_P(Ways, BacklogCloseTest,
                         ::testing::Values(CloseCase{"Escape", [](PlayBacklogTest& t) { t.key(KeyEvent::ESCAPE); }},
                                           CloseCase{"ClickOutsideTheText",
                                                     [](PlayBacklogTest& t) { t.clickAt(20, 20); }},
                                           CloseCase{"WheelDownAtTheBottom", [](PlayBacklogTest& t) { t.wheel(1); }}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(PlayBacklogTest, ScrollsByTheWheelTheArrowsAndDraggingAndKeepsTheLast200) {
    useStory("many.xml");
    PlayViewPtr play = makePlay();
    play->start();
    // The story gives 250 lines and the backlog keeps the newest 200, so the first 50 drop out and
    // 行51 becomes the oldest entry.
    for (int i = 0; i < 250; ++i) {
        key(KeyEvent::ENTER);
        key(KeyEvent::ENTER);
    }
    ASSERT_EQ(play->backlog().size(), engine::Backlog::LIMIT);
    EXPECT_EQ(play->backlog().entries().front().text, "行51");
    EXPECT_EQ(play->backlog().entries().back().text, "行250");

    // The step that opens the page does not scroll it: the newest line, 行250, is at the bottom.
    // From there two wheel steps up give 行248, one arrow down 行249 and two arrows up 行247.
    wheel(-1);
    ASSERT_TRUE(play->backlogShown());
    EXPECT_EQ(shown(*play).back(), "行250");
    EXPECT_GT(shown(*play).size(), 3u);
    wheel(-2);
    EXPECT_EQ(shown(*play).back(), "行248");
    key(KeyEvent::DOWN);
    EXPECT_EQ(shown(*play).back(), "行249");
    key(KeyEvent::UP);
    key(KeyEvent::UP);
    EXPECT_EQ(shown(*play).back(), "行247");

    // Dragging down by two steps brings two older lines into view; the release closes nothing.
    stage->loop->runGuarded([&] {
        stage->stage->pointerDown(640, 300);
        // The 5 pixels beyond two steps do not add a third line: 行247 at the bottom becomes 行245.
        stage->stage->pointerMove(640, 300 + 2 * engine::BacklogView::DRAG_STEP + 5);
        stage->stage->pointerUp(640, 300 + 2 * engine::BacklogView::DRAG_STEP + 5);
    });
    EXPECT_TRUE(play->backlogShown());
    EXPECT_EQ(shown(*play).back(), "行245");

    // More steps than there are lines, to run into the upper end. Scrolling stops with the oldest
    // line at the bottom of the page, so 199 steps down lead from 行51 back to 行250.
    for (int i = 0; i < 300; ++i) wheel(-1);
    EXPECT_EQ(shown(*play).back(), "行51") << "the oldest line stops the scrolling";
    for (int i = 0; i < 199; ++i) wheel(1);
    EXPECT_EQ(shown(*play).back(), "行250");
    EXPECT_TRUE(play->backlogShown());
    // Reaching the bottom leaves the page open; it takes one more step down from there to close
    // it.
    wheel(1);
    EXPECT_FALSE(play->backlogShown());
}

TEST_F(PlayBacklogTest, ASavedGameKeepsItsBacklogAndAContinuedGameHasIt) {
    PlayViewPtr play = playPastTheChoice();
    play->save();
    // Taken before the new program run, as the value the restored backlog must equal: five lines
    // and one choice.
    const std::string expected = Value(play->backlog().toValue()).toJson();
    ASSERT_EQ(play->backlog().size(), 6u);

    newProgramRun();
    PlayViewPtr again = makePlay();
    again->load();
    stage->advance(1200);
    EXPECT_EQ(runner()->count, 4);
    wheel(-1);
    ASSERT_TRUE(again->backlogShown());
    EXPECT_EQ(Value(again->backlogView->entriesValue()).toJson(), expected)
        << "the saved motion runs again without adding its line twice";
}

// One change to a saved game, with the number of entries the restore must end with and whether it
// must report the backlog. A missing entry is accepted silently, an entry of the wrong kind is
// reported, and the unchanged save shows that the other two results come from the edit.
struct SavedBacklog {
    const char* name;
    std::function<void(platform::Map&)> edit;
    size_t kept;
    bool reported;
};

class SavedBacklogPlayTest : public PlayBacklogTest, public ::testing::WithParamInterface<SavedBacklog> {};

TEST_P(SavedBacklogPlayTest, AGameSavedWithoutAUsableBacklogRestoresWithoutOne) {
    PlayViewPtr play = playPastTheChoice();
    play->save();
    // Edits the saved record in place between save() and load(). The diagnostics are cleared after
    // it, so that what is found below comes from the restore.
    GetParam().edit(*saved());
    diagnostics.clear();
    // The same view loads, and its own backlog still holds six entries. A result of 0 therefore
    // shows that load() empties it instead of keeping the lines of the running game.
    play->load();
    stage->advance(1200);
    EXPECT_EQ(runner()->count, 4);
    EXPECT_EQ(play->backlog().size(), GetParam().kept);
    EXPECT_EQ(diagnosed("the saved backlog"), GetParam().reported);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, SavedBacklogPlayTest,
    ::testing::Values(SavedBacklog{"Older", [](platform::Map& m) { m.remove("backlog"); }, 0, false},
                      SavedBacklog{"WrongKind", [](platform::Map& m) { m.set("backlog", Value(42)); }, 0, true},
                      SavedBacklog{"Kept", [](platform::Map&) {}, 6, false}),
    [](const ::testing::TestParamInfo<SavedBacklog>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace play_test
