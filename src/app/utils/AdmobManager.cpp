/*
 * Keeps one attached advertising extension together with the listener ids subscribed on it, and
 * forwards banner and interstitial requests to it. init() drops any earlier attachment, takes the
 * extension, and configures and subscribes only on a supported device; reset() undoes this. Each
 * request tests for a null extension first, so it does nothing before init() or after reset().
 * Notifications end as trace lines holding the event's data.
 */
#include "app/utils/AdmobManager.h"

#include "app/system/SystemCore.h"
#include "app/utils/powerTrace.h"
#include "platform/ads/AdEvent.h"

#include <vector>

namespace app {

namespace {

// The two fields belong together: the ids can only be removed from the extension that issued them.
struct Attachment {
    platform::AdExtensionPtr extension;
    // The notifications subscribed on it.
    std::vector<platform::ListenerId> listeners;
};

Attachment& attachment() {
    static Attachment state;
    return state;
}

const platform::Value& eventData(const platform::Event& event) {
    // Returned for an event that is not an AdEvent. It is static because the caller gets a
    // reference, which must outlive this call.
    static const platform::Value none{};
    const auto* adEvent = dynamic_cast<const platform::AdEvent*>(&event);
    return adEvent ? adEvent->data() : none;
}

}  // namespace

void AdmobManager::init() {
    // Has to come first: replacing the extension or adding ids while old ones remain would leave
    // earlier subscriptions in place and trace each notification twice.
    reset();
    Attachment& state = attachment();
    state.extension = platform::AdExtension::instance();
    platform::AdExtension& ext = *state.extension;
    if (!ext.isSupported()) return;
    // Later changes to the two identifiers are not passed on until init() runs again.
    ext.setKeys(bannerID, fullID);
    auto subscribe = [&](const char* type, void (*handler)(platform::Event&)) {
        // Each id is kept because reset() has no other way to unsubscribe.
        state.listeners.push_back(ext.addEventListener(type, handler));
    };
    subscribe(platform::AdEvent::INTERSTITIAL_RECEIVED, &AdmobManager::onInterstitialReceive);
    subscribe(platform::AdEvent::BANNER_RECEIVED, &AdmobManager::onBannerReceive);
    subscribe(platform::AdEvent::BANNER_PRESENTED, &AdmobManager::onBannerPresent);
    ext.enableTrace();
    const platform::AdExtension::ScreenSize size = ext.screenSize();
    powerTrace("screenSize:", size.width, size.height);
}

void AdmobManager::cacheInterstitial() {
    if (const platform::AdExtensionPtr& ext = extension()) ext->cacheInterstitial();
}

void AdmobManager::showInterstitial() {
    // The test reads SystemCore's description, so one set with setOsDescription() counts too.
    // Caching and the banner calls make no such test.
    if (SystemCore::isWindows()) return;
    const platform::AdExtensionPtr& ext = extension();
    if (!ext) return;
    if (ext->isInterstitialReady()) {
        ext->showInterstitial();
    } else {
        ext->cacheInterstitial();
    }
}

void AdmobManager::showBanner(int type, int position) {
    // Only the type is translated; the position goes through unchecked. With the defaults, the
    // extension gets the standard banner size and position 9.
    if (const platform::AdExtensionPtr& ext = extension()) ext->showBanner(bannerSize(type), position);
}

void AdmobManager::hideBanner() {
    if (const platform::AdExtensionPtr& ext = extension()) ext->hideBanner();
}

platform::AdSize AdmobManager::bannerSize(int type) {
    switch (type) {
        case 1: return platform::AdSize::banner();
        case 2: return platform::AdSize::iabBanner();
        case 3: return platform::AdSize::smartBanner();
        case 4: return platform::AdSize::iabMediumRectangle();
        case 5: return platform::AdSize::iabWideSkyscraper();
        case 6: return platform::AdSize::iabLeaderboard();
        default: return platform::AdSize::custom(CUSTOM_BANNER_WIDTH, CUSTOM_BANNER_HEIGHT);
    }
}

const platform::AdExtensionPtr& AdmobManager::extension() { return attachment().extension; }

void AdmobManager::reset() {
    Attachment& state = attachment();
    if (state.extension) {
        // Unsubscribing comes before the pointer is released below. After init() on an unsupported
        // device the list is empty and only the pointer is dropped.
        for (platform::ListenerId id : state.listeners) state.extension->removeEventListener(id);
    }
    state.listeners.clear();
    state.extension.reset();
}

void AdmobManager::onInterstitialReceive(platform::Event& event) { powerTrace(eventData(event)); }

void AdmobManager::onBannerReceive(platform::Event& event) { powerTrace(eventData(event)); }

void AdmobManager::onBannerPresent(platform::Event& event) { powerTrace(eventData(event)); }

}  // namespace app
