/*
 * Boots the whole program on the fixture's headless stage and follows it from the loading screen
 * to the home screen. The tests share the fixture's order: boot() creates the program, then
 * advancing the virtual clock lets the files load and the screens slide, so what a test sees
 * depends on how far it has advanced. They check how files are divided between the sound library
 * and the loader, when the home screen arrives and where it puts its parts, the space bar's screen
 * capture, and a start that fails.
 */
#include "BootFixture.h"

#include "app/application/ApplicationBase.h"
#include "platform/assets/ProgressEvent.h"
#include "ui/ZuvelUI.h"

namespace boot_test {
namespace {

using engine::HomeView;

TEST_F(BootFixture, StartSetsUpTheStageAndTheToolkitAndShowsTheLoadingScreen) {
    boot();
    EXPECT_EQ(app::ApplicationBase::instance(), main) << "the frame's start-up ran";
    EXPECT_EQ(stage->stage->scaleMode(), "noScale");
    EXPECT_EQ(stage->stage->align(), "TL");
    EXPECT_EQ(ui::ZuvelUI::stage(), stage->stage);
    EXPECT_NE(ui::ZuvelUI::theme(), nullptr);

    ASSERT_NE(main->gameView(), nullptr);
    EXPECT_EQ(main->gameView()->parent(), stage->stage.get()) << "the boot view sits directly on the stage";
    EXPECT_EQ(main->currentViewName(), "LoadingView");
    EXPECT_EQ(main->gameView()->loadingView->title->text(), "loading...");

    stage->flush();
    // The clock has not moved since boot(), so this is still the loading screen. Comparing middles
    // (500 and 300) keeps the check independent of the title's own size.
    const platform::Rect title = main->gameView()->loadingView->title->getBounds(stage->stage.get());
    EXPECT_DOUBLE_EQ(title.x + title.width / 2, WIDTH / 2.0);
    EXPECT_DOUBLE_EQ(title.y + title.height / 2, HEIGHT / 2.0);
}

TEST_F(BootFixture, LowerCaseMp3FilesBecomeSoundsAndEveryOtherFileGoesToTheLoader) {
    boot();
    platform::SoundLibrary& sounds = platform::SoundLibrary::instance();
    const auto loader = app::SingletonManager::bulkLoader();
    stage->advance(TRANSITION_MS);

    // The fixture writes six files: the two named here end in lower-case .mp3 and go to the sound
    // library, which leaves the four that the loader counts below.
    for (const char* sound : {HomeView::MENU_BGM, THEME}) {
        EXPECT_TRUE(sounds.has(sound)) << sound;
        EXPECT_TRUE(sounds.isReady(sound)) << sound;
        EXPECT_FALSE(loader->has(sound)) << sound;
    }
    EXPECT_FALSE(sounds.has(LOUD));
    EXPECT_NE(loader->getBytes(LOUD), nullptr) << "the capitalised extension is an ordinary file";
    EXPECT_NE(loader->getBitmap(HomeView::MENU_BG), nullptr);
    EXPECT_NE(loader->getBitmap(ROOM), nullptr);
    EXPECT_NE(loader->getXml(engine::PlayView::MAIN_XML), nullptr);
    EXPECT_EQ(loader->totalCount(), 4);
}

TEST_F(BootFixture, TheHomeScreenComesOnlyAfterTheLastFileHasLoaded) {
    boot();
    const auto loader = app::SingletonManager::bulkLoader();
    std::vector<int> loadedAtProgress;
    // Attached after boot() and still told of file 1, because loading moves on only when the clock
    // is advanced. An advance before this line would lose events.
    loader->addEventListener(platform::ProgressEvent::PROGRESS, [&](platform::Event& e) {
        loadedAtProgress.push_back(static_cast<platform::ProgressEvent&>(e).loaded());
        EXPECT_EQ(screens(), std::vector<std::string>{"LoadingView"}) << "after file " << loadedAtProgress.size();
    });

    // One millisecond is enough for all four files, since the fixture's loop finishes background
    // work before the clock moves, but far too short for the slide to end.
    stage->advance(1);
    EXPECT_EQ(loadedAtProgress, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(screens(), (std::vector<std::string>{"HomeView", "LoadingView"}))
        << "sliding in below the loading screen";

    stage->advance(TRANSITION_MS);
    EXPECT_EQ(screens(), std::vector<std::string>{"HomeView"});
    EXPECT_EQ(main->currentViewName(), "HomeView");
}

TEST_F(BootFixture, TheHomeScreenLaysItsButtonsOutOverTheCoveringMenuPicture) {
    bootToHome();
    stage->flush();
    const auto view = home();
    const platform::Rect start = view->startBtn->getBounds(stage->stage.get());
    const platform::Rect load = view->loadBtn->getBounds(stage->stage.get());
    EXPECT_EQ(view->startBtn->text(), "开始游戏");
    EXPECT_EQ(view->loadBtn->text(), "继续游戏");
    // Both buttons are 200 × 48. The start button is centred on the stage (500, 300), and the
    // other stands 12 below it: 324 + 12 = 336.
    EXPECT_DOUBLE_EQ(start.x, 400);
    EXPECT_DOUBLE_EQ(start.x + start.width, 600);
    EXPECT_DOUBLE_EQ(start.y, 276);
    EXPECT_DOUBLE_EQ(start.y + start.height, 324);
    EXPECT_DOUBLE_EQ(load.x, 400);
    EXPECT_DOUBLE_EQ(load.x + load.width, 600);
    EXPECT_DOUBLE_EQ(load.y, 336);
    EXPECT_DOUBLE_EQ(load.y + load.height, 384);

    // A 200 × 100 picture covering 1000 × 600: 1200 × 600, centred, its sides beyond the edges.
    const auto skin = std::dynamic_pointer_cast<ui::DisplayResizer>(view->bgSkin());
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->contentScaleMode(), "fullFill");
    ASSERT_NE(skin->content(), nullptr);
    // The larger of the scales 1000 / 200 = 5 and 600 / 100 = 6 wins, so the width becomes 1200
    // and x is (1000 - 1200) / 2 = -100.
    const platform::Rect picture = skin->content()->getBounds(stage->stage.get());
    EXPECT_DOUBLE_EQ(picture.x, -100);
    EXPECT_DOUBLE_EQ(picture.y, 0);
    EXPECT_DOUBLE_EQ(picture.width, 1200);
    EXPECT_DOUBLE_EQ(picture.height, 600);

    EXPECT_TRUE(playing(HomeView::MENU_BGM));
}

TEST_F(BootFixture, TheSpaceBarCapturesTheBootViewToTheDesktop) {
    bootToHome();
    stage->loop->runGuarded([&] { stage->stage->keyDown(32); });
    std::vector<fs::path> shots;
    // directory_iterator throws if the directory does not exist, so a capture that left nothing
    // behind cannot pass as an empty list.
    for (const auto& entry : fs::directory_iterator(dir / "desktop")) shots.push_back(entry.path());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].extension(), ".jpg");
    const auto picture = platform::JpegCodec::decodeFile(shots[0].string());
    EXPECT_EQ(picture->width(), WIDTH);
    EXPECT_EQ(picture->height(), HEIGHT);
}

TEST_F(BootFixture, AMissingAssetsDirectoryStopsTheStartWithItsPath) {
    // SetUp has already written the assets, so they must be removed before boot(). When the start
    // throws, `main` is never assigned and stays null, which TearDown's reset() accepts.
    fs::remove_all(dir / "assets");
    try {
        boot();
        FAIL() << "the start went on without assets";
    } catch (const platform::FileError& e) {
        EXPECT_NE(std::string(e.what()).find((dir / "assets").string()), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace boot_test
