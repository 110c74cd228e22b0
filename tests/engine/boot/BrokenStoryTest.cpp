// A story document that cannot be read at all: the home screen reports it, opens no game, and
// plays the story once the author has mended it and reloaded.
#include "BootFixture.h"

#include "engine/StoryReloader.h"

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
    EXPECT_EQ(countOf(diagnostics, (dir / "assets" / "Main.xml").string() + ": not reloaded"), 1u)
        << testing::PrintToString(diagnostics);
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

}  // namespace
}  // namespace boot_test
