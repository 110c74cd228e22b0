/*
 * Checks the ad layer on a machine that has no ad network. The extension tests go through one
 * static slot: install() fills it, instance() reads it, and a null install brings the desktop
 * extension back, which accepts calls but reports nothing. Because that slot is shared state, its
 * tests use a fixture that empties it afterwards. The size and event tests work on plain values,
 * so they need no fixture.
 */
#include "platform/ads/AdEvent.h"
#include "platform/ads/AdExtension.h"
#include "platform/ads/AdSize.h"
#include "platform/ads/DesktopAdExtension.h"
#include "support/FakeAdExtension.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

using platform::AdEvent;
using platform::AdExtension;
using platform::AdSize;

class AdExtensionTest : public ::testing::Test {
protected:
    // Runs even when a test stops at a failed ASSERT, so a fake installed by one test cannot
    // become the instance that the next one sees.
    void TearDown() override { AdExtension::install(nullptr); }
};

TEST_F(AdExtensionTest, WithoutAnInstalledExtensionTheDesktopOneReportsNoAdNetwork) {
    const platform::AdExtensionPtr ext = AdExtension::instance();
    ASSERT_NE(std::dynamic_pointer_cast<platform::DesktopAdExtension>(ext), nullptr);
    EXPECT_EQ(AdExtension::instance(), ext) << "one instance for the run";

    // The three listeners share this counter, so a single zero at the end shows that none of the
    // requests below raised any of these events.
    int notifications = 0;
    for (const char* type : {AdEvent::INTERSTITIAL_RECEIVED, AdEvent::BANNER_RECEIVED, AdEvent::BANNER_PRESENTED})
        ext->addEventListener(type, [&](platform::Event&) { ++notifications; });
    ext->setKeys("b", "f");
    ext->enableTrace();
    ext->cacheInterstitial();
    ext->showInterstitial();
    ext->showBanner(AdSize::banner(), 9);
    ext->hideBanner();

    EXPECT_FALSE(ext->isSupported());
    EXPECT_FALSE(ext->isInterstitialReady()) << "a fetch on the desktop never brings an interstitial";
    EXPECT_EQ(ext->screenSize(), AdExtension::ScreenSize{});
    EXPECT_EQ(notifications, 0);
}

TEST_F(AdExtensionTest, AnInstalledExtensionIsTheInstanceUntilNullBringsTheDesktopOneBack) {
    auto fake = testsupport::FakeAdExtension::install();
    EXPECT_EQ(AdExtension::instance(), fake);
    EXPECT_TRUE(AdExtension::instance()->isSupported());

    AdExtension::install(nullptr);
    // The pointer `fake` still keeps the old extension alive here, so its address cannot be reused
    // and the comparison is meaningful.
    EXPECT_NE(AdExtension::instance(), fake);
    EXPECT_FALSE(AdExtension::instance()->isSupported());
}

TEST(AdSizeTest, PredefinedSizesCarryTheNetworksNamesAndPixels) {
    struct Case {
        AdSize size;
        const char* name;
        int width;
        int height;
    };
    const Case cases[] = {
        {AdSize::banner(), AdSize::BANNER, 320, 50},
        {AdSize::iabBanner(), AdSize::IAB_BANNER, 468, 60},
        {AdSize::smartBanner(), AdSize::SMART_BANNER, 0, 0},
        {AdSize::iabMediumRectangle(), AdSize::IAB_MEDIUM_RECTANGLE, 300, 250},
        {AdSize::iabWideSkyscraper(), AdSize::IAB_WIDE_SKYSCRAPER, 160, 600},
        {AdSize::iabLeaderboard(), AdSize::IAB_LEADERBOARD, 728, 90},
        {AdSize::custom(320, 50), AdSize::CUSTOM, 320, 50},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.size.name, c.name);
        EXPECT_EQ(c.size.width, c.width) << c.name;
        EXPECT_EQ(c.size.height, c.height) << c.name;
    }
    // Equality has to look at more than pixels: both are 320 by 50, and the differing name alone
    // keeps them apart.
    EXPECT_NE(AdSize::custom(320, 50), AdSize::banner()) << "same pixels, but a custom size is not the standard one";
}

TEST(AdSizeTest, ACustomSizeNeedsAnArea) {
    // Zero is the boundary value and is refused just like a negative side; one bad side is enough,
    // even when the other is valid.
    EXPECT_THROW(AdSize::custom(0, 50), std::invalid_argument);
    EXPECT_THROW(AdSize::custom(320, -1), std::invalid_argument);
}

TEST(AdEventTest, ACloneKeepsTypeAndData) {
    AdEvent event(AdEvent::BANNER_RECEIVED, platform::Value("unit 7"));
    // The cast fails if the clone is a plain base event, which would lose the data on the way.
    const auto copy = std::dynamic_pointer_cast<AdEvent>(event.clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type(), AdEvent::BANNER_RECEIVED);
    EXPECT_EQ(copy->data().toString(), "unit 7");
    EXPECT_NE(event.toString().find("data=unit 7"), std::string::npos) << event.toString();
}

}  // namespace
