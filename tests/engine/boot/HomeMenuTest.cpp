/*
 * Drives the home screen's two buttons and the way back to it from a game. Each test boots to the
 * home screen, clicks a button at its place on the stage and advances the clock past the
 * transition before it looks at the play screen. The parameterised test also compares the exact
 * calls the fake advertising extension received, at the start and again on continuing, for several
 * systems and answers.
 */
#include "BootFixture.h"

#include "app/events/GameEvent.h"

namespace boot_test {
namespace {

using engine::HomeView;
using Calls = std::vector<std::string>;

TEST_F(BootFixture, StartSwitchesToANewGameAndStopsTheMenuMusic) {
    bootToHome();
    ASSERT_TRUE(playing(HomeView::MENU_BGM));
    // Held here because home() looks at the current view, while the later clicks must go to this
    // same screen as it leaves.
    const auto menu = home();
    clickCentre(*menu->startBtn);

    // The clock has not moved since the click, so the music stops at once and not at the end of
    // the slide.
    EXPECT_FALSE(playing(HomeView::MENU_BGM));
    EXPECT_EQ(screens(), (std::vector<std::string>{"PlayView", "HomeView"})) << "sliding in below the home screen";
    clickCentre(*menu->startBtn);
    clickCentre(*menu->loadBtn);
    EXPECT_EQ(screens(), (std::vector<std::string>{"PlayView", "HomeView"})) << "the leaving screen takes no clicks";

    stage->advance(TRANSITION_MS);
    ASSERT_EQ(main->currentViewName(), "PlayView");
    EXPECT_EQ(screens(), std::vector<std::string>{"PlayView"});
    EXPECT_EQ(engine::Singleton::scriptManager()->count, 0) << "the story's first motion ran";
    EXPECT_EQ(play()->statusData()->get("talkContent").toString(), FIRST_LINE);
}

TEST_F(BootFixture, QuittingToTheHomeScreenAndStartingAgainWorksLikeTheFirstTime) {
    bootToHome();
    // The second round starts from the home screen that the first round's quit created, so
    // anything left over from the first game would show there.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(playing(HomeView::MENU_BGM));
        clickCentre(*home()->startBtn);
        stage->advance(TRANSITION_MS);
        ASSERT_EQ(main->currentViewName(), "PlayView");
        EXPECT_FALSE(playing(HomeView::MENU_BGM));

        play()->onPauseMenuView(engine::PlayView::MENU_QUIT);
        stage->advance(TRANSITION_MS);
        ASSERT_EQ(main->currentViewName(), "HomeView");
        EXPECT_EQ(screens(), std::vector<std::string>{"HomeView"});
    }
    EXPECT_TRUE(playing(HomeView::MENU_BGM)) << "each new home screen plays the menu music again";
}

// What the advertising extension is asked, from the start to a "继续游戏".
struct AdCase {
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    const char* os;
    bool supported;
    bool ready;
    bool savedGame;
    // Compared whole, so the order matters and an extra call fails the test.
    Calls atStart;
    Calls onContinue;
    int loadEvents;
};

// What a supported device is asked. On an unsupported one the three calls in the middle are
// absent, but the interstitial is still cached.
const Calls CONFIGURE = {"isSupported",
                         "setKeys ca-app-pub-0000000000000000/0000000000,ca-app-pub-0000000000000000/0000000001",
                         "enableTrace", "screenSize", "cacheInterstitial"};

class ContinueTest : public BootFixture, public ::testing::WithParamInterface<AdCase> {};

TEST_P(ContinueTest, ContinuingASavedGameRestoresItAndOffersAnInterstitial) {
    const AdCase& c = GetParam();
    // The system and the extension's answer must be set before booting, because the calls in
    // `atStart` are made during the start.
    app::SystemCore::setOsDescription(std::string(c.os));
    ads->supported = c.supported;
    bootToHome();
    EXPECT_EQ(ads->calls, c.atStart);

    int loadEvents = 0;
    // Listening begins before the game is saved, so an expected count of 1 also shows that saving
    // and quitting send no LOAD of their own.
    main->gameView()->addEventListener(app::GameEvent::LOAD, [&](platform::Event&) { ++loadEvents; });
    if (c.savedGame) {
        saveAGameAndQuit();
        ASSERT_TRUE(playing(HomeView::MENU_BGM)) << "the new home screen plays the menu music";
    }
    ads->ready = c.ready;
    // Drops the calls made so far, so that `onContinue` holds only what the click and the time
    // after it cause.
    ads->calls.clear();

    clickCentre(*home()->loadBtn);
    EXPECT_FALSE(playing(HomeView::MENU_BGM));
    stage->advance(DELAYED_TRANSITION_MS);

    ASSERT_EQ(main->currentViewName(), "PlayView");
    EXPECT_EQ(loadEvents, c.loadEvents);
    EXPECT_EQ(ads->calls, c.onContinue);
    EXPECT_EQ(play()->statusData()->get("talkContent").toString(), c.savedGame ? SAVED_LINE : FIRST_LINE);
}

// The Windows row has an extension that is both supported and ready, so its empty lists can come
// only from the system's name. In the last row nothing was saved, and the continue button starts
// at the first line.
INSTANTIATE_TEST_SUITE_P(
    Platforms, ContinueTest,
    ::testing::Values(
        AdCase{"ReadyInterstitialIsShown",
               "Android Linux 5.10",
               true,
               true,
               true,
               CONFIGURE,
               {"isInterstitialReady", "showInterstitial"},
               1},
        AdCase{"MissingInterstitialIsAskedFor",
               "Android Linux 5.10",
               true,
               false,
               true,
               CONFIGURE,
               {"isInterstitialReady", "cacheInterstitial"},
               1},
        AdCase{"UnsupportedDeviceIsLeftUnconfigured",
               "iPhone OS 7.0",
               false,
               true,
               true,
               {"isSupported", "cacheInterstitial"},
               {"isInterstitialReady", "showInterstitial"},
               1},
        AdCase{"WindowsCallsNothing", "Windows 10", true, true, true, {}, {}, 1},
        AdCase{"NoSavedGameStartsANewOneWithoutAnAd", "Android Linux 5.10", true, true, false, CONFIGURE, {}, 0}),
    [](const ::testing::TestParamInfo<AdCase>& info) { return std::string(info.param.name); });

TEST_F(BootFixture, ContinuingWaitsHalfASecondBeforeTheScreensSlide) {
    bootToHome();
    saveAGameAndQuit();
    const auto menu = home();
    clickCentre(*menu->loadBtn);
    // Index 1 puts the restored game above the home screen, whereas a new game slides in below it.
    const auto restored = std::dynamic_pointer_cast<engine::PlayView>(main->gameView()->getChildAt(1));
    ASSERT_NE(restored, nullptr);

    // 400 ms lies inside the 500 ms delay. The second advance brings the total to 1100 ms, past
    // the delay and the 500 ms slide.
    stage->advance(400);
    EXPECT_DOUBLE_EQ(menu->y(), 0) << "the home screen stays in place during the delay";
    EXPECT_DOUBLE_EQ(restored->y(), HEIGHT) << "the play screen waits just below the stage";
    stage->advance(DELAYED_TRANSITION_MS - 400);
    EXPECT_DOUBLE_EQ(restored->y(), 0);
    EXPECT_EQ(screens(), std::vector<std::string>{"PlayView"});
}

}  // namespace
}  // namespace boot_test
