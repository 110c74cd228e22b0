/*
 * Runs the static AdmobManager against a fake ad extension that records its calls as text, and
 * checks those calls together with the lines traced when the extension sends events back. The
 * fixture installs the fake, turns the debug runtime on and sets an Android description before
 * init() can run. The manager, the installed extension and the system description outlive a single
 * test, so TearDown puts them back. Tests of later operations start from initQuietly(), which
 * empties both records that init() has filled.
 */
#include "app/system/SystemCore.h"
#include "app/utils/AdmobManager.h"
#include "platform/ads/AdEvent.h"
#include "platform/ads/AdExtension.h"
#include "platform/system/SystemInfo.h"
#include "support/DiagnosticCapture.h"
#include "support/FakeAdExtension.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

using app::AdmobManager;
using platform::AdEvent;
using Calls = std::vector<std::string>;

class AdmobManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        _debugRuntime = platform::SystemInfo::isDebugRuntime();
        platform::SystemInfo::setDebugRuntime(true);
        app::SystemCore::setOsDescription("Android Linux 5.10");
        ads = testsupport::FakeAdExtension::install();
    }

    void TearDown() override {
        // BeforeInitEveryOperationDoesNothing relies on this: extension() must be null again even
        // after an earlier test has called init().
        AdmobManager::reset();
        platform::AdExtension::install(nullptr);
        app::SystemCore::setOsDescription(std::nullopt);
        platform::SystemInfo::setDebugRuntime(_debugRuntime);
        // One test overwrites both identifiers, while the placeholder test reads the values they
        // had at the start.
        AdmobManager::bannerID = _bannerID;
        AdmobManager::fullID = _fullID;
    }

    // init() with the calls it made forgotten.
    void initQuietly() {
        AdmobManager::init();
        ads->calls.clear();
        trace.clear();
    }

    std::shared_ptr<testsupport::FakeAdExtension> ads;
    std::vector<std::string> trace;
    // Declared after trace because members are built in order and destroyed in reverse, so the
    // capture is gone before the vector it writes to.
    testsupport::DiagnosticCapture capture{trace};

private:
    bool _debugRuntime = false;
    // Read while the fixture object is built, which is before SetUp and the test body, so it holds
    // the value from before the test changed it.
    const std::string _bannerID = AdmobManager::bannerID;
    const std::string _fullID = AdmobManager::fullID;
};

TEST_F(AdmobManagerTest, PlaceholderIdentifiersHaveTheFormTheNetworkIssues) {
    const std::regex unit("ca-app-pub-[0-9]{16}/[0-9]{10}");
    EXPECT_TRUE(std::regex_match(AdmobManager::bannerID, unit)) << AdmobManager::bannerID;
    EXPECT_TRUE(std::regex_match(AdmobManager::fullID, unit)) << AdmobManager::fullID;
    // One slash position serves both strings: the checked form puts it at index 27 in each, after
    // 11 characters of prefix and 16 digits.
    const size_t slash = AdmobManager::bannerID.find('/');
    EXPECT_EQ(AdmobManager::bannerID.substr(0, slash), AdmobManager::fullID.substr(0, slash))
        << "the two differ only in the unit number";
    EXPECT_NE(AdmobManager::bannerID, AdmobManager::fullID);
}

TEST_F(AdmobManagerTest, InitOnASupportedDeviceConfiguresTheExtensionAndTracesItsNotifications) {
    // Set before init(), which hands both identifiers to the extension in its setKeys call.
    AdmobManager::bannerID = "ca-app-pub-1234567890123456/1111111111";
    AdmobManager::fullID = "ca-app-pub-1234567890123456/2222222222";
    AdmobManager::init();

    // The comparison covers order as well as content: support is asked first, and the keys are set
    // before the screen size is read.
    EXPECT_EQ(
        ads->calls,
        (Calls{"isSupported", "setKeys ca-app-pub-1234567890123456/1111111111,ca-app-pub-1234567890123456/2222222222",
               "enableTrace", "screenSize"}));
    EXPECT_EQ(AdmobManager::extension(), ads);
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_EQ(trace[0], "[AdmobManager$/init()] screenSize:,1080,1920");

    trace.clear();
    ads->send(AdEvent::INTERSTITIAL_RECEIVED, platform::Value("full ok"));
    ads->send(AdEvent::BANNER_RECEIVED, platform::Value("banner ok"));
    ads->send(AdEvent::BANNER_PRESENTED, platform::Value(3));
    EXPECT_EQ(trace, (Calls{"[AdmobManager$/onInterstitialReceive()] full ok",
                            "[AdmobManager$/onBannerReceive()] banner ok", "[AdmobManager$/onBannerPresent()] 3"}));
}

TEST_F(AdmobManagerTest, InitAgainDoesNotTraceANotificationTwice) {
    AdmobManager::init();
    AdmobManager::init();
    // Drops the lines of both init() calls, so what is counted below comes from the one event. A
    // second set of listeners would make it two.
    trace.clear();
    ads->send(AdEvent::INTERSTITIAL_RECEIVED, platform::Value("once"));
    EXPECT_EQ(trace.size(), 1u);
}

TEST_F(AdmobManagerTest, OnAnUnsupportedDeviceNothingIsConfiguredButLaterCallsStillReachTheExtension) {
    ads->supported = false;
    AdmobManager::init();
    EXPECT_EQ(ads->calls, (Calls{"isSupported"}));
    ads->send(AdEvent::INTERSTITIAL_RECEIVED, platform::Value("unheard"));
    EXPECT_TRUE(trace.empty());

    ads->calls.clear();
    AdmobManager::cacheInterstitial();
    AdmobManager::showInterstitial();
    // The first entry comes from cacheInterstitial(). The other two come from showInterstitial(),
    // which finds nothing ready and asks for a new one.
    EXPECT_EQ(ads->calls, (Calls{"cacheInterstitial", "isInterstitialReady", "cacheInterstitial"}));
}

TEST_F(AdmobManagerTest, BeforeInitEveryOperationDoesNothing) {
    AdmobManager::cacheInterstitial();
    AdmobManager::showInterstitial();
    AdmobManager::showBanner();
    AdmobManager::hideBanner();
    EXPECT_TRUE(ads->calls.empty());
    EXPECT_EQ(AdmobManager::extension(), nullptr);
}

TEST_F(AdmobManagerTest, ShowInterstitialShowsAReadyOneAndOtherwiseAsksForAnother) {
    initQuietly();
    ads->ready = false;
    AdmobManager::showInterstitial();
    EXPECT_EQ(ads->calls, (Calls{"isInterstitialReady", "cacheInterstitial"})) << "not shown when it arrives";

    ads->calls.clear();
    ads->ready = true;
    AdmobManager::showInterstitial();
    EXPECT_EQ(ads->calls, (Calls{"isInterstitialReady", "showInterstitial"}));
}

TEST_F(AdmobManagerTest, OnWindowsShowInterstitialCallsNothingEvenWhenAttached) {
    initQuietly();
    ads->ready = true;
    // Changed only after init(), so the extension is attached and an interstitial is ready; the
    // system description alone must stop the call.
    app::SystemCore::setOsDescription("Windows 10");
    AdmobManager::showInterstitial();
    EXPECT_TRUE(ads->calls.empty());
}

TEST_F(AdmobManagerTest, BannerTypesPickTheirSizesAndTheRestIsACustom320By50) {
    initQuietly();
    struct Case {
        int type;
        int position;
        const char* call;
    };
    // Types 1 to 6 have their own name and size. The rows 7, 0 and -3 lie outside that range on
    // both sides and fall back to custom 320x50. The number after @ is the position, passed on
    // unchanged.
    const Case cases[] = {
        {1, 9, "showBanner banner:320x50@9"},
        {2, 1, "showBanner iabBanner:468x60@1"},
        {3, 9, "showBanner smartBanner:0x0@9"},
        {4, 9, "showBanner iabMediumRectangle:300x250@9"},
        {5, 9, "showBanner iabWideSkyscraper:160x600@9"},
        {6, 4, "showBanner iabLeaderboard:728x90@4"},
        {7, 9, "showBanner custom:320x50@9"},
        {0, 9, "showBanner custom:320x50@9"},
        {-3, 2, "showBanner custom:320x50@2"},
    };
    for (const Case& c : cases) {
        ads->calls.clear();
        AdmobManager::showBanner(c.type, c.position);
        EXPECT_EQ(ads->calls, (Calls{c.call})) << "type " << c.type;
    }

    ads->calls.clear();
    // Leaves out the position and then both arguments, which fixes the defaults at position 9 and
    // type 1.
    AdmobManager::showBanner(7);
    AdmobManager::showBanner();
    AdmobManager::hideBanner();
    EXPECT_EQ(ads->calls, (Calls{"showBanner custom:320x50@9", "showBanner banner:320x50@9", "hideBanner"}));
}

}  // namespace
