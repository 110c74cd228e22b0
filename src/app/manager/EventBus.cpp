/*
 * Builds the bus's runtime class record once, at the first request, as a child of EventDispatcher,
 * and registers it.
 */
#include "app/manager/EventBus.h"

namespace app {

const platform::ClassInfo& EventBus::staticClassInfo() {
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo ci("app.manager::EventBus", &platform::EventDispatcher::staticClassInfo());
        platform::ClassRegistry::instance().add(ci);
        return ci;
    }();
    return info;
}

}  // namespace app
