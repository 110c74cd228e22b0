// A story document that cannot be read at all: the home screen reports it, opens no game, and
// plays the story once the author has mended it and reloaded.
#include "BootFixture.h"

#include "engine/StoryReloader.h"
#include "platform/system/Diagnostics.h"

#include <fstream>
#include <optional>
#include <sstream>

namespace boot_test {
namespace {

using engine::ErrorPanel;
using engine::PlayView;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

size_t countOf(const std::vector<std::string>& lines, const std::string& start) {
    return static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); }));
}

TEST_F(BootFixture, AStoryThatDoesNotParseOpensNoGameUntilItIsMendedAndReloaded) {
    const fs::path story = dir / "assets" / "Main.xml";
    const std::string mended = readText(story);
    writeText(story, "<data>\n    <motion>if (1 < 2) talk(\"\", \"a\");</motion>\n</data>\n");
    const std::string finding = "assets/Main.xml:2:19: error: the story is not well-formed XML: ";

    std::optional<engine::StoryReloader> reloader;
    // As the hosts do: the reload waits for the click that asked for it to be over.
    PlayView::setErrorPanel(true, [&] { stage->loop->setTimeout([&] { reloader->reload(main->currentView()); }, 0); });
    struct PanelReset {
        ~PanelReset() { PlayView::setErrorPanel(false); }
    } panelReset;
    bootToHome();
    reloader.emplace();
    ASSERT_TRUE(home()->storyFault());
    EXPECT_EQ(home()->storyFault()->line, 2);
    EXPECT_EQ(home()->storyFault()->column, 19);
    EXPECT_EQ(countOf(diagnostics, finding), 1u) << testing::PrintToString(diagnostics);
    EXPECT_EQ(home()->errorPanel()->parent(), home().get());
    EXPECT_NE(home()->errorPanel()->text().find("Main.xml:2:19\n"), std::string::npos) << home()->errorPanel()->text();

    // Each button says it again and stays on the home screen; the panel's first button closes it.
    clickCentre(*home()->startBtn);
    stage->advance(TRANSITION_MS);
    clickCentre(*home()->loadBtn);
    stage->advance(DELAYED_TRANSITION_MS);
    EXPECT_EQ(screens(), std::vector<std::string>{"HomeView"});
    EXPECT_EQ(countOf(diagnostics, finding), 3u) << testing::PrintToString(diagnostics);
    const auto button = [&](const std::string& caption) {
        for (const ui::ButtonPtr& b : home()->errorPanel()->buttons()->btns())
            if (b->parent() && b->text() == caption) return b;
        return ui::ButtonPtr();
    };
    ASSERT_NE(button(ErrorPanel::GO_ON), nullptr);
    clickCentre(*button(ErrorPanel::GO_ON));
    EXPECT_EQ(home()->errorPanel()->parent(), nullptr);
    EXPECT_TRUE(home()->storyFault()) << "the story is still broken";

    // Reloaded still broken, nothing changes; mended, a new home screen plays it.
    clickCentre(*home()->startBtn);
    ASSERT_NE(button(ErrorPanel::RELOAD), nullptr);
    clickCentre(*button(ErrorPanel::RELOAD));
    stage->advance(TRANSITION_MS);
    ASSERT_NE(home(), nullptr);
    EXPECT_TRUE(home()->storyFault());
    EXPECT_EQ(countOf(diagnostics, "assets/Main.xml: not reloaded"), 1u) << testing::PrintToString(diagnostics);
    writeText(story, mended);
    clickCentre(*home()->startBtn);
    clickCentre(*button(ErrorPanel::RELOAD));
    stage->advance(TRANSITION_MS);
    ASSERT_NE(home(), nullptr);
    EXPECT_FALSE(home()->storyFault()) << testing::PrintToString(diagnostics);
    EXPECT_EQ(home()->errorPanel()->parent(), nullptr);
    clickCentre(*home()->startBtn);
    stage->advance(TRANSITION_MS);
    ASSERT_NE(play(), nullptr);
    EXPECT_EQ(play()->statusData()->get("talkContent").toString(), FIRST_LINE);
    EXPECT_FALSE(play()->storyFault());
}

// A story document the loader could not read at all is named as the check names it, once, and
// the home screen plays nothing.
TEST_F(BootFixture, AStoryDocumentThatIsNotThereIsReportedInTheChecksWords) {
    fs::remove(dir / "assets" / "Main.xml");
    bootToHome();
    ASSERT_TRUE(home()->storyFault());
    EXPECT_EQ(home()->storyFault()->message, "missing: the story document");
    EXPECT_EQ(countOf(diagnostics, "assets/Main.xml: error: missing: the story document"), 1u)
        << testing::PrintToString(diagnostics);
    clickCentre(*home()->startBtn);
    stage->advance(TRANSITION_MS);
    EXPECT_EQ(screens(), std::vector<std::string>{"HomeView"});
}

// A refused reload's first error is the fault the author now has to mend: the panel and the
// screen's fault show it in place of what they showed, on the home screen and on the play screen,
// and the story that played goes on being played.
struct RefusedReloadCase {
    const char* name;
    bool brokenBefore;  // Main.xml does not parse from the start
    bool play;          // on the play screen (a new game) rather than the home screen
    bool earlierFault;  // a fault of a motion on show before the reload
};

class RefusedReload : public BootFixture, public ::testing::WithParamInterface<RefusedReloadCase> {};

TEST_P(RefusedReload, ShowsItsFirstErrorOverWhatWasShown) {
    const RefusedReloadCase& c = GetParam();
    const fs::path story = dir / "assets" / "Main.xml";
    if (c.brokenBefore) writeText(story, "<data>\n    <motion>talk(\"\", \"a\");\n</data>\n");
    std::optional<engine::StoryReloader> reloader;
    PlayView::setErrorPanel(true, [&] { stage->loop->setTimeout([&] { reloader->reload(main->currentView()); }, 0); });
    struct PanelReset {
        ~PanelReset() { PlayView::setErrorPanel(false); }
    } panelReset;
    bootToHome();
    reloader.emplace();
    if (c.play) {
        clickCentre(*home()->startBtn);
        stage->advance(TRANSITION_MS);
        ASSERT_NE(play(), nullptr);
    }
    if (c.earlierFault) {
        stage->loop->runGuarded([&] {
            platform::Diagnostics::error("assets/Main.xml:2: runScript: no motion has the key \"x\"",
                                         {"assets/Main.xml", 2});
        });
        ASSERT_TRUE(play()->storyFault());
        ASSERT_EQ(play()->storyFault()->line, 2);
    }

    // Not well-formed, at another place than the broken story above.
    writeText(story,
              "<data>\n    <motion>talk(\"\", \"a\");</motion>\n    <motion>if (1 < 2) talk(\"\", "
              "\"b\");</motion>\n</data>\n");
    diagnostics.clear();
    stage->loop->runGuarded([&] { EXPECT_FALSE(reloader->reload(main->currentView())); });
    EXPECT_EQ(countOf(diagnostics, "assets/Main.xml:3:19: error: the story is not well-formed XML: "), 1u)
        << testing::PrintToString(diagnostics);
    EXPECT_EQ(countOf(diagnostics, "assets/Main.xml: not reloaded; the story that was playing goes on"), 1u)
        << testing::PrintToString(diagnostics);
    const std::optional<ErrorPanel::Fault> fault = c.play ? play()->storyFault() : home()->storyFault();
    const engine::ErrorPanelPtr panel = c.play ? play()->errorPanel() : home()->errorPanel();
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->file, "assets/Main.xml");
    EXPECT_EQ(fault->line, 3);
    EXPECT_EQ(fault->column, 19);
    EXPECT_NE(fault->message.find("the story is not well-formed XML"), std::string::npos) << fault->message;
    EXPECT_EQ(fault->source, "<motion>if (1 < 2) talk(\"\", \"b\");</motion>");
    EXPECT_NE(panel->parent(), nullptr);
    EXPECT_TRUE(panel->text().starts_with("Main.xml:3:19    <motion>if (1 < 2)")) << panel->text();

    // The story that played before goes on being played; one that could not be, still cannot.
    if (c.play) {
        EXPECT_EQ(play()->statusData()->get("talkContent").toString(), FIRST_LINE);
    } else {
        clickCentre(*home()->startBtn);
        stage->advance(TRANSITION_MS);
        EXPECT_EQ(play() != nullptr, !c.brokenBefore) << testing::PrintToString(screens());
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, RefusedReload,
                         ::testing::Values(RefusedReloadCase{"HomeOfAStoryThatDoesNotParse", true, false, false},
                                           RefusedReloadCase{"HomeOfAStoryThatPlays", false, false, false},
                                           RefusedReloadCase{"PlayShowingAFault", false, true, true},
                                           RefusedReloadCase{"PlayShowingNone", false, true, false}),
                         [](const ::testing::TestParamInfo<RefusedReloadCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace boot_test
