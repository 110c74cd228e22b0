/*
 * Checks how a container turns its anchors, fractions and size limits into a size and a position
 * inside its parent, and when that work runs. Setters and parent resizes only queue work, so a
 * test typically sets anchors, adds the child to a parent or to the stage, and calls flush before
 * it reads a result. A layout reads the parent's size in calcSize, and a parent's resize makes its
 * children lay out again. The probe containers supply the logical size and a count of calcSize
 * runs, and countEvents hands back a shared counter that a test can reset between steps.
 */
#include "platform/display/Shape.h"
#include "ui/ZuvelUI.h"
#include "ui/components/Container.h"
#include "ui/components/Page.h"
#include "ui/managers/RenderManager.h"

#include <gtest/gtest.h>

#include "support/StageFixture.h"
#include "ui/Probes.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using platform::Value;
using ui::Component;
using ui::Container;
using uitest::ProbeContainer;

namespace {

// NaN stands for an unset size or anchor throughout these tests. It is unequal even to itself, so
// it has to be tested with isnan and never with EXPECT_EQ.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// NaN expected means "unset".
void expectSize(double actual, double expected, const std::string& what) {
    // Both special values must be handled before EXPECT_NEAR: a difference with NaN is NaN, and so
    // is INF minus INF, so the tolerance check would fail even when the two values agree.
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << what << " should be unset, is " << actual;
    } else if (std::isinf(expected)) {
        EXPECT_EQ(actual, expected) << what;
    } else {
        EXPECT_NEAR(actual, expected, 1e-9) << what;
    }
}

class ContainerTest : public testing::Test {
protected:
    // A toolkit parent of 1280 × 720 at scale 1.
    std::shared_ptr<ProbeContainer> makeParent() {
        // The parent is not put on the stage. A child needs only a parent with a size to be laid
        // out, so the tables below do not depend on the stage's own dimensions.
        auto parent = Component::create<ProbeContainer>();
        parent->setSize(1280, 720);
        return parent;
    }

    // GoogleTest builds a new fixture object for each test, and the containers held in a test's
    // local variables are released before this member is destroyed.
    testsupport::StageFixture stage;
};

// Each row applies its setters in the order written, and that order matters because some setters
// clear anchors set before them. Sizes are compared with a tolerance, but positions exactly, since
// a container's x and y land on whole pixels.
TEST_F(ContainerTest, AnchorLayoutInAParentOf1280By720) {
    struct Case {
        const char* what;
        std::function<void(Container&)> assign;
        double w, h, x, y;  // expected logical size (NaN: unset) and position
    };
    const std::vector<Case> cases = {
        {"left, right, percentHeight, bottom",
         [](Container& c) {
             // Left and right together give the width: 1280 - 10 - 10 = 1260. The height is 0.3 *
             // 720 = 216, so the bottom anchor puts y at 720 - 10 - 216 = 494.
             c.setLeft(10);
             c.setRight(10);
             c.setPercentHeight(0.3);
             c.setBottom(10);
         },
         1260, 216, 10, 494},
        {"centred with a zero fraction",
         [](Container& c) {
             // A centre anchor of 0 is a real value, distinct from unset. The height is 0.08 * 720
             // = 57.6, and y is (720 - 57.6) / 2 = 331.2, rounded to 331 while the height keeps
             // its fraction.
             c.setCenterX(0);
             c.setPercentCenterY(0);
             c.setPercentHeight(0.08);
             c.setPercentWidth(0.2);
         },
         256, 57.6, 512, 331},
        {"centred 0.1 below the middle",
         [](Container& c) {
             // The centre fraction is an offset measured in parent heights: 331.2 + 0.1 * 720 =
             // 403.2, which rounds to 403.
             c.setCenterX(0);
             c.setPercentCenterY(0.1);
             c.setPercentHeight(0.08);
             c.setPercentWidth(0.2);
         },
         256, 57.6, 512, 403},
        {"centred 0.15 above the middle",
         [](Container& c) {
             // A negative offset moves up: (720 - 288) / 2 - 0.15 * 720 = 216 - 108 = 108.
             c.setCenterX(0);
             c.setPercentCenterY(-0.15);
             c.setPercentHeight(0.4);
             c.setPercentWidth(0.6);
         },
         768, 288, 256, 108},
        {"explicit width, right, top",
         [](Container& c) {
             // With an explicit width, right only positions: 1280 - 10 - 200 = 1070. No height is
             // given, so it stays unset.
             c.setWidth(200);
             c.setRight(10);
             c.setTop(10);
         },
         200, NaN, 1070, 10},
        {"percentTop and percentBottom stretch the height",
         [](Container& c) {
             // The fractions are margins, so the height is 720 * (1 - 0.1 - 0.2) = 504 and y is
             // 72.
             c.setPercentTop(0.1);
             c.setPercentBottom(0.2);
         },
         NaN, 504, 0, 72},
        {"percentLeft and percentRight stretch the width",
         [](Container& c) {
             c.setPercentLeft(0.1);
             c.setPercentRight(0.2);
         },
         896, NaN, 128, 0},
        {"a pixel right wins over percentLeft without stretching",
         [](Container& c) {
             // percentLeft has to come last, because setRight would clear it. Both are then set: x
             // follows the pixel anchor, 1280 - 100 - 300 = 880, and the width stays 300.
             c.setWidth(300);
             c.setRight(100);
             c.setPercentLeft(0.1);
         },
         300, NaN, 880, 0},
        {"the bottom wins over the centre",
         [](Container& c) {
             // percentBottom is set after centerY, which would otherwise clear it. The bottom
             // gives 720 - 180 - 100 = 440, where the centre would have given 310.
             c.setHeight(100);
             c.setCenterY(0);
             c.setPercentBottom(0.25);
         },
         NaN, 100, 0, 440},
        {"a stretch wider than the parent clamps to 0",
         [](Container& c) {
             // 1280 - 700 - 700 is -120, so the width clamps to 0 while left still places the
             // child at 700.
             c.setLeft(700);
             c.setRight(700);
         },
         0, NaN, 700, 0},
        {"crossed height bounds are swapped",
         [](Container& c) {
             // The limits are read as 200 to 300 whichever way round they were given, so the full
             // height of 720 is cut to 300.
             c.setPercentHeight(1);
             c.setMinHeight(300);
             c.setMaxHeight(200);
         },
         NaN, 300, 0, 0},
        {"no anchors and no size", [](Container&) {}, NaN, NaN, 0, 0},
        {"left clears percentWidth",
         [](Container& c) {
             // setLeft drops the fraction set just before it, so the width ends up unset. In the
             // other order the fraction would survive.
             c.setPercentWidth(0.5);
             c.setLeft(10);
         },
         NaN, NaN, 10, 0},
        // Bad values: the clamp and the position accessors keep them harmless.
        {"negative fractions give an empty size",
         [](Container& c) {
             c.setPercentWidth(-0.5);
             c.setPercentHeight(-1);
         },
         0, 0, 0, 0},
        {"a negative height stops at minHeight",
         [](Container& c) {
             // Top and bottom leave 720 - 10 - 800 = -90, and minHeight raises that to 20.
             c.setTop(10);
             c.setBottom(800);
             c.setMinHeight(20);
         },
         NaN, 20, 0, 10},
        {"infinite anchors leave the position alone",
         [](Container& c) {
             c.setLeft(INF);
             c.setTop(-INF);
         },
         NaN, NaN, 0, 0},
        {"an infinite fraction gives an infinite width and no position",
         [](Container& c) {
             // Right comes first because it clears percentWidth. The infinite width would make x
             // infinite too, so x keeps its starting value of 0.
             c.setRight(10);
             c.setPercentWidth(INF);
         },
         INF, NaN, 0, 0},
        {"NaN anchors are unset anchors",
         [](Container& c) {
             c.setLeft(NaN);
             c.setCenterY(NaN);
             c.setWidth(NaN);
         },
         NaN, NaN, 0, 0},
    };
    for (const Case& k : cases) {
        auto parent = makeParent();
        auto child = Component::create<ProbeContainer>();
        k.assign(*child);
        // The counter is attached before the child joins its parent, so that it also sees the
        // first resize. The check is for at least one, because the number of layouts is not what
        // this table is about.
        auto resized = uitest::countEvents(*child, "resize");
        parent->addChild(child);
        stage.flush();
        expectSize(child->logicalWidth(), k.w, std::string(k.what) + ": W");
        expectSize(child->logicalHeight(), k.h, std::string(k.what) + ": H");
        EXPECT_EQ(child->x(), k.x) << k.what << ": X";
        EXPECT_EQ(child->y(), k.y) << k.what << ": Y";
        EXPECT_GE(*resized, 1) << k.what << ": resize is called";
    }
}

// Every anchor starts at 0.25 and one property is set to 0.5, so each anchor then shows whether it
// was assigned (0.5), cleared (NaN) or left alone (0.25).
TEST_F(ContainerTest, EachAnchorSetterClearsItsConflictingAnchors) {
    const std::vector<std::string> anchors = {
        "percentWidth", "percentHeight", "left",    "percentLeft",    "right",   "percentRight",  "top", "percentTop",
        "bottom",       "percentBottom", "centerX", "percentCenterX", "centerY", "percentCenterY"};
    // Left and right do not clear each other, nor do top and bottom, because a pair of them
    // stretches the container. The fraction setters listed here clear nothing, so a fraction set
    // after a pixel anchor stays in force beside it. Width also drops percentLeft and
    // percentRight, while height drops only percentHeight.
    const std::map<std::string, std::set<std::string>> clears = {
        {"width", {"percentWidth", "percentLeft", "percentRight"}},
        {"height", {"percentHeight"}},
        {"left", {"percentWidth", "percentLeft", "percentRight", "centerX", "percentCenterX"}},
        {"right", {"percentWidth", "percentLeft", "percentRight", "centerX", "percentCenterX"}},
        {"top", {"percentTop", "centerY", "percentCenterY"}},
        {"bottom", {"percentBottom", "centerY", "percentCenterY"}},
        {"centerX", {"percentCenterX", "percentLeft", "percentRight", "left", "right"}},
        {"centerY", {"percentCenterY", "percentTop", "percentBottom", "top", "bottom"}},
        {"percentWidth", {}},
        {"percentLeft", {}},
        {"percentCenterX", {}},
        {"percentCenterY", {}},
        {"minHeight", {}},
    };
    for (const auto& [assigned, cleared] : clears) {
        auto c = Component::create<ProbeContainer>();
        c->storeAllAnchors(0.25);
        c->set(assigned, Value(0.5));
        for (const auto& a : anchors) {
            const double v = c->get(a).asNumber();
            // Width, height and minHeight are not in the anchor list, so for them this branch is
            // never taken and only their effect on the anchors is checked.
            if (a == assigned)
                EXPECT_EQ(v, 0.5) << assigned;
            else if (cleared.count(a))
                EXPECT_TRUE(std::isnan(v)) << assigned << " clears " << a;
            else
                EXPECT_EQ(v, 0.25) << assigned << " leaves " << a;
        }
    }
}

TEST_F(ContainerTest, OnlyLayoutAffectingSettersRequestAResize) {
    struct Case {
        const char* property;
        bool requests;
    };
    for (Case k : {Case{"left", true}, Case{"percentWidth", true}, Case{"centerY", true}, Case{"percentCenterX", false},
                   Case{"percentCenterY", false}, Case{"minHeight", false}, Case{"maxHeight", false}}) {
        // A new container for each property keeps one setter's request from being mistaken for
        // another's.
        auto c = Component::create<Container>();
        c->set(k.property, Value(3));
        // The false rows also show that creating a container leaves no resize pending. A change to
        // percentCenterX or to a limit therefore shows only once something else causes a layout.
        EXPECT_EQ(ui::ZuvelUI::render()->isPending(*c, "resize"), k.requests) << k.property;
        EXPECT_FALSE(ui::ZuvelUI::render()->isPending(*c, "calcSize")) << k.property << " never lays out by itself";
    }
}

TEST_F(ContainerTest, WithoutAParentCalcSizeChangesNothing) {
    auto c = Component::create<ProbeContainer>();
    c->setPercentWidth(1);
    c->setLeft(10);
    auto resized = uitest::countEvents(*c, "resize");
    // Runs the work queued by creation and by the setters, so that the counter can be reset and
    // counts only the direct calcSize call below.
    stage.flush();
    *resized = 0;
    c->calcSize();
    EXPECT_EQ(c->x(), 0);
    EXPECT_EQ(*resized, 0);
}

TEST_F(ContainerTest, FollowsTheParentsResizeOnceAFlush) {
    auto parent = makeParent();
    auto child = Component::create<ProbeContainer>();
    child->setPercentWidth(0.5);
    parent->addChild(child);
    stage.flush();
    EXPECT_DOUBLE_EQ(child->width(), 640);

    // The first layout has already counted, so the counter restarts here. The two widths and two
    // direct resizes that follow are merged in the queue, and the child sees only the last width:
    // 0.5 * 800 = 400.
    child->calcSizeRuns = 0;
    parent->setWidth(1000);
    parent->setWidth(800);
    parent->resize();
    parent->resize();
    stage.flush();
    EXPECT_DOUBLE_EQ(child->width(), 400);
    EXPECT_EQ(child->calcSizeRuns, 1) << "a burst of parent resizes costs one layout";
}

// A child can be laid out before its page has a size. The page's resize then queues the child
// again, and the flush has to go on until that later request has run too, or the child would keep
// a width based on the unsized page.
TEST_F(ContainerTest, ChildrenAreLaidOutAgainAgainstTheirParentsFinalSizeInTheSameFlush) {
    auto page = Component::create<ui::Page>();
    auto child = Component::create<ProbeContainer>();
    child->setLeft(10);
    child->setRight(10);
    page->addChild(child);
    stage.stage->addChild(page);
    stage.flush();
    EXPECT_DOUBLE_EQ(page->width(), 1280);
    EXPECT_DOUBLE_EQ(child->width(), 1260);
    EXPECT_EQ(child->calcSizeRuns, 2) << "once against the unsized page, once after its resize";
}

TEST_F(ContainerTest, APageFillsTheStageAndFollowsItsResizes) {
    auto page = Component::create<ui::Page>();
    EXPECT_DOUBLE_EQ(page->percentWidth(), 1);
    EXPECT_DOUBLE_EQ(page->percentHeight(), 1);
    EXPECT_TRUE(page->mouseChildren());
    stage.stage->addChild(page);
    stage.flush();
    EXPECT_DOUBLE_EQ(page->width(), 1280);
    EXPECT_DOUBLE_EQ(page->height(), 720);

    // The stage resize only queues the page's layout, so the old size remains readable until the
    // next flush.
    stage.resizeStage(800, 600);
    EXPECT_DOUBLE_EQ(page->width(), 1280) << "not before the flush";
    stage.flush();
    EXPECT_DOUBLE_EQ(page->width(), 800);
    EXPECT_DOUBLE_EQ(page->height(), 600);
}

TEST_F(ContainerTest, RemovalDestroysUnlessDestroyOnRemoveIsFalse) {
    for (bool destroyOnRemove : {true, false}) {
        auto parent = makeParent();
        auto c = Component::create<ProbeContainer>();
        auto grandchild = Component::create<ProbeContainer>();
        grandchild->addChild(std::make_shared<platform::Shape>());
        c->addChild(grandchild);
        c->destroyOnRemove = destroyOnRemove;
        parent->addChild(c);
        // Counts the container's own skin as well as the grandchild, so the comparisons below
        // cover both.
        const int children = c->numChildren();

        parent->addChild(c);
        EXPECT_EQ(c->numChildren(), children) << "moving to the top is no removal";

        parent->removeChild(c.get());
        if (destroyOnRemove) {
            EXPECT_EQ(c->numChildren(), 0);
            EXPECT_EQ(grandchild->numChildren(), 0) << "the subtree tears itself down";
        } else {
            EXPECT_EQ(c->numChildren(), children);
            // The kept container must still accept anchors and follow a parent: 0.5 * 1280 = 640.
            c->setPercentWidth(0.5);
            parent->addChild(c);
            stage.flush();
            EXPECT_DOUBLE_EQ(c->width(), 640) << "added again, laid out again";
        }
    }
}

// destroyOnRemove is off so that the container stays alive, and a count of 0 then shows that it
// stopped listening and not merely that it was torn down.
TEST_F(ContainerTest, ARemovedContainerNoLongerFollowsItsOldParent) {
    auto parent = makeParent();
    auto c = Component::create<ProbeContainer>();
    c->destroyOnRemove = false;
    parent->addChild(c);
    stage.flush();
    parent->removeChild(c.get());
    c->calcSizeRuns = 0;
    parent->setWidth(100);
    stage.flush();
    EXPECT_EQ(c->calcSizeRuns, 0);
}

TEST_F(ContainerTest, ElementOperations) {
    auto c = Component::create<Container>();
    auto a = std::make_shared<platform::Shape>();
    auto b = std::make_shared<platform::Shape>();
    auto d = std::make_shared<platform::Shape>();
    c->addElement(a, 5, 6);
    EXPECT_EQ(a->x(), 5);
    EXPECT_EQ(a->y(), 6);
    c->addElements({b, d});
    // children: skin, a, b, d
    c->insertBelow(d, a);
    // Moving an existing child takes it out first, giving skin, d, a, b, so d has index 1.
    EXPECT_EQ(c->getChildIndex(d.get()), 1);
    c->insertAbove(d, b);
    // The order is now skin, a, b, d. The index is that of b after d has been taken out, plus one.
    EXPECT_EQ(c->getChildIndex(d.get()), 3);
    c->addElementAt(d, 0, 1, 2);
    EXPECT_EQ(c->getChildIndex(d.get()), 0);
    EXPECT_EQ(d->x(), 1);

    auto stranger = std::make_shared<platform::Shape>();
    // Removing an element that is no child, or null, does nothing and does not throw.
    c->removeElement(stranger);
    c->removeElement(nullptr);
    // The reference has to be checked before the element is moved, or a would already have lost
    // its parent when the exception is thrown.
    EXPECT_THROW(c->insertAbove(a, stranger), std::invalid_argument);
    EXPECT_EQ(a->parent(), c.get()) << "a refused insertion removes nothing";

    // The argument is the one child to keep. Everything else goes, the skin included, which is why
    // a single child remains.
    c->removeAllChild(b);
    ASSERT_EQ(c->numChildren(), 1);
    EXPECT_EQ(c->getChildAt(0), b);
}

}  // namespace
