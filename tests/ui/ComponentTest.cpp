/*
 * Drives bare components on a headless stage and checks their lifecycle, sizing, positions,
 * disabling, skin, border, data source and child handling. With the toolkit initialised, an
 * assignment only queues its "move" or "resize" work, and stage.flush() runs the frame that
 * carries it out, so tests look at the state on both sides of a flush. The last test leaves the
 * toolkit uninitialised, where the same work runs inside the assignment.
 */
#include "platform/display/ColorMatrixFilter.h"
#include "platform/display/GraphicsCommand.h"
#include "platform/display/Shape.h"
#include "ui/ZuvelUI.h"
#include "ui/components/Component.h"
#include "ui/managers/RenderManager.h"

#include <gtest/gtest.h>

#include "support/StageFixture.h"
#include "ui/Probes.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using platform::Value;
using ui::Component;
using Kind = platform::GraphicsCommand::Kind;

namespace {

// The rectangle is drawn at the shape's own origin and moved by x and y, so in its parent it
// covers exactly (x, y, w, h). The caller has to attach it.
std::shared_ptr<platform::Shape> box(double x, double y, double w, double h, uint32_t rgb = 0x336699) {
    auto shape = std::make_shared<platform::Shape>();
    shape->graphics().beginFill(rgb);
    shape->graphics().drawRect(0, 0, w, h);
    shape->graphics().endFill();
    shape->setX(x);
    shape->setY(y);
    return shape;
}

// Logs each step of the lifecycle, reading a field that only this level initialises.
class LifecycleProbe : public Component {
public:
    // Only the address of the log is kept, so the log must outlive the component.
    LifecycleProbe(std::vector<std::string>& log, platform::MapPtr dataSource)
        : Component(std::move(dataSource)), _log(&log) {}

    void setWidth(double v) override {
        _log->push_back("width=" + platform::numberToString(v));
        Component::setWidth(v);
    }

protected:
    // A virtual call from the base constructor would not reach this override, and _tag would not
    // be initialised yet. The text in the log therefore proves that the hook runs after
    // construction.
    void preinitialize() override { _log->push_back("preinitialize:" + _tag); }
    void createChildren() override {
        _log->push_back("createChildren");
        Component::createChildren();
    }
    void initialize() override { _log->push_back(std::string("initialize:") + (parent() ? "attached" : "detached")); }
    void constructed() override { _log->push_back("constructed"); }

private:
    std::vector<std::string>* _log;
    std::string _tag = "derived fields ready";
};

class ComponentTest : public testing::Test {
protected:
    // Each test gets a fresh fixture. It is destroyed after the test body's local variables, so
    // their handles are released before the toolkit is reset.
    testsupport::StageFixture stage;
};

TEST_F(ComponentTest, TheLifecycleRunsOnTheCompleteObjectInOrder) {
    std::vector<std::string> log;
    // The data source is applied after initialize and before constructed, through the virtual
    // setter, which is why "width=50" appears between the two.
    auto c = Component::create<LifecycleProbe>(log, platform::Map::make({{"width", Value(50)}}));
    EXPECT_EQ(log, (std::vector<std::string>{"preinitialize:derived fields ready", "createChildren",
                                             "initialize:detached", "width=50", "constructed"}));
    ASSERT_EQ(c->numChildren(), 1);
    EXPECT_EQ(c->getChildAt(0), c->bgSkin()) << "the skin is the bottom child";
    EXPECT_FALSE(c->mouseChildren());
}

TEST_F(ComponentTest, SizeIsTheContentsUntilSetAndNeverScales) {
    auto c = Component::create<Component>();
    // The offset of 5 counts towards contentX and contentY, not towards the size, so the width is
    // 30 and not 35.
    c->addChild(box(5, 5, 30, 20));
    EXPECT_DOUBLE_EQ(c->width(), 30);
    EXPECT_DOUBLE_EQ(c->height(), 20);
    EXPECT_DOUBLE_EQ(c->contentX(), 5);
    EXPECT_DOUBLE_EQ(c->contentY(), 5);

    c->setWidth(50);
    EXPECT_DOUBLE_EQ(c->width(), 50);
    EXPECT_DOUBLE_EQ(c->scaleX(), 1);
    // Scale affects only the display size: 50 * 2 = 100 for the assigned width, and 20 * 2 = 40
    // for the height still measured from the contents.
    c->setScaleXY(2);
    EXPECT_DOUBLE_EQ(c->displayWidth(), 100);
    EXPECT_DOUBLE_EQ(c->displayHeight(), 40);

    c->setWidth(Component::UNSET);
    EXPECT_DOUBLE_EQ(c->width(), 30) << "NaN unsets the width again";
}

TEST_F(ComponentTest, PositionsAreRoundedHalfUpAndBadValuesIgnored) {
    struct Case {
        double assigned;
        double expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Adding one half and taking the floor goes wrong where the sum is not exact: just below one
    // half, and above 2^52, where the spacing of doubles is 1.
    const double twoPow52 = 4503599627370496.0;
    // Half up means towards positive infinity, so -10.5 gives -10. For 0.49999999999999994, adding
    // 0.5 rounds to 1.0 and the floor would be 1 instead of 0; for 2^52 + 1 the sum rounds to the
    // even 2^52 + 2.
    for (Case k :
         {Case{10.5, 11}, Case{-10.5, -10}, Case{12.2, 12}, Case{-2.6, -3}, Case{nan, 4}, Case{inf, 4}, Case{-inf, 4},
          Case{0.49999999999999994, 0}, Case{-0.49999999999999994, 0}, Case{twoPow52 + 1, twoPow52 + 1},
          Case{-(twoPow52 + 1), -(twoPow52 + 1)}, Case{twoPow52 / 2 + 0.5, twoPow52 / 2 + 1}}) {
        auto c = Component::create<Component>();
        // A known position of 4 makes an ignored NaN or infinity visible: the old value must still
        // be there.
        c->setPostion(4, 4);
        c->setX(k.assigned);
        c->setY(k.assigned);
        EXPECT_EQ(c->x(), k.expected) << "x = " << k.assigned;
        EXPECT_EQ(c->y(), k.expected) << "y = " << k.assigned;
    }
}

TEST_F(ComponentTest, PositionChangesInOneFrameGiveOneMoveAndNoneWithoutAListener) {
    auto c = Component::create<Component>();
    int moves = 0;
    auto id = c->addEventListener("move", [&](platform::Event&) { ++moves; });
    c->setX(10.5);
    c->setX(12.2);
    c->setX(7);
    c->setY(3);
    EXPECT_EQ(moves, 0) << "sent later, not at the assignment";
    stage.flush();
    EXPECT_EQ(c->x(), 7);
    EXPECT_EQ(moves, 1);

    // The change is made while the listener is present, but the listener is gone before the frame
    // that would deliver the event.
    c->setX(8);
    c->removeEventListener(id);
    stage.flush();
    EXPECT_EQ(moves, 1);
}

TEST_F(ComponentTest, DisablingGreysAndEnablingRestoresTheRecordedPointerSettings) {
    struct Case {
        const char* what;
        // Empty means that the setter is never called, which must end up as false after enabling,
        // not as true.
        std::optional<bool> ownAssigned;
        bool ownAfterEnabling;
    };
    for (const Case& k : {Case{"own setting assigned true", true, true}, Case{"own setting never assigned", {}, false},
                          Case{"own setting assigned false", false, false}}) {
        auto c = Component::create<Component>();
        if (k.ownAssigned) c->setMouseEnabled(*k.ownAssigned);
        // A filter set beforehand shows that disabling replaces the list: exactly one filter is
        // expected afterwards.
        c->setFilters({std::make_shared<platform::ColorMatrixFilter>()});

        c->setDisabled(true);
        EXPECT_TRUE(c->disabled());
        EXPECT_FALSE(c->mouseEnabled()) << k.what;
        EXPECT_FALSE(c->mouseChildren()) << k.what;
        ASSERT_EQ(c->filters().size(), 1u) << k.what;
        const auto& m = c->filters()[0]->matrix();
        // The matrix has rows of five, so row * 5 + col picks the colour part. With 0.33
        // throughout, red, green and blue all become the same share of the sum, which is grey.
        // Index 18 is 3 * 5 + 3, alpha's own factor.
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) EXPECT_DOUBLE_EQ(m[row * 5 + col], 0.33) << k.what;
        }
        EXPECT_DOUBLE_EQ(m[18], 1) << "alpha is kept";

        c->setDisabled(false);
        EXPECT_EQ(c->mouseEnabled(), k.ownAfterEnabling) << k.what;
        EXPECT_FALSE(c->mouseChildren()) << "recorded off by the lifecycle";
        EXPECT_TRUE(c->filters().empty()) << "every filter goes, also ones set by others";
    }
}

TEST_F(ComponentTest, BackgroundSkinIsTheBottomChildAndSizedToTheLogicalSize) {
    auto c = Component::create<Component>();
    c->addChild(box(0, 0, 10, 10));
    c->setSize(200, 60);
    // Delivers the resize queued by setSize, so that the pending one checked below can only come
    // from the new skin.
    stage.flush();

    auto skin = box(0, 0, 20, 20, 0xFF0000);
    auto first = c->bgSkin();
    c->setBgSkin(skin);
    EXPECT_EQ(first->parent(), nullptr) << "the old skin is taken out";
    EXPECT_EQ(c->getChildAt(0), skin);
    EXPECT_TRUE(ui::ZuvelUI::render()->isPending(*c, "resize"));
    stage.flush();
    EXPECT_DOUBLE_EQ(skin->width(), 200);
    EXPECT_DOUBLE_EQ(skin->height(), 60);

    c->setBgSkin(skin);
    EXPECT_FALSE(ui::ZuvelUI::render()->isPending(*c, "resize")) << "the same skin again changes nothing";
    EXPECT_THROW(c->setBgSkin(nullptr), std::invalid_argument);
}

TEST_F(ComponentTest, ShowBorderDrawsTheOutlineAndTheContentBoxOnTop) {
    auto c = Component::create<Component>();
    // The contents end at 35 by 25 while the logical size is 200 by 60, so the two outlines can be
    // told apart.
    c->addChild(box(5, 5, 30, 20));
    c->setSize(200, 60);

    c->showBorder();
    auto border = std::dynamic_pointer_cast<platform::Shape>(c->getChildAt(c->numChildren() - 1));
    ASSERT_TRUE(border);
    const auto& commands = border->graphics().commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].kind, Kind::LineStyle);
    EXPECT_EQ(commands[0].args[0], 1);
    EXPECT_EQ(commands[0].color, 0xFF0000u);
    EXPECT_EQ(commands[1].kind, Kind::Rect);
    EXPECT_EQ(commands[1].args, (std::array<double, 6>{0, 0, 200, 60, 0, 0}));

    // The new child lands above the border, so the next showBorder has to raise it again. This box
    // also stretches the contents to start at (0, 0), giving 35 by 25; neither the skin nor the
    // border counts towards them.
    c->addChild(box(0, 0, 1, 1));
    c->showBorder(0x0000FF, 0x00FF00);
    EXPECT_EQ(c->getChildAt(c->numChildren() - 1), border) << "put back on top";
    ASSERT_EQ(border->graphics().commands().size(), 4u) << "the old outline was cleared";
    EXPECT_EQ(border->graphics().commands()[2].color, 0x00FF00u);
    EXPECT_EQ(border->graphics().commands()[3].args, (std::array<double, 6>{0, 0, 35, 25, 0, 0}));

    // Hiding detaches the shape but keeps it, and showing it again attaches the same one.
    c->hideBorder();
    EXPECT_EQ(border->parent(), nullptr);
    c->setBorderVisible(true);
    EXPECT_EQ(border->parent(), c.get());
}

TEST_F(ComponentTest, DataSourceAssignsNamedPropertiesAndIgnoresTheRest) {
    // Unknown names and values of the wrong type are skipped without an error and do not stop the
    // other entries from being applied.
    auto c = Component::create<Component>(platform::Map::make({
        {"width", Value(120)},
        {"x", Value(10.6)},
        {"alpha", Value(0.5)},
        {"disabled", Value(true)},
        {"noSuchProperty", Value(1)},
        {"height", Value("tall")},
        {"contentWidth", Value(5)},
        {"bgSkin", Value(3)},
    }));
    EXPECT_DOUBLE_EQ(c->width(), 120);
    EXPECT_EQ(c->x(), 11) << "through the normal assignment, so rounded";
    EXPECT_DOUBLE_EQ(c->alpha(), 0.5);
    EXPECT_TRUE(c->disabled());
    EXPECT_DOUBLE_EQ(c->height(), 0) << "a text for a number is ignored";
    EXPECT_TRUE(c->bgSkin()) << "a number for a skin is ignored";
    ASSERT_TRUE(c->dataSource());
    // The map is kept whole, skipped entries included.
    EXPECT_EQ(c->dataSource()->size(), 8u);

    // Dropping the data source does not undo what it assigned.
    c->setDataSource(nullptr);
    EXPECT_FALSE(c->dataSource());
    EXPECT_DOUBLE_EQ(c->width(), 120);
}

TEST_F(ComponentTest, SwapContentTakesTheOldPlace) {
    auto c = Component::create<Component>();
    auto a = box(0, 0, 1, 1);
    auto b = box(0, 0, 1, 1);
    // The skin holds index 0, so a is at 1 and b at 2.
    c->addChild(a);
    c->addChild(b);

    auto n = box(0, 0, 1, 1);
    EXPECT_EQ(c->swapContent(a, n), n);
    EXPECT_EQ(c->getChildIndex(n.get()), 1);
    EXPECT_EQ(a->parent(), nullptr);

    auto appended = box(0, 0, 1, 1);
    // With no old node to replace, the new one is appended.
    c->swapContent(nullptr, appended);
    EXPECT_EQ(c->getChildIndex(appended.get()), 3);

    c->swapContent(b, b);
    EXPECT_EQ(c->getChildIndex(b.get()), 2) << "the same node stays where it is";

    auto elsewhere = Component::create<Component>();
    auto foreign = box(0, 0, 1, 1);
    elsewhere->addChild(foreign);
    // The node to be replaced must be a child of this component; having some other parent is not
    // enough.
    EXPECT_THROW(c->swapContent(foreign, box(0, 0, 1, 1)), std::invalid_argument);
    EXPECT_THROW(c->swapContent(a, nullptr), std::invalid_argument);
}

TEST_F(ComponentTest, RemoveDestroyAndParent) {
    auto holder = Component::create<Component>();
    auto c = Component::create<Component>();
    c->setParent(*holder);
    EXPECT_EQ(holder->getChildAt(holder->numChildren() - 1), c);

    auto named = box(0, 0, 1, 1);
    named->setName("named");
    c->addChild(named);
    c->removeChildByName("named");
    EXPECT_EQ(named->parent(), nullptr);
    // An unknown name is ignored, without an exception.
    c->removeChildByName("missing");

    c->addChild(box(0, 0, 1, 1));
    c->showBorder();
    c->destroy();
    EXPECT_EQ(c->numChildren(), 0) << "skin and border included";

    c->remove();
    EXPECT_EQ(c->parent(), nullptr);
    // Removing a component that has no parent must be harmless.
    c->remove();
}

TEST(ComponentBeforeInit, DeferredWorkRunsAtOnce) {
    // A local fixture is needed here because the one in ComponentTest always initialises the
    // toolkit.
    testsupport::StageFixture stage({.initToolkit = false});
    ASSERT_FALSE(ui::ZuvelUI::render());
    auto c = Component::create<Component>();
    auto resized = uitest::countEvents(*c, "resize");
    auto moved = uitest::countEvents(*c, "move");
    c->setWidth(50);
    EXPECT_EQ(*resized, 1) << "resize ran inside the assignment";
    c->setX(3);
    EXPECT_EQ(*moved, 1);
    // Asking for the work by name also runs it at once, so there is nothing left for
    // clearCallLater to cancel and the count stays at 2.
    c->exeCallLater("resize");
    EXPECT_EQ(*resized, 2);
    c->clearCallLater("resize");
    EXPECT_EQ(*resized, 2);
}

}  // namespace
