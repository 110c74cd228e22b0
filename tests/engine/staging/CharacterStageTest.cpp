// Characters by name on a stage 1280 wide and 360 high (the character view's half of a 720-high
// screen): where each stands for each kind of place, the character view's scaling, the order
// front to back, expressions in place, and departures that dissolve.
#include "engine/view/CharacterStage.h"

#include "platform/display/Bitmap.h"
#include "platform/display/PixelData.h"
#include "ui/components/Component.h"

#include <gtest/gtest.h>

#include "support/StageFixture.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::CharacterStage;
using platform::Value;
using Names = std::vector<std::string>;

constexpr double WIDTH = 1280;
constexpr double HEIGHT = 360;

platform::BitmapPtr figure(int width = 200, int height = 400) {
    return std::make_shared<platform::Bitmap>(platform::PixelData::make(width, height, 0xFF336699));
}

class CharacterStageTest : public ::testing::Test {
protected:
    CharacterStageTest() {
        characters->setWidth(WIDTH);
        characters->setHeight(HEIGHT);
        stage.stage->addChild(characters);
        stage.flush();
    }
    // Where the character's picture stands on the stage: its centre and its bottom, its size.
    struct Placed {
        double centre, bottom, width, height;
    };
    Placed placed(const std::string& name) {
        stage.flush();
        const platform::DisplayNodePtr picture = characters->boxOf(name)->content();
        const platform::Rect r = picture->getBounds(characters.get());
        return {r.x + r.width / 2, r.y + r.height, r.width, r.height};
    }

    // The character boxes among the stage's children, leaving ones included.
    int boxes() const {
        int n = 0;
        for (int i = 0; i < characters->numChildren(); ++i)
            n += std::dynamic_pointer_cast<ui::DisplayResizer>(characters->getChildAt(i)) != nullptr;
        return n;
    }

    testsupport::StageFixture stage;
    engine::CharacterStagePtr characters = ui::Component::create<CharacterStage>();
};

TEST(CharacterPlaceTest, NamedPlacesAndFractionsAreTheOnlyPlaces) {
    const struct {
        Value place;
        std::optional<double> fraction;
    } cases[] = {
        {Value("left"), CharacterStage::LEFT},
        {Value("center"), CharacterStage::CENTER},
        {Value("right"), CharacterStage::RIGHT},
        {Value(0.0), 0.0},
        {Value(1.0), 1.0},
        {Value(0.35), 0.35},
        {Value("Left"), std::nullopt},
        {Value("middle"), std::nullopt},
        {Value(-0.1), std::nullopt},
        {Value(1.5), std::nullopt},
        {Value(std::nan("")), std::nullopt},
        {Value(true), std::nullopt},
        {Value::null(), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CharacterStage::fractionOf(c.place), c.fraction) << c.place.toString();
}

TEST_F(CharacterStageTest, EachStandsCentredAtItsPlaceOnTheBottomEdgeScaledAsTheCharacterView) {
    characters->show("a", figure(), CharacterStage::LEFT);
    characters->show("b", figure(), CharacterStage::RIGHT);
    characters->show("c", figure(), 0.35);
    characters->show("d", figure(), std::nullopt);
    for (const auto& [name, fraction] : std::vector<std::pair<std::string, double>>{
             {"a", CharacterStage::LEFT}, {"b", CharacterStage::RIGHT}, {"c", 0.35}, {"d", CharacterStage::CENTER}}) {
        SCOPED_TRACE(name);
        const Placed p = placed(name);
        EXPECT_NEAR(p.centre, fraction * WIDTH, 0.5);
        EXPECT_NEAR(p.bottom, HEIGHT, 0.5);
        // Fitted whole into 0.4 of the width by the whole height: a 1 × 2 figure is as high as
        // the stage.
        EXPECT_NEAR(p.height, HEIGHT, 0.5);
        EXPECT_NEAR(p.width, HEIGHT / 2, 0.5);
    }
    // A wide figure is bounded by the box's width instead.
    characters->show("wide", figure(800, 200), 0.5);
    EXPECT_NEAR(placed("wide").width, CharacterStage::BOX_WIDTH * WIDTH, 0.5);

    // At another stage size the same rule holds.
    characters->setWidth(640);
    characters->setHeight(180);
    EXPECT_NEAR(placed("b").centre, CharacterStage::RIGHT * 640, 0.5);
    EXPECT_NEAR(placed("b").height, 180, 0.5);
}

TEST_F(CharacterStageTest, TheLastShownIsInFrontAndAnExpressionChangesInPlace) {
    characters->show("a", figure(), CharacterStage::LEFT);
    characters->show("b", figure(), CharacterStage::RIGHT);
    EXPECT_EQ(characters->names(), (Names{"b", "a"}));

    const platform::BitmapPtr smile = figure();
    characters->show("a", smile, std::nullopt);
    EXPECT_EQ(characters->names(), (Names{"a", "b"}));
    EXPECT_EQ(characters->boxOf("a")->content(), smile);
    EXPECT_EQ(characters->placeOf("a"), CharacterStage::LEFT);
    EXPECT_GT(characters->getChildIndex(characters->boxOf("a").get()),
              characters->getChildIndex(characters->boxOf("b").get()));
    EXPECT_EQ(boxes(), 2);

    characters->show("a", figure(), 0.6);
    EXPECT_EQ(characters->placeOf("a"), 0.6);
    EXPECT_NEAR(placed("a").centre, 0.6 * WIDTH, 0.5);

    characters->hide("b");
    characters->hide("nobody");
    EXPECT_EQ(characters->names(), (Names{"a"}));
    EXPECT_EQ(characters->boxOf("b"), nullptr);
    EXPECT_EQ(boxes(), 1);
    characters->clear();
    EXPECT_TRUE(characters->names().empty());
    EXPECT_EQ(boxes(), 0);
}

TEST_F(CharacterStageTest, DissolvesRunOnTheClockAndACompletionEndsThemAll) {
    characters->show("a", figure(), CharacterStage::LEFT);
    characters->show("b", figure(), CharacterStage::RIGHT, 0.5);
    const platform::DisplayNodePtr b = characters->boxOf("b")->content();
    EXPECT_TRUE(characters->dissolving());
    stage.advance(250);
    EXPECT_NEAR(b->alpha(), 0.5, 0.05);
    stage.advance(300);
    EXPECT_FALSE(characters->dissolving());
    EXPECT_DOUBLE_EQ(b->alpha(), 1);

    // Leaving: gone from the names at once, on screen until the dissolve ends.
    const ui::DisplayResizerPtr boxA = characters->boxOf("a");
    characters->hide("a", 0.5);
    EXPECT_EQ(characters->names(), (Names{"b"}));
    EXPECT_EQ(boxA->parent(), characters.get());
    stage.advance(250);
    EXPECT_NEAR(boxA->content()->alpha(), 0.5, 0.05);
    // Shown again while it leaves: a new character of that name, the leaving one goes its way.
    characters->show("a", figure(), CharacterStage::CENTER, 1);
    characters->show("b", figure(), std::nullopt, 1);
    EXPECT_EQ(characters->names(), (Names{"b", "a"}));
    characters->completeDissolves();
    EXPECT_FALSE(characters->dissolving());
    EXPECT_EQ(boxA->parent(), nullptr);
    EXPECT_EQ(boxes(), 2);
    EXPECT_DOUBLE_EQ(characters->boxOf("a")->content()->alpha(), 1);
}

}  // namespace
