// The advertising extension of a build without an ad network: the device is unsupported, no
// interstitial is ever ready, and requests to fetch or show advertisements have nothing to reach,
// so they change nothing and send no notification.
#pragma once

#include "platform/ads/AdExtension.h"

#include <string>

namespace platform {

class DesktopAdExtension : public AdExtension {
public:
    bool isSupported() const override { return false; }
    void setKeys(const std::string&, const std::string&) override {}
    void enableTrace() override {}
    // No advertisement is ever laid out here: 0 × 0.
    ScreenSize screenSize() const override { return {}; }

    bool isInterstitialReady() const override { return false; }
    void showInterstitial() override {}
    void cacheInterstitial() override {}

    void showBanner(const AdSize&, int) override {}
    void hideBanner() override {}

    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const ClassInfo& staticClassInfo();
};

}  // namespace platform
