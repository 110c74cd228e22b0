/*
 * Keeps the program's one extension pointer in a function-local static, which install() overwrites
 * and instance() reads, creating a DesktopAdExtension whenever it is null.
 */
#include "platform/ads/AdExtension.h"

#include "platform/ads/DesktopAdExtension.h"

#include <utility>

namespace platform {

namespace {

AdExtensionPtr& installed() {
    static AdExtensionPtr extension;
    return extension;
}

}  // namespace

AdExtensionPtr AdExtension::instance() {
    AdExtensionPtr& extension = installed();
    // Null before the first install() and again after install(nullptr), so the desktop extension
    // is made on demand.
    if (!extension) extension = std::make_shared<DesktopAdExtension>();
    return extension;
}

void AdExtension::install(AdExtensionPtr extension) { installed() = std::move(extension); }

const ClassInfo& AdExtension::staticClassInfo() {
    static const ClassInfo& info = []() -> const ClassInfo& {
        static ClassInfo i("platform.ads::AdExtension", &EventDispatcher::staticClassInfo());
        ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

}  // namespace platform
