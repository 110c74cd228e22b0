// Advertising: full-screen interstitials, fetched ahead and shown when ready, and banners, through
// the platform's advertising extension (platform::AdExtension).
//
// Class-wide state only. Nothing is attached until init(); while nothing is, every operation does
// nothing. init() takes the extension and, when it supports the device, gives it the two ad unit
// identifiers, writes its three notifications to the diagnostic trace and turns its own trace on.
// On an unsupported device the extension stays attached unconfigured, and later calls still
// reach it.
#pragma once

#include "platform/ads/AdExtension.h"
#include "platform/ads/AdSize.h"
#include "platform/events/Event.h"

#include <string>

namespace app {

class AdmobManager final {
public:
    AdmobManager() = delete;

    // The publisher's ad unit identifiers, as the ad network issues them: "ca-app-pub-", the
    // publisher's 16-digit number, "/", a 10-digit unit number. The values here are placeholders
    // of that form; a publisher who ships the game sets its own before the program starts
    // (init() reads them).
    static inline std::string bannerID = "ca-app-pub-0000000000000000/0000000000";
    static inline std::string fullID = "ca-app-pub-0000000000000000/0000000001";

    static constexpr int DEFAULT_BANNER_TYPE = 1;
    static constexpr int DEFAULT_BANNER_POSITION = 9;
    // The size of a banner of a type outside 1 to 6.
    static constexpr int CUSTOM_BANNER_WIDTH = 320;
    static constexpr int CUSTOM_BANNER_HEIGHT = 50;

    // Attaches to platform::AdExtension::instance() and configures it when it supports the
    // device. A second call detaches first, so notifications are never traced twice.
    static void init();
    // Asks for an interstitial, so that a later showInterstitial() finds one ready.
    static void cacheInterstitial();
    // On Windows nothing. Otherwise shows the interstitial that is ready, or, when none is, asks
    // for one (shown at the next call, not when it arrives).
    static void showInterstitial();
    // Shows a banner of bannerSize(type) at `position`, a position code of the extension.
    static void showBanner(int type = DEFAULT_BANNER_TYPE, int position = DEFAULT_BANNER_POSITION);
    static void hideBanner();

    // 1 the standard banner, 2 the IAB full banner, 3 the smart banner, 4 the IAB medium
    // rectangle, 5 the IAB wide skyscraper, 6 the IAB leaderboard; any other type a custom
    // 320 × 50 banner.
    static platform::AdSize bannerSize(int type);

    // The attached extension; null before init().
    static const platform::AdExtensionPtr& extension();
    // Detaches (unsubscribing from the extension); for tests and hosts that start the program
    // more than once in one process.
    static void reset();

private:
    static void onInterstitialReceive(platform::Event& event);
    static void onBannerReceive(platform::Event& event);
    static void onBannerPresent(platform::Event& event);
};

}  // namespace app
