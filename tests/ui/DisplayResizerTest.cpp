/*
 * Checks how a resizer scales and places one piece of content inside its own box. The scale mode
 * picks the scale from the ratios of box to content, and the align code then shares out the space
 * left over, which is negative when the content overflows. Mode, code and content changes queue
 * work that the flush performs, while a direct call to resize fits at once. Most tests go through
 * fit, which builds the resizer, puts it on the stage and flushes once. Content is measured by the
 * size it shows, so fitting again must not change the result.
 */
#include "platform/assets/PictureLoader.h"
#include "platform/codec/PngCodec.h"
#include "platform/display/DisplayContainer.h"
#include "platform/display/PixelData.h"
#include "platform/display/Shape.h"
#include "platform/text/TextField.h"
#include "ui/ZuvelUI.h"
#include "ui/components/Align.h"
#include "ui/components/DisplayResizer.h"
#include "ui/components/ScaleMode.h"
#include "ui/managers/RenderManager.h"

#include <gtest/gtest.h>

#include "support/StageFixture.h"
#include "ui/Probes.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using ui::Component;
using ui::DisplayResizer;

namespace {

// A picture stand-in: a filled rectangle of w × h at the origin.
std::shared_ptr<platform::Shape> picture(double w, double h) {
    // A plain shape takes its size from what is drawn, so a width or height of 0 gives content
    // that measures 0 that way. Unlike a component it also keeps fractional positions.
    auto shape = std::make_shared<platform::Shape>();
    shape->graphics().beginFill(0x808080);
    shape->graphics().drawRect(0, 0, w, h);
    shape->graphics().endFill();
    return shape;
}

class DisplayResizerTest : public testing::Test {
protected:
    // A resizer of w × h holding `content`, laid out once on the stage.
    std::shared_ptr<DisplayResizer> fit(const platform::DisplayNodePtr& content, double w, double h,
                                        const std::string& mode, const std::string& code) {
        // Size, mode and code are all set before the flush, so the first layout already uses the
        // final values.
        auto resizer = Component::create<DisplayResizer>(content);
        resizer->setSize(w, h);
        resizer->setContentScaleMode(mode);
        resizer->setContentAlign(code);
        stage.stage->addChild(resizer);
        stage.flush();
        return resizer;
    }

    testsupport::StageFixture stage;
};

// For a 400 x 300 picture in a 100 x 100 box the ratios are 0.25 and 1/3. showAll takes the
// smaller, fullFill the larger, and exactFit one for each axis. widthOnly and heightOnly use their
// own axis's ratio for both, and none keeps 1.
TEST_F(DisplayResizerTest, ScalesAndPlacesTheContentByModeAndCode) {
    struct Case {
        double boxW, boxH, contentW, contentH;
        const char* mode;
        const char* code;
        double scaleX, scaleY, x, y;
    };
    const double third = 1.0 / 3;
    // At 0.25 the picture is 100 x 75, so C puts y at 25 / 2 = 12.5 and BL at 25. A code naming
    // one edge centres the other axis: T without scaling gives x = (100 - 400) / 2 = -150 and y =
    // 0. With 1024 x 768 in 1280 x 720, fullFill takes 1.25, the height becomes 960 and y is -120.
    // An unknown mode behaves like none, and an unknown code places the content at the top left.
    const std::vector<Case> cases = {
        {100, 100, 400, 300, "showAll", "C", 0.25, 0.25, 0, 12.5},
        {100, 100, 400, 300, "showAll", "BL", 0.25, 0.25, 0, 25},
        {100, 100, 400, 300, "showAll", "TR", 0.25, 0.25, 0, 0},
        {100, 100, 400, 300, "fullFill", "C", third, third, (100 - 400 * third) / 2, 0},
        {100, 100, 400, 300, "exactFit", "C", 0.25, third, 0, 0},
        {100, 100, 400, 300, "widthOnly", "C", 0.25, 0.25, 0, 12.5},
        {100, 100, 400, 300, "heightOnly", "C", third, third, (100 - 400 * third) / 2, 0},
        {100, 100, 400, 300, "none", "C", 1, 1, -150, -100},
        {100, 100, 400, 300, "none", "BR", 1, 1, -300, -200},
        {100, 100, 400, 300, "none", "T", 1, 1, -150, 0},
        {100, 100, 400, 300, "none", "L", 1, 1, 0, -100},
        {1280, 720, 1024, 768, "fullFill", "C", 1.25, 1.25, 0, -120},
        {512, 360, 300, 600, "showAll", "BL", 0.6, 0.6, 0, 0},
        {512, 360, 300, 600, "showAll", "B", 0.6, 0.6, (512 - 180) / 2.0, 0},
        {512, 360, 300, 600, "showAll", "R", 0.6, 0.6, 512 - 180, 0},
        {100, 100, 400, 300, "an unknown mode", "C", 1, 1, -150, -100},
        {100, 100, 400, 300, "showAll", "an unknown code", 0.25, 0.25, 0, 0},
    };
    for (const Case& k : cases) {
        auto content = picture(k.contentW, k.contentH);
        auto resizer = fit(content, k.boxW, k.boxH, k.mode, k.code);
        const std::string what =
            std::to_string(int(k.boxW)) + "x" + std::to_string(int(k.boxH)) + " " + k.mode + " " + k.code;
        EXPECT_NEAR(content->scaleX(), k.scaleX, 1e-9) << what;
        EXPECT_NEAR(content->scaleY(), k.scaleY, 1e-9) << what;
        EXPECT_NEAR(content->x(), k.x, 1e-9) << what;
        EXPECT_NEAR(content->y(), k.y, 1e-9) << what;

        // The content now carries a scale. A second fit has to work from the unscaled size, or the
        // scale would build up with each call.
        resizer->resize();
        EXPECT_NEAR(content->scaleX(), k.scaleX, 1e-9) << what << ": refitting is stable";
        EXPECT_NEAR(content->x(), k.x, 1e-9) << what << ": refitting is stable";
        stage.stage->removeChild(resizer.get());
    }
}

TEST_F(DisplayResizerTest, AComponentContentIsMeasuredByItsDisplayedSizeAndPlacedOnWholePixels) {
    // The component is 400 x 300, so fullFill scales it by 1/3 to a shown width of 133.33 and x =
    // (100 - 133.33) / 2 = -16.67. The component's own setter rounds this to -17, and the scale
    // does not alter the width it reports.
    auto inner = Component::create<uitest::ProbeContainer>();
    inner->setSize(400, 300);
    auto resizer = fit(inner, 100, 100, "fullFill", "C");
    EXPECT_NEAR(inner->scaleX(), 1.0 / 3, 1e-9);
    EXPECT_EQ(inner->x(), -17) << "-16.67 rounded by the component";
    EXPECT_DOUBLE_EQ(inner->width(), 400) << "its logical size is untouched";
}

// With a side of 0 or less there is no usable ratio, so the fit has to stop before it touches
// anything: the content's scale and position, the skin's size and the resize event.
TEST_F(DisplayResizerTest, AnEmptyBoxOrContentLeavesEverythingAsItWas) {
    struct Case {
        const char* what;
        double boxW, boxH, contentW, contentH;
    };
    for (Case k : {Case{"a content of width 0", 100, 100, 0, 50}, Case{"a content of height 0", 100, 100, 50, 0},
                   Case{"a box of width 0", 0, 100, 40, 30}, Case{"a box of negative height", 100, -5, 40, 30}}) {
        auto content = picture(k.contentW, k.contentH);
        // A position other than 0 shows that the content was not moved, since an aligned result
        // could well be 0.
        content->setX(3);
        content->setY(4);
        auto resizer = Component::create<DisplayResizer>(content);
        auto skin = picture(10, 10);
        resizer->setBgSkin(skin);
        resizer->setSize(k.boxW, k.boxH);
        auto resized = uitest::countEvents(*resizer, "resize");
        stage.stage->addChild(resizer);
        stage.flush();
        EXPECT_EQ(content->scaleX(), 1) << k.what;
        EXPECT_EQ(content->x(), 3) << k.what;
        EXPECT_EQ(content->y(), 4) << k.what;
        EXPECT_DOUBLE_EQ(skin->width(), 10) << k.what << ": the skin is not sized";
        EXPECT_EQ(*resized, 0) << k.what << ": no resize is sent";
    }
}

// A resizer made without content gets the defaults: a 100 x 100 box, showAll, centred, with the
// skin at index 0 and an empty container above it as its content. Other tests rely on these
// defaults when they set no size or mode.
TEST_F(DisplayResizerTest, AnEmptyResizerHoldsAnEmptyContainer) {
    auto resizer = Component::create<DisplayResizer>();
    EXPECT_DOUBLE_EQ(resizer->width(), 100);
    EXPECT_DOUBLE_EQ(resizer->height(), 100);
    EXPECT_EQ(resizer->contentScaleMode(), ui::ScaleMode::SHOW_ALL);
    EXPECT_EQ(resizer->contentAlign(), ui::Align::CENTER);
    ASSERT_TRUE(std::dynamic_pointer_cast<platform::DisplayContainer>(resizer->content()));
    ASSERT_EQ(resizer->numChildren(), 2);
    EXPECT_EQ(resizer->getChildAt(0), resizer->bgSkin());
    EXPECT_EQ(resizer->getChildAt(1), resizer->content());
    auto resized = uitest::countEvents(*resizer, "resize");
    resizer->resize();
    EXPECT_EQ(*resized, 0) << "the empty container measures 0";
}

TEST_F(DisplayResizerTest, AssigningContentTakesTheOldPlaceAndRequestsARedraw) {
    auto resizer = Component::create<DisplayResizer>(picture(10, 10));
    auto above = picture(1, 1);
    resizer->addChild(above);
    // Runs the work queued by creation, so that a redraw found pending further down comes from
    // setContent.
    stage.flush();

    auto next = picture(200, 100);
    resizer->setContent(next);
    // The children were skin, old content, above. The new content takes index 1, so whatever lay
    // over the old content still lies over the new.
    EXPECT_EQ(resizer->getChildIndex(next.get()), 1) << "below the child above the old content";
    EXPECT_EQ(resizer->content(), next);
    EXPECT_TRUE(ui::ZuvelUI::render()->isPending(*resizer, "redraw"));
    stage.stage->addChild(resizer);
    stage.flush();
    // The box is the default 100 x 100 and the new picture 200 x 100, so showAll takes min(0.5, 1)
    // = 0.5.
    EXPECT_DOUBLE_EQ(next->scaleX(), 0.5);

    resizer->setContent(next);
    EXPECT_EQ(next->parent(), resizer.get()) << "the same content stays";

    // Null is accepted: the old content is released, content() becomes null, and a later resize
    // does nothing and sends no event.
    resizer->setContent(nullptr);
    EXPECT_EQ(next->parent(), nullptr);
    EXPECT_FALSE(resizer->content());
    auto resized = uitest::countEvents(*resizer, "resize");
    resizer->resize();
    EXPECT_EQ(*resized, 0);
}

TEST_F(DisplayResizerTest, OnlyChangedModesAndCodesRequestWork) {
    auto resizer = Component::create<DisplayResizer>(picture(40, 40));
    stage.flush();
    auto& queue = *ui::ZuvelUI::render();
    // showAll and C are the values the resizer already has, so setting them must queue nothing.
    // The flush above is needed for this, as creation queues work of its own.
    resizer->setContentScaleMode("showAll");
    resizer->setContentAlign("C");
    EXPECT_FALSE(queue.isPending(*resizer, "calcSize"));
    EXPECT_FALSE(queue.isPending(*resizer, "resize"));
    resizer->setContentScaleMode("fullFill");
    EXPECT_TRUE(queue.isPending(*resizer, "calcSize")) << "a new mode asks for a whole layout";
    // A new code only moves the content, so it asks for a resize, whereas a new mode asks for
    // calcSize.
    resizer->setContentAlign("TL");
    EXPECT_TRUE(queue.isPending(*resizer, "resize"));
}

TEST_F(DisplayResizerTest, ADerivedClassCanPlaceItsOwnContentBeforeTheResizerStep) {
    // The derived class adds its own child before it calls the base step. The base then uses that
    // child as the content in place of an empty container, and the skin still ends up below it at
    // index 0.
    class Framed : public DisplayResizer {
    public:
        // Already built when createChildren runs: the override can only be reached once
        // construction has finished, as a virtual call from a base constructor would not get to
        // it.
        std::shared_ptr<platform::Shape> own = picture(50, 25);

    protected:
        void createChildren() override {
            addChild(own);
            DisplayResizer::createChildren();
        }
    };
    auto framed = Component::create<Framed>();
    EXPECT_EQ(framed->content(), framed->own);
    EXPECT_EQ(framed->getChildAt(1), framed->own) << "above the skin";
}

TEST_F(DisplayResizerTest, ALoadingPictureIsFittedOnceItCompletes) {
    const std::filesystem::path dir = std::filesystem::path(HUABEN_TEST_OUTPUT) / "ui";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "resizer-400x300.png").string();
    // The test writes its own 400 x 300 picture, so the expected scale depends on no stored file.
    platform::PngCodec::encodeFile(*platform::PixelData::make(400, 300, 0xFF336699), file);

    auto loader = std::make_shared<platform::PictureLoader>();
    auto resizer = fit(loader, 100, 100, "showAll", "C");
    // The unloaded loader measures 0, so the first layout takes the same way out as any empty
    // content and leaves the scale at 1.
    EXPECT_EQ(loader->scaleX(), 1) << "nothing to fit while the loader is empty";

    loader->load(file);
    // Loading finishes in the background. Its completion must queue a resize on the resizer by
    // itself, because neither the box nor the content object has changed.
    stage.loop->waitForBackgroundWork();
    ASSERT_TRUE(loader->loaded()) << loader->error();
    EXPECT_TRUE(ui::ZuvelUI::render()->isPending(*resizer, "resize"));
    stage.flush();
    EXPECT_DOUBLE_EQ(loader->scaleX(), 0.25);
    EXPECT_DOUBLE_EQ(loader->y(), 12.5);
}

TEST_F(DisplayResizerTest, DataSourceSetsTheModeAndCode) {
    // The mode and code from the map are in force as soon as create returns. The number given as
    // content is no display object and is ignored, so the picture passed first stays in place.
    auto resizer = Component::create<DisplayResizer>(
        picture(400, 300), platform::Map::make({{"contentScaleMode", platform::Value("fullFill")},
                                                {"contentAlign", platform::Value("TL")},
                                                {"content", platform::Value(12)}}));
    EXPECT_EQ(resizer->contentScaleMode(), "fullFill");
    EXPECT_EQ(resizer->contentAlign(), "TL");
    stage.stage->addChild(resizer);
    stage.flush();
    EXPECT_NEAR(resizer->content()->scaleX(), 1.0 / 3, 1e-9);
    // The content is 133.33 wide in a box of 100, so centring would give -16.67, and the 0 shows
    // that TL was applied.
    EXPECT_EQ(resizer->content()->x(), 0);
}

}  // namespace

// A text field's own width and height are its unscaled box; the fit must read what it shows, or
// every refit shrinks it again.
TEST_F(DisplayResizerTest, ATextFieldContentKeepsItsScaleOverRefits) {
    auto field = platform::TextField::make();
    field->setWidth(400);
    field->setHeight(300);
    auto resizer = fit(field, 100, 100, "showAll", "C");
    EXPECT_DOUBLE_EQ(field->scaleX(), 0.25);
    // The field shows 400 * 0.25 = 100. A fit that took its width of 400 as the shown size and
    // divided out the scale would arrive at 1600, and so at a scale of 0.0625.
    resizer->resize();
    resizer->resize();
    EXPECT_DOUBLE_EQ(field->scaleX(), 0.25);
    EXPECT_DOUBLE_EQ(field->scaleY(), 0.25);
}
