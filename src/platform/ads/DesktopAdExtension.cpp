/*
 * Supplies the class info, built and registered on first use, with that of AdExtension as its
 * parent.
 */
#include "platform/ads/DesktopAdExtension.h"

namespace platform {

const ClassInfo& DesktopAdExtension::staticClassInfo() {
    static const ClassInfo& info = []() -> const ClassInfo& {
        static ClassInfo i("platform.ads::DesktopAdExtension", &AdExtension::staticClassInfo());
        ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

}  // namespace platform
