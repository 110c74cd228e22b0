// A story edited while it plays: the reload puts the new story and changed pictures in place and
// the play screen goes on at the same motion, keeping the scene, the user values and the choice;
// a story that does not parse is reported and the old one plays on.
#include "PlayFixture.h"
#include "app/events/DataEvent.h"
#include "engine/StoryReloader.h"
#include "engine/view/HomeView.h"
#include "platform/assets/PictureCache.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayContainer.h"
#include "platform/fs/FileSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace play_test {
namespace {

using Marks = std::vector<std::string>;

std::string story(const std::vector<std::string>& motions) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<data>\n";
    for (const std::string& motion : motions) text += "    <motion>" + motion + "</motion>\n";
    return text + "</data>\n";
}

// Each of the four motions opens with its own mark, so the marks list shows which motions ran, in
// what order and how often. This one also leaves a background and n = 1 behind for a reload to
// keep.
const std::string FIRST =
    "mark(\"A\"); changeBg(\"assets/Background/room.png\"); setValue(\"n\", 1); talk(\"林夏\", \"早。\");";
// Adding to n makes a repeated run visible: n goes from 1 to 2 here and would read 3 if a reload
// ran this motion again.
const std::string SECOND =
    "mark(\"B\"); setValue(\"n\", getValue(\"n\") + 1); talk(\"林夏\", \"去哪里？\"); showOptions([\"海边\", "
    "\"山上\"]);";
// The line is put together from lastSelect when the motion runs, so after a reload it can read
// "选了海边。" only if the choice was kept.
const std::string THIRD = "mark(\"C\"); talk(\"林夏\", \"选了\" + lastSelect + \"。\");";
const std::string FOURTH = "mark(\"D\"); talk(\"\", \"完。\");";

class PlayReloadTest : public PlayFixture {
protected:
    void SetUp() override {
        // The base set-up has to come first, because dir is read two lines below.
        PlayFixture::SetUp();
        _applicationDirectory = platform::FileSystem::applicationDirectory();
        platform::FileSystem::setApplicationDirectory(dir.string());
    }
    void TearDown() override {
        PlayFixture::TearDown();
        // The directory is set through a static call and so outlives the fixture; unless it is put
        // back, the next test in this process would start with this test's folder.
        platform::FileSystem::setApplicationDirectory(_applicationDirectory);
    }

    // Plays the first version up to the third motion, past the choice of "海边".
    PlayViewPtr playToTheThird() {
        // The file is put back to the first version on each call, so a test can call this once per
        // case in a loop, whatever the case before wrote.
        writeStory(story({FIRST, SECOND, THIRD, FOURTH}));
        newProgramRun();
        reloader.emplace();
        PlayViewPtr play = makePlay();
        play->start();
        clickOnTo(1);
        // Button 0 is "海边", the first option of SECOND. Choosing it takes the story from motion 1
        // to motion 2, the count expected below.
        clickCentre(*play->optionsPanel->btns()[0]);
        typeOut();
        EXPECT_EQ(runner()->count, 2);
        // Emptied last, so that what a test later finds in marks and diagnostics comes from the
        // reload and the clicks after it, not from the way here.
        marks.clear();
        diagnostics.clear();
        return play;
    }

    bool reload(const PlayViewPtr& screen) {
        // It starts as false, so a reload that throws before it returns cannot pass for one that
        // worked.
        bool done = false;
        stage->loop->runGuarded([&] { done = reloader->reload(screen); });
        // Work the reload may have left to the background is finished before the caller looks at
        // the screen or rewrites a file.
        stage->loop->waitForBackgroundWork();
        return done;
    }

    // Optional so that playToTheThird can build a fresh reloader in each pass, after the new
    // program run has begun.
    std::optional<engine::StoryReloader> reloader;

private:
    std::string _applicationDirectory;
};

TEST_F(PlayReloadTest, AnEditBeforeOrOnTheCurrentLineGoesOnAtTheSameMotion) {
    struct Edit {
        const char* name;
        std::vector<std::string> motions;
        // A motion's number counts from 0, as runner()->count does: the third motion is 2.
        int32_t continuesAt;
        std::string line;
        const char* reported;
    };
    const std::string reworded = "mark(\"C\"); talk(\"林夏\", \"你选的是\" + lastSelect + \"。\");";
    // The three cases cover the ways to find the place again. With a motion put in before it,
    // THIRD is found by its text and 2 becomes 3. With THIRD itself reworded there is no text to
    // match, so the number 2 is kept and the new wording runs. With nothing edited, both number
    // and text still fit.
    const std::vector<Edit> edits = {
        {"a line before it",
         {FIRST, "mark(\"new\"); talk(\"\", \"新的。\");", SECOND, THIRD, FOURTH},
         3,
         "选了海边。",
         "assets/Main.xml: reloaded; motion 2 is now motion 3, found by its text"},
        {"the current line",
         {FIRST, SECOND, reworded, FOURTH},
         2,
         "你选的是海边。",
         "assets/Main.xml: reloaded; motion 2 was edited or removed; going on at motion 2"},
        {"nothing", {FIRST, SECOND, THIRD, FOURTH}, 2, "选了海边。", "assets/Main.xml: reloaded; motion 2 goes on"},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        PlayViewPtr play = playToTheThird();
        writeStory(story(edit.motions));
        ASSERT_TRUE(reload(play));
        EXPECT_EQ(runner()->count, edit.continuesAt);
        // The marks were emptied before the reload, so a single "C" means the current motion ran
        // once more and none of the earlier ones were replayed to rebuild the scene.
        EXPECT_EQ(marks, Marks{"C"});
        EXPECT_FALSE(play->isFading()) << "a reload runs no fade";
        typeOut();
        EXPECT_EQ(typed(*play), edit.line) << "lastSelect is kept";
        // FIRST set 1 and SECOND added 1. A value of 1 or 3 would mean that one of them had been
        // run again.
        EXPECT_EQ(play->getValue(Value("n")).toNumber(), 2) << "the user values are kept";
        EXPECT_EQ(play->statusData()->get("bgUrl").toString(), ROOM) << "the scene is rebuilt from its record";
        EXPECT_TRUE(diagnosed(edit.reported)) << ::testing::PrintToString(diagnostics);
        // The click must lead to FOURTH by the new numbering: motion 4 in the case with the added
        // line, motion 3 in the others.
        clickScene();
        EXPECT_EQ(marks, (Marks{"C", "D"})) << "the story goes on in the new version";
        // Taken off the stage so that the next pass puts its play screen on an empty one.
        stage->stage->removeChild(play);
    }
}

// The scene is built again from the pictures it showed, not decoded anew, even with nothing
// kept in the cache; a picture hidden afterwards is let go by its view.
TEST_F(PlayReloadTest, AReloadShowsTheScenesPicturesAgainWithoutDecodingThem) {
    writeStory(
        story({"changeBg(\"assets/Background/room.png\"); showChar(\"assets/Face/girl.png\"); "
               "showPic(\"assets/Pic/letter.png\"); talk(\"林夏\", \"信。\");",
               "hidePic(); talk(\"林夏\", \"收好了。\");"}));
    newProgramRun();
    reloader.emplace();
    PlayViewPtr play = makePlay();
    play->start();
    typeOut();
    platform::PictureCache& cache = app::SingletonManager::bulkLoader()->pictures();
    cache.setBudget(1);  // the cache itself keeps nothing
    // Read after the scene is complete, so that the comparison below counts just the waits caused
    // by the reload.
    const uint64_t waited = cache.waitCount();
    const auto letterOf = [&] {
        const auto bitmap = std::dynamic_pointer_cast<platform::Bitmap>(play->picView->content());
        return bitmap ? bitmap->pixelData() : nullptr;
    };
    // A weak pointer watches the pixels without owning them, and the shared one returned by
    // letterOf is gone at the end of this statement. The check below also catches a missing
    // picture: a null result would leave the pointer expired from the start.
    const std::weak_ptr<platform::PixelData> letter = letterOf();
    ASSERT_FALSE(letter.expired());

    ASSERT_TRUE(reload(play));
    EXPECT_EQ(cache.waitCount(), waited) << "no picture of the scene was decoded again";
    // This compares pointers, not pixels: the picture view must hold the very object it held
    // before, so an equal picture decoded afresh would fail.
    EXPECT_EQ(letterOf(), letter.lock());
    EXPECT_TRUE(play->picView->visible());

    // The second motion calls hidePic, which should make the view drop its content.
    clickScene();
    typeOut();
    EXPECT_FALSE(play->picView->content());
    EXPECT_LE(letter.use_count(), 1)
        << "no node holds the hidden picture; at most the cache, as the last one asked for";
}

TEST_F(PlayReloadTest, AReplacedPictureIsShownAfterTheReload) {
    PlayViewPtr play = playToTheThird();
    // Reads the top left pixel of the picture the background holds, not of the rendered screen.
    // With no bitmap the result is 0, which is fully transparent and so cannot pass for the opaque
    // SKY.
    const auto colour = [&] {
        const auto bitmap = std::dynamic_pointer_cast<platform::Bitmap>(play->bg->content());
        return bitmap ? bitmap->pixelData()->getPixel(0, 0) : 0u;
    };
    ASSERT_EQ(colour(), SKY);
    // The new picture goes to the same path, so the story text stays as it was and the file's
    // content is the one thing that changed.
    platform::PngCodec::encodeFile(*platform::PixelData::make(160, 90, NIGHT_SKY), (dir / ROOM).string());
    ASSERT_TRUE(reload(play));
    EXPECT_EQ(colour(), NIGHT_SKY);
    EXPECT_TRUE(diagnosed("reloaded with 1 changed file")) << ::testing::PrintToString(diagnostics);

    // A picture that no longer decodes keeps the one loaded before.
    std::ofstream(dir / ROOM, std::ios::trunc) << "not a picture";
    // The reload still succeeds: a picture that cannot be decoded is reported, but does not stop
    // the story from being taken over.
    ASSERT_TRUE(reload(play));
    EXPECT_EQ(colour(), NIGHT_SKY);
    EXPECT_TRUE(diagnosed("the earlier file stays"));

    // Cut short with its header intact, the file still reads as a picture of its size; the
    // pixels on screen stay until a file decodes whole.
    const std::filesystem::path whole = dir / "whole.png";
    // Noise, so that half of the file lies well past its header.
    const auto noise = platform::PixelData::make(160, 90, SKY);
    // Pixel (0, 0) is skipped and stays SKY, because that is the pixel colour() reads once the
    // whole file is shown at the end. The largest noise value is 159 * 7919 + 89 * 104729 =
    // 10580002, below 0x1000000, so it never spills into the alpha byte.
    for (int y = 0; y < 90; ++y)
        for (int x = (y == 0 ? 1 : 0); x < 160; ++x)
            noise->setPixel(x, y, 0xFF000000u | uint32_t(x * 7919 + y * 104729));
    platform::PngCodec::encodeFile(*noise, whole.string());
    const std::uintmax_t size = std::filesystem::file_size(whole);
    std::filesystem::copy_file(whole, dir / ROOM, std::filesystem::copy_options::overwrite_existing);
    // Only the copy is cut; whole.png stays complete for the last step.
    std::filesystem::resize_file(dir / ROOM, size / 2);
    // The same message was already reported for the undecodable file above, so without this the
    // check below would pass on the old entry.
    diagnostics.clear();
    ASSERT_TRUE(reload(play));
    EXPECT_EQ(colour(), NIGHT_SKY);
    EXPECT_TRUE(diagnosed("the earlier file stays")) << ::testing::PrintToString(diagnostics);

    std::filesystem::copy_file(whole, dir / ROOM, std::filesystem::copy_options::overwrite_existing);
    // SKY now comes from the noise picture's one kept pixel, which tells this load apart from the
    // NIGHT_SKY shown until here.
    ASSERT_TRUE(reload(play));
    EXPECT_EQ(colour(), SKY);
}

TEST_F(PlayReloadTest, AStoryThatDoesNotParseIsReportedAndTheOldOnePlaysOn) {
    struct Broken {
        const char* name;
        std::string markup;  // "" with `remove`: the file is gone
        bool remove;
        const char* reported;
    };
    const std::vector<Broken> cases = {
        {"a tag left open", "<?xml version=\"1.0\"?>\n<data>\n    <motion>talk(\"\", \"x\");\n</data>\n", false,
         "assets/Main.xml:3:5: error: <motion> is never closed: add </motion>"},
        {"an empty file", "", false, "assets/Main.xml:1:1: error: the story is not well-formed XML"},
        {"half a file", story({FIRST, SECOND, THIRD}).substr(0, 120), false, "> is never closed"},
        {"another root", "<story><motion/></story>", false, "assets/Main.xml:1: error: the root element is <story>"},
        {"deleted", "", true, "assets/Main.xml: error: missing: the story document"},
    };
    for (const Broken& broken : cases) {
        SCOPED_TRACE(broken.name);
        PlayViewPtr play = playToTheThird();
        if (broken.remove)
            std::filesystem::remove(dir / "assets" / "Main.xml");
        else
            writeStory(broken.markup);
        // Nothing may have changed on screen after this: no mark is added, and the line typed
        // before the reload still stands without being typed again.
        EXPECT_FALSE(reload(play));
        EXPECT_TRUE(diagnosed(broken.reported)) << ::testing::PrintToString(diagnostics);
        EXPECT_TRUE(diagnosed("assets/Main.xml: not reloaded; the story that was playing goes on"))
            << ::testing::PrintToString(diagnostics);
        // dir is the absolute path of the test's folder; messages may carry only the path relative
        // to it.
        EXPECT_FALSE(diagnosed(dir.string())) << "the story's files are named as the story names them";
        EXPECT_TRUE(marks.empty()) << "nothing ran again";
        EXPECT_EQ(typed(*play), "选了海边。");
        clickScene();
        EXPECT_EQ(marks, Marks{"D"}) << "the old story plays on";

        // Written again whole, it reloads.
        writeStory(story({FIRST, SECOND, THIRD, FOURTH, "mark(\"E\");"}));
        EXPECT_TRUE(reload(play));
        EXPECT_EQ(runner()->count, 3);
        stage->stage->removeChild(play);
    }
}

TEST_F(PlayReloadTest, AMotionThatDoesNotCompileIsReportedAtItsLineAndTheOldStoryPlaysOn) {
    PlayViewPtr play = playToTheThird();
    writeStory(story({FIRST, SECOND, "mark(\"C\"); talk(\"林夏\", \"坏了。\";", FOURTH}));
    EXPECT_FALSE(reload(play));
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(diagnosed("assets/Main.xml:5:28: error: SyntaxError")) << ::testing::PrintToString(diagnostics);
    EXPECT_TRUE(diagnosed("; the story that was playing goes on"));
    EXPECT_TRUE(marks.empty()) << "nothing ran again";
    typeOut();
    EXPECT_EQ(typed(*play), "选了海边。");
    // The loader's document is what a new play screen is built with, so it too must still be the
    // old one, not just the story on show.
    EXPECT_EQ(app::SingletonManager::bulkLoader()->getXml(PlayView::MAIN_XML)->markup.find("坏了"), std::string::npos)
        << "a new game would not start the broken story";
    clickScene();
    EXPECT_EQ(marks, Marks{"D"});
}

TEST_F(PlayReloadTest, TheHomeScreenIsBuiltAgain) {
    writeStory(story({FIRST, SECOND}));
    newProgramRun();
    reloader.emplace();
    const auto home = ui::Component::create<engine::HomeView>();
    stage->stage->addChild(home);
    stage->flush();
    writeStory(story({SECOND, FIRST}));
    bool done = false;
    // Called directly because the fixture's own reload takes a play screen.
    stage->loop->runGuarded([&] { done = reloader->reload(home); });
    EXPECT_TRUE(done);
    EXPECT_EQ(home->parent(), nullptr) << "the old home screen went";
    // With the old screen off the stage, one child means that exactly one new screen took its
    // place; the assertion also keeps getChildAt(0) in range.
    ASSERT_EQ(stage->stage->numChildren(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<engine::HomeView>(stage->stage->getChildAt(0)));
    const auto motions = app::SingletonManager::bulkLoader()->getXml(PlayView::MAIN_XML);
    ASSERT_TRUE(motions);
    EXPECT_NE(motions->markup.find("<motion>mark(\"B\")"), std::string::npos) << "a new game starts the new story";
    // The new file swapped the two motions, so B standing before A tells it from the first
    // version.
    EXPECT_LT(motions->markup.find("mark(\"B\")"), motions->markup.find("mark(\"A\")"));
}

// The document the reload read and checked is the very one played, by the screen on show and by
// every play screen made later; nothing reads Main.xml again behind the check.
TEST_F(PlayReloadTest, TheCheckedDocumentIsTheOnePlayedByEveryScreen) {
    PlayViewPtr play = playToTheThird();
    writeStory(story({FIRST, SECOND, THIRD, FOURTH, "mark(\"E\");"}));
    ASSERT_TRUE(reload(play));
    // Kept as a pointer, so the checks below ask for the same document object; a second read of
    // the file with equal text would not pass.
    const platform::XmlDocumentPtr held = app::SingletonManager::bulkLoader()->getXml(PlayView::MAIN_XML);
    ASSERT_TRUE(held);
    EXPECT_EQ(runner()->scriptDic()->get(PlayView::MAIN_XML).asXml(), held) << "the screen on show plays it";
    stage->stage->removeChild(play);
    // No new program run comes before this, so the screen is built from the loader as the reload
    // left it.
    PlayViewPtr next = makePlay();
    EXPECT_EQ(runner()->scriptDic()->get(PlayView::MAIN_XML).asXml(), held) << "a new play screen plays it";
}

// The reloader tells the screen and lets it decide; a screen that cannot take the story refuses
// it, and then the loader keeps the story that was playing.
TEST_F(PlayReloadTest, EachScreenDecidesWhatAReloadMeansForIt) {
    writeStory(story({FIRST, SECOND}));
    newProgramRun();
    reloader.emplace();
    struct Case {
        const char* name;
        bool refuses;
    };
    for (const Case c : {Case{"takes it", false}, Case{"refuses it", true}}) {
        SCOPED_TRACE(c.name);
        // Taken afresh in each pass: in the second one it is the document that the first pass put
        // in place.
        const platform::XmlDocumentPtr before = app::SingletonManager::bulkLoader()->getXml(PlayView::MAIN_XML);
        ASSERT_TRUE(before);
        // A bare container stands in for a screen, so what happens is decided by the listener
        // below and by nothing a play or home screen does itself.
        auto screen = std::make_shared<platform::DisplayContainer>();
        platform::Value told;
        screen->addEventListener(engine::StoryReloader::STORY_RELOADED, [&](platform::Event& event) {
            told = dynamic_cast<const app::DataEvent&>(event).data();
            // Preventing the event's default is how a screen refuses; reload then returns false
            // and the loader goes back to the earlier document.
            if (c.refuses) event.preventDefault();
        });
        // The last motion differs between the passes, so the second file is a real change from the
        // first.
        writeStory(story({SECOND, FIRST, c.refuses ? THIRD : FOURTH}));
        // Starts as true, so the refusing case passes only if reload really returns false.
        bool done = true;
        stage->loop->runGuarded([&] { done = reloader->reload(screen); });
        EXPECT_EQ(done, !c.refuses);
        ASSERT_TRUE(told.isXml()) << "the screen was told, with the new document";
        const platform::XmlDocumentPtr held = app::SingletonManager::bulkLoader()->getXml(PlayView::MAIN_XML);
        if (c.refuses)
            EXPECT_EQ(held, before) << "the story that was playing stays";
        else
            EXPECT_EQ(held, told.asXml()) << "later screens play what the screen was told";
    }
}

}  // namespace
}  // namespace play_test
