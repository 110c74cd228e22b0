// An advertising extension that writes down every call made on it, answers "supported" and
// "ready" as the test says, and sends the notifications the test asks for.
//
//     auto ads = testsupport::FakeAdExtension::install();   // AdExtension::instance() is `ads`
//     ads->ready = true;
//     ...
//     EXPECT_EQ(ads->calls, (std::vector<std::string>{"isInterstitialReady", "showInterstitial"}));
//
// platform::AdExtension::install(nullptr) puts the desktop extension back at the end of a test.
#pragma once

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdExtension.h"
#include "platform/core/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class FakeAdExtension : public platform::AdExtension {
public:
    static std::shared_ptr<FakeAdExtension> install() {
        auto fake = std::make_shared<FakeAdExtension>();
        platform::AdExtension::install(fake);
        return fake;
    }

    bool supported = true;
    bool ready = false;
    ScreenSize screen{1080, 1920};
    // One entry per call, with its arguments after a space: "setKeys a,b", "showBanner banner:320x50@9".
    // Queries are written down too, hence mutable.
    mutable std::vector<std::string> calls;

    void send(const std::string& type, platform::Value data) {
        dispatchEvent(std::make_shared<platform::AdEvent>(type, std::move(data)));
    }

    bool isSupported() const override {
        note("isSupported");
        return supported;
    }
    void setKeys(const std::string& bannerId, const std::string& fullId) override {
        note("setKeys " + bannerId + "," + fullId);
    }
    void enableTrace() override { note("enableTrace"); }
    ScreenSize screenSize() const override {
        note("screenSize");
        return screen;
    }
    bool isInterstitialReady() const override {
        note("isInterstitialReady");
        return ready;
    }
    void showInterstitial() override {
        note("showInterstitial");
        ready = false;
    }
    void cacheInterstitial() override { note("cacheInterstitial"); }
    void showBanner(const platform::AdSize& size, int position) override {
        note("showBanner " + size.name + ":" + std::to_string(size.width) + "x" + std::to_string(size.height) + "@" +
             std::to_string(position));
    }
    void hideBanner() override { note("hideBanner"); }

private:
    void note(std::string call) const { calls.push_back(std::move(call)); }
};

}  // namespace testsupport
