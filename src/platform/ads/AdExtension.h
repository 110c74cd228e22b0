// The advertising extension: the program's one connection to an ad network, which fetches and
// shows full-screen interstitials and banners.
//
// instance() gives the installed extension. A build without an ad network (the desktop) has the
// DesktopAdExtension, which says the device is unsupported; a host with a network, or a test,
// installs its own with install(). The extension reports what the network sends as AdEvents on
// itself (INTERSTITIAL_RECEIVED, BANNER_RECEIVED, BANNER_PRESENTED), on the loop's thread.
//
// Ad unit identifiers are the network's texts; position codes are the network's too and are
// passed on unchanged.
#pragma once

#include "platform/ads/AdSize.h"
#include "platform/events/EventDispatcher.h"

#include <memory>
#include <string>

namespace platform {

class AdExtension : public EventDispatcher {
public:
    struct ScreenSize {
        int width = 0;
        int height = 0;
        bool operator==(const ScreenSize&) const = default;
    };

    // The installed extension; the desktop one until another is installed.
    static std::shared_ptr<AdExtension> instance();
    // Makes `extension` the one instance() gives from now on; null brings the desktop one back.
    static void install(std::shared_ptr<AdExtension> extension);

    ~AdExtension() override = default;

    // Whether the ad network serves this device.
    virtual bool isSupported() const = 0;
    // The ad unit identifiers for banners and for interstitials.
    virtual void setKeys(const std::string& bannerId, const std::string& fullId) = 0;
    // Turns on the extension's own diagnostic output.
    virtual void enableTrace() = 0;
    // The screen the advertisements are laid out on, in pixels.
    virtual ScreenSize screenSize() const = 0;

    // Whether an interstitial has been fetched and can be shown now.
    virtual bool isInterstitialReady() const = 0;
    // Shows the interstitial that is ready; the network decides what happens when none is.
    virtual void showInterstitial() = 0;
    // Asks the network for an interstitial; INTERSTITIAL_RECEIVED follows when it has arrived.
    virtual void cacheInterstitial() = 0;

    virtual void showBanner(const AdSize& size, int position) = 0;
    virtual void hideBanner() = 0;

    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const ClassInfo& staticClassInfo();
};

using AdExtensionPtr = std::shared_ptr<AdExtension>;

}  // namespace platform
