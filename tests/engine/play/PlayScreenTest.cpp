// The screen side: elements, stacking order, layout at 1280 × 720 and after a resize, where the
// player's clicks go, and headless pictures of the screen checked by pixel probes.
#include "PlayFixture.h"
#include "platform/codec/PngCodec.h"
#include "platform/display/PixelData.h"
#include "platform/render/Renderer.h"
#include "ui/ZuvelTheme.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace play_test {
namespace {

using ui::Component;

class PlayScreenTest : public PlayFixture {};

TEST_F(PlayScreenTest, ChildrenStackInTheirBuildingOrder) {
    useStory("lines.xml");
    PlayViewPtr play = makePlay();
    // Later children are drawn over earlier ones and are reached first by the pointer, so this
    // order decides both what covers what and which element gets a click. A new child has to be
    // added here at its place.
    const std::vector<platform::DisplayNodePtr> order = {
        play->bgSkin(),    play->bg,           play->dialogText,   play->charView,
        play->characters,  play->nameLable,    play->fadeView,     play->picView,
        play->pauseBtn,    play->saveTipLabel, play->optionsPanel, play->pauseMenuView,
        play->backlogView, play->autoMark,     play->skipMark,     play->shakeBand};
    // Checked first, so that the loop stays within range and an extra child at the end does not go
    // unnoticed.
    ASSERT_EQ(play->numChildren(), static_cast<int>(order.size()));
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(play->getChildAt(static_cast<int>(i)), order[i]) << i;
    EXPECT_EQ(play->shakeManager->target(), play);
    EXPECT_FALSE(play->pauseMenuView->visible());
    EXPECT_FALSE(play->backlogView->visible());
    EXPECT_FALSE(play->autoMark->visible());
    EXPECT_FALSE(play->skipMark->visible());
    EXPECT_TRUE(play->optionsPanel->visible()) << "empty, but shown, until the first choice";
    // The overlay and the save tip are hidden by alpha, not by visible. They stay in reach of the
    // pointer, which is why the routing tests below find that the unseen tip still takes clicks.
    EXPECT_EQ(play->fadeView->alpha(), 0);
    EXPECT_EQ(play->saveTipLabel->alpha(), 0);
    EXPECT_EQ(play->pauseBtn->text(), "菜单");
    EXPECT_EQ(play->saveTipLabel->text(), "已保存!");
    EXPECT_EQ(runner()->scriptDic()->get(PlayView::MAIN_XML).asXml(),
              app::SingletonManager::bulkLoader()->getXml(PlayView::MAIN_XML))
        << "building registers the loader's story document";
}

// One expected place on the screen. The element is picked by a function, so a table can name
// members of different types and is applied to whichever play screen is passed in.
struct Box {
    const char* name;
    std::function<ui::ComponentPtr(const PlayView&)> element;
    double x, y, width, height;
};

void expectLayout(const PlayView& play, const std::vector<Box>& boxes) {
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.name);
        const ui::ComponentPtr element = box.element(play);
        // Positions are compared exactly because they are expected on whole pixels; sizes keep
        // their fractions, such as 57.6, and get a small tolerance.
        EXPECT_EQ(element->x(), box.x);
        EXPECT_EQ(element->y(), box.y);
        EXPECT_NEAR(element->width(), box.width, 1e-9);
        EXPECT_NEAR(element->height(), box.height, 1e-9);
    }
}

TEST_F(PlayScreenTest, LayoutAt1280x720) {
    useStory("lines.xml");
    PlayViewPtr play = makePlay();
    stage->flush();
    EXPECT_EQ(play->width(), 1280);
    EXPECT_EQ(play->height(), 720);
    // The numbers follow from the stage size with a margin of 10. The dialogue box is 0.3 * 720 =
    // 216 high, so its top is 720 - 216 - 10 = 494. The character is 360 high and stands at 494 -
    // 360 = 134. The pause button is 0.16 * 720 + 10 = 125.2 wide, and 1280 - 125.2 - 10 = 1144.8
    // rounds to 1145; the name plate's 494 - 57.6 = 436.4 rounds to 436.
    expectLayout(*play, {
                            {"background", [](const PlayView& p) { return p.bg; }, 0, 0, 1280, 720},
                            {"dialogue box", [](const PlayView& p) { return p.dialogText; }, 10, 494, 1260, 216},
                            {"name plate", [](const PlayView& p) { return p.nameLable; }, 10, 436, 256, 57.6},
                            {"character", [](const PlayView& p) { return p.charView; }, 10, 134, 512, 360},
                            {"picture", [](const PlayView& p) { return p.picView; }, 384, 108, 512, 360},
                            {"choices", [](const PlayView& p) { return p.optionsPanel; }, 256, 108, 768, 288},
                            {"pause button", [](const PlayView& p) { return p.pauseBtn; }, 1145, 10, 125.2, 57.6},
                            {"save tip", [](const PlayView& p) { return p.saveTipLabel; }, 10, 10, 125.2, 57.6},
                            {"fade overlay", [](const PlayView& p) { return p.fadeView; }, 0, 0, 1280, 720},
                            {"pause menu", [](const PlayView& p) { return p.pauseMenuView; }, 0, 0, 1280, 720},
                        });
}

TEST_F(PlayScreenTest, AfterAResizeTheNamePlateAndTheCharacterStillStandOnTheDialogueBox) {
    useStory("lines.xml");
    PlayViewPtr play = makePlay();
    // The new height gives a dialogue box of 0.3 * 600 = 180 with its top at 410. The elements
    // standing on it must be placed from that new top: the character at 410 - 300 = 110 and the
    // plate at 410 - 48 = 362.
    stage->resizeStage(1000, 600);
    stage->flush();
    expectLayout(*play, {
                            {"dialogue box", [](const PlayView& p) { return p.dialogText; }, 10, 410, 980, 180},
                            {"name plate", [](const PlayView& p) { return p.nameLable; }, 10, 362, 200, 48},
                            {"character", [](const PlayView& p) { return p.charView; }, 10, 110, 400, 300},
                            {"pause button, sized from the new height", [](const PlayView& p) { return p.pauseBtn; },
                             884, 10, 106, 48},
                        });
    // An exact match is possible at this size because the plate is 48 high, a whole number. At 720
    // it ends at 436 + 57.6 = 493.6, a fraction above the box at 494.
    EXPECT_EQ(play->nameLable->y() + play->nameLable->height(), play->dialogText->y());
    EXPECT_EQ(play->charView->y() + play->charView->height(), play->dialogText->y());

    // Going back must give the first numbers again, so the layout is worked out from the stage
    // size and does not build on the previous places.
    stage->resizeStage(1280, 720);
    stage->flush();
    EXPECT_EQ(play->charView->y(), 134) << "and back again";
    EXPECT_EQ(play->nameLable->y(), 436);
}

class PlayRoutingTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        useStory("routing.xml");
        play = makePlay();
        play->start();
        // Text typed and layout flushed before a test clicks, because the cases aim at fixed
        // points on the line and on the elements.
        typeOut();
        stage->flush();
    }

    // Whether a click at the point was a next input: the story moves on by one motion.
    bool moves(double x, double y) {
        // Exactly one step counts: a click that ran two motions would fail just like one that ran
        // none. Each successful call leaves the story one motion further, so the order of calls
        // matters.
        const int before = runner()->count;
        click(x, y);
        return runner()->count == before + 1;
    }

    PlayViewPtr play;
};

TEST_F(PlayRoutingTest, ClicksGoToTheNextInputOrAreTakenByTheirElement) {
    struct Case {
        const char* what;
        double x, y;
        bool next;
    };
    // The points come from the layout at 1280 × 720. The first button spans 98 to 155.6 and the
    // second starts at 165.6, so y = 160 lies in the gap. (138, 465) and (72, 38) are about the
    // middle of the name plate and of the save tip, where their text is. (1150, 300) lies to the
    // right of the character, the picture and the choices.
    const std::vector<Case> cases = {
        {"the character picture falls through to the background", 300, 300, true},
        {"the centred picture falls through", 640, 400, true},
        {"the dialogue box's text", 40, 515, true},
        {"a part of the dialogue box without text falls through", 1200, 690, true},
        {"between the choice buttons falls through", 640, 160, true},
        {"the name plate's text is taken by the plate", 138, 465, false},
        {"the invisible save tip's text is taken by the tip", 72, 38, false},
        {"the background", 1150, 300, true},
    };
    for (const Case& c : cases) EXPECT_EQ(moves(c.x, c.y), c.next) << c.what;
    // Asks for the target itself, since moving the story on looks the same whether the dialogue
    // box or the background took the click.
    EXPECT_EQ(stage->stage->pointerTargetAt(40, 515), play->dialogText->textField.get())
        << "a click on the line reaches the dialogue box through its text";
    EXPECT_EQ(stage->stage->pointerTargetAt(1200, 690), play->bg.get()) << "elsewhere in the box it falls through";
    EXPECT_TRUE(play->lastSelect().isNull()) << "no click reached a choice";
}

// Before the first background picture the background still takes the clicks that fall through
// to it, and draws nothing a player could see.
TEST_F(PlayFixture, BeforeTheFirstBackgroundClicksMoveTheStoryOnAndNothingMoreIsDrawn) {
    // Uses the plain fixture, because the routing fixture would already have started its own story
    // and screen.
    useStory("no-background.xml");
    PlayViewPtr play = makePlay();
    play->start();
    typeOut();
    stage->flush();
    EXPECT_EQ(stage->stage->pointerTargetAt(1150, 300), play->bg.get());
    click(1150, 300);
    EXPECT_EQ(runner()->count, 1) << "a click on the empty background";
    typeOut();
    click(1200, 690);
    EXPECT_EQ(runner()->count, 2) << "a click on the dialogue box beside its text";

    stage->resizeStage(800, 1000);
    stage->flush();
    // The point is 10 pixels from the new right edge and above the dialogue box, whose top is now
    // 1000 - 300 - 10 = 690. An area still of the old height, or left at another width, is what
    // this looks for.
    EXPECT_EQ(stage->stage->pointerTargetAt(790, 600), play->bg.get()) << "the area follows the screen";
    stage->resizeStage(1280, 720);
    stage->flush();

    auto render = [&] {
        const auto pixels = platform::PixelData::make(1280, 720);
        platform::Renderer renderer;
        renderer.renderStage(*stage->stage, *pixels, platform::Renderer::Redraw::Always);
        return pixels;
    };
    // Drawn before the background's graphics are cleared. Whatever that shape adds to the screen
    // would show as a difference between the two pictures, so they are compared exactly, without a
    // tolerance.
    const auto with = render();
    play->bg->graphics().clear();
    const auto without = render();
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{1150, 300}, {5, 5}, {640, 360}, {1275, 715}})
        EXPECT_EQ(with->getPixel(x, y), without->getPixel(x, y)) << x << ", " << y;
}

TEST_F(PlayRoutingTest, ThePauseMenuOpensFromItsButtonAndItsVeilLetsClicksThrough) {
    // (1207, 38) is the middle of the pause button, which starts at 1145 and is 125.2 wide. The
    // button takes the click, so the story must not move.
    EXPECT_FALSE(moves(1207, 38));
    EXPECT_TRUE(play->pauseMenuView->visible());
    // The point lies on the veil, away from the menu's entries, and beneath it on a part of the
    // dialogue box without text, so the click falls all the way to the background.
    EXPECT_TRUE(moves(1150, 690)) << "a tap on the veil moves the story on beneath the menu";
    EXPECT_TRUE(play->pauseMenuView->visible());
    // The first entry closes the menu.
    clickCentre(*play->pauseMenuView->optionsPanel()->btns()[0]);
    EXPECT_FALSE(play->pauseMenuView->visible());
    EXPECT_FALSE(moves(1207, 38));
    EXPECT_TRUE(play->pauseMenuView->visible()) << "the menu works again";
}

TEST_F(PlayRoutingTest, AfterAFadeToBlackTheControlsStillTakeClicksThroughTheOverlay) {
    // Starts the fade's motion directly by its number. The fade lasts 200 ms, so the 300 ms below
    // run past its end and let the motion after it leave its mark.
    runner()->runScript(Value(13));  // fadeOut(0.2)
    stage->advance(300);
    ASSERT_EQ(marks.back(), "after fade");
    ASSERT_DOUBLE_EQ(play->fadeView->alpha(), 1);
    // The overlay was built beneath the pause button but is now the topmost child and fully
    // opaque. Clicks get past it only if it does not take the pointer itself, which the rest of
    // the test checks.
    EXPECT_EQ(play->getChildIndex(play->fadeView.get()), play->numChildren() - 1);

    EXPECT_FALSE(moves(1207, 38));
    EXPECT_TRUE(play->pauseMenuView->visible()) << "the pause button, unseen, still works";
    clickCentre(*play->pauseMenuView->optionsPanel()->btns()[0]);
    EXPECT_FALSE(play->pauseMenuView->visible());
    EXPECT_TRUE(moves(1150, 300));
    EXPECT_EQ(marks.back(), "15");
}

// ---- pictures ----

// The colour `over` drawn at `alpha` on `under`, both opaque 0xAARRGGBB.
uint32_t blend(uint32_t over, double alpha, uint32_t under) {
    // The alpha byte is fixed at FF, and the loop mixes the three colour bytes. Adding 0.5 makes
    // the cast round to nearest. Black at 0.4 over a channel of 255 gives 0 + 255 * 0.6 + 0.5 =
    // 153.5, stored as 153.
    uint32_t out = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        const double o = (over >> shift) & 0xFF;
        const double u = (under >> shift) & 0xFF;
        out |= static_cast<uint32_t>(o * alpha + u * (1 - alpha) + 0.5) << shift;
    }
    return out;
}

bool near(uint32_t actual, uint32_t expected, int tolerance = 3) {
    // Compares the four bytes one by one, alpha included, so a transparent pixel does not pass for
    // an opaque one. With the default of 3, 0x99 matches 0x9C but not 0x9D. The casts to int
    // matter: an unsigned difference below zero would wrap round to a huge number.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) >
            tolerance)
            return false;
    return true;
}

// The alpha byte is set here so that the theme colours can be compared with opaque pixels.
constexpr uint32_t DARK_BLUE = 0xFF000000 | ui::ZuvelTheme::DARK_BLUE;
constexpr uint32_t BUTTON_BLUE = 0xFF000000 | ui::ZuvelTheme::BLUE;

class PlayPictureTest : public PlayFixture {
protected:
    // Draws the stage and writes it under HUABEN_TEST_OUTPUT/play.
    void snapshot(const std::string& file) {
        // Layout still pending is applied first, so the picture shows the places the probes
        // expect. The pixels stay in the member for the checks that follow, and the file is
        // written before they run, so it is there to look at when one fails.
        stage->flush();
        pixels = platform::PixelData::make(1280, 720);
        platform::Renderer renderer;
        renderer.renderStage(*stage->stage, *pixels, platform::Renderer::Redraw::Always);
        const std::filesystem::path out = std::filesystem::path(HUABEN_TEST_OUTPUT) / "play" / file;
        platform::PngCodec::encodeFile(*pixels, out.string());
    }

    void expectPixel(int x, int y, uint32_t expected, const char* what) {
        // Needs a snapshot first, as pixels is null until then. In the message std::hex comes
        // after the coordinates, so these are printed in decimal and the colours in hexadecimal.
        const uint32_t actual = pixels->getPixel(x, y);
        EXPECT_TRUE(near(actual, expected))
            << what << " at (" << x << ", " << y << "): " << std::hex << actual << " instead of " << expected;
    }

    // Pixels of the box that are nearly `text` (white unless given): drawn text.
    int whitePixels(int x0, int y0, int x1, int y1, uint32_t text = 0xFFFFFFFF) const {
        // The right and lower bounds are left out of the box. The wide tolerance of 30 also counts
        // some of the softened edge pixels of the letters, while flat areas of another colour stay
        // out.
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (near(pixels->getPixel(x, y), text, 30)) ++count;
        return count;
    }

    std::shared_ptr<platform::PixelData> pixels;
};

TEST_F(PlayPictureTest, MidStory) {
    useStory("picture.xml");
    PlayViewPtr play = makePlay();
    play->start();
    typeOut();
    snapshot("play-screen-story.png");

    expectPixel(640, 20, SKY, "the background's sky, scaled to cover the screen");
    expectPixel(700, 420, GRASS, "the background's grass");
    expectPixel(300, 300, FIGURE, "the character");
    // The character's box ends at 494, so 492 is still figure, and 495 a few lines below is
    // already the dialogue box. Together they show that the two meet without a gap.
    expectPixel(300, 492, FIGURE, "the character's feet, on the dialogue box's top edge");
    // The point is inside the character's box, which spans x from 10 to 522, so the picture must
    // be transparent there.
    expectPixel(200, 300, SKY, "beside the figure, the background shows through");
    expectPixel(1200, 690, blend(DARK_BLUE, 0.7, GRASS), "the dialogue box at 0.7 over the background");
    expectPixel(300, 495, blend(DARK_BLUE, 0.7, GRASS), "the dialogue box just under the feet");
    expectPixel(30, 465, blend(DARK_BLUE, 0.8, GRASS), "the name plate at 0.8");
    // Chosen near the button's lower edge, below its label, so that no letter is hit.
    expectPixel(1160, 62, BUTTON_BLUE, "the pause button's face");
    EXPECT_GT(whitePixels(20, 496, 900, 560), 400) << "the typed line";
    // The name is drawn at the plate's 0.8 as well, so its letters are white mixed with the grass,
    // not pure white. The line in the dialogue box is pure white although the box is at 0.7.
    EXPECT_GT(whitePixels(60, 440, 220, 490, blend(0xFFFFFFFF, 0.8, GRASS)), 60)
        << "the speaker's name, on the plate at 0.8";
    EXPECT_GT(whitePixels(1150, 15, 1265, 62), 40) << "\"菜单\"";
    EXPECT_EQ(whitePixels(20, 15, 130, 62), 0) << "the save tip is invisible";
}

TEST_F(PlayPictureTest, ChoicePanel) {
    useStory("picture.xml");
    PlayViewPtr play = makePlay();
    play->start();
    // Runs the next motion, the one with the choices, without a click.
    runner()->runScript();
    typeOut();
    snapshot("play-screen-choices.png");

    // Buttons 57.6 high, the first 10 pixels above the panel's top (108), 10 apart.
    expectPixel(300, 105, BUTTON_BLUE, "the first choice");
    expectPixel(300, 175, BUTTON_BLUE, "the second choice");
    expectPixel(300, 160, SKY, "the gap between them");
    expectPixel(600, 240, SKY, "no third button");
    EXPECT_GT(whitePixels(400, 100, 880, 152), 60) << "\"去灯塔\"";
    EXPECT_GT(whitePixels(400, 168, 880, 220), 60) << "\"回家\"";
}

TEST_F(PlayPictureTest, PauseMenu) {
    useStory("picture.xml");
    PlayViewPtr play = makePlay();
    play->start();
    typeOut();
    play->showPauseMenu();
    snapshot("play-screen-pause-menu.png");

    // The veil is black at 0.4, so 0.6 of the colour beneath is left.
    expectPixel(640, 20, blend(0xFF000000, 0.4, SKY), "the veil darkens the screen");
    // Blended in drawing order: the dialogue box over the grass first, then the veil over the
    // result.
    expectPixel(1200, 690, blend(0xFF000000, 0.4, blend(DARK_BLUE, 0.7, GRASS)), "and the dialogue box");
    for (int i = 0; i < 4; ++i) {
        // The same placing as the choice buttons, cut to whole pixels: 98, 165, 233 and 300. The
        // probe at x = 300 is left of the centred label, and an unmixed button blue there means
        // the veil does not lie over the entry.
        const int top = static_cast<int>(108 + i * 57.6 + 10 * (i - 1));
        expectPixel(300, top + 20, BUTTON_BLUE, "a menu entry, above the veil");
        EXPECT_GT(whitePixels(560, top + 5, 720, top + 52), 40) << "entry " << i;
    }
}

// Pixels of the box that are not opaque black.
int notBlack(const platform::PixelData& pixels, int x0, int y0, int x1, int y1) {
    // Black within the default tolerance of 3 does not count. An empty box, with equal bounds,
    // gives 0, which the shake test relies on for sides that are not uncovered.
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!near(pixels.getPixel(x, y), 0xFF000000)) ++count;
    return count;
}

// The backlog's lines stand at the bottom of its column; above them lie the choice buttons, and
// below the column the dialogue box: the veil hides both.
TEST_F(PlayPictureTest, TheBacklogHidesTheDialogueAndTheChoicesBeneathIt) {
    useStory("reading.xml");
    PlayViewPtr play = makePlay();
    play->start();
    clickOnTo(3);
    typeOut();
    // The choices must really be on the stage beneath the backlog; otherwise finding nothing but
    // black there would prove nothing.
    ASSERT_TRUE(play->optionsPanel->btns()[0]->stage());
    play->showBacklog();
    snapshot("backlog-veil.png");
    EXPECT_EQ(notBlack(*pixels, 256, 100, 1024, 280), 0) << "the choice buttons";
    EXPECT_EQ(notBlack(*pixels, 10, 652, 1270, 710), 0) << "the dialogue box below the column";
    // Shows that the backlog was drawn at all, so the black found above is not just an empty
    // picture.
    EXPECT_GT(whitePixels(128, 400, 1152, 648), 0) << "the backlog's own lines";
}

// Wherever a shake moves the screen away from an edge of the stage, the stage shows black there.
TEST_F(PlayPictureTest, WhatAShakeUncoversIsBlack) {
    useStory("reading.xml");
    PlayViewPtr play = makePlay();
    play->start();
    typeOut();
    play->startShake(10, 50, 8);
    int uncovered = 0;
    // Steps of 50 ms, eight times, match the 50 and the 8 given to startShake, so each picture is
    // taken at another moment of the shake.
    for (int tick = 0; tick < 8; ++tick) {
        stage->advance(50);
        if (!play->shakeManager->shaking()) break;
        snapshot("shake.png");
        // The cast cuts toward zero, so an offset of -3.6 counts as 3 pixels. Only columns and
        // rows that are wholly uncovered are probed; the one partly covered would be a mix.
        const int dx = static_cast<int>(play->x()), dy = static_cast<int>(play->y());
        SCOPED_TRACE("offset " + std::to_string(play->x()) + ", " + std::to_string(play->y()));
        // At most one side of each pair is uncovered: dx = 4 gives left 4 and right 0, dx = -3
        // gives left 0 and right 3. The side with 0 makes an empty box below.
        const int left = std::max(dx, 0), right = std::max(-dx, 0), top = std::max(dy, 0), bottom = std::max(-dy, 0);
        EXPECT_EQ(notBlack(*pixels, 0, 0, left, 720), 0) << "left";
        EXPECT_EQ(notBlack(*pixels, 1280 - right, 0, 1280, 720), 0) << "right";
        EXPECT_EQ(notBlack(*pixels, 0, 0, 1280, top), 0) << "top";
        EXPECT_EQ(notBlack(*pixels, 0, 720 - bottom, 1280, 720), 0) << "bottom";
        // Summed over the ticks, because offsets that stayed at zero would make all four checks
        // pass on empty boxes.
        uncovered += std::abs(dx) + std::abs(dy);
    }
    EXPECT_GT(uncovered, 0) << "the shake moved the screen by whole pixels";
    // Well past the end of the shake, so the band that blackened the edges must be hidden again.
    stage->advance(500);
    EXPECT_FALSE(play->shakeBand->visible()) << "at rest the band is gone";
}

}  // namespace
}  // namespace play_test
