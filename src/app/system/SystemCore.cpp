#include "app/system/SystemCore.h"

#include "platform/system/Diagnostics.h"
#include "platform/system/SystemInfo.h"

#include <stdexcept>
#include <utility>

namespace app {

namespace {

std::optional<std::string>& descriptionOverride() {
    static std::optional<std::string> description;
    return description;
}

}  // namespace

// The text form of an object of a class without a toString method, as Value::toString gives it;
// the object cannot be wrapped in a Value here because it never finishes construction.
SystemCore::SystemCore() { throw std::logic_error("[object " + classInfo().className() + "]static class!"); }

bool SystemCore::isWindows() { return osDescription().find("Windows") != std::string::npos; }

bool SystemCore::isIOS() { return osDescription().find("iPhone") != std::string::npos; }

bool SystemCore::isMac() { return osDescription().find("Mac OS") != std::string::npos; }

std::string SystemCore::osDescription() {
    if (const std::optional<std::string>& description = descriptionOverride()) return *description;
    return platform::SystemInfo::osDescription();
}

void SystemCore::setOsDescription(std::optional<std::string> description) {
    descriptionOverride() = std::move(description);
}

void SystemCore::gc() {
    platform::SystemInfo::forceCollect();
    platform::Diagnostics::note("Force gc!!!");
}

const platform::ClassInfo& SystemCore::staticClassInfo() {
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo ci("app.system::SystemCore", &platform::Object::staticClassInfo());
        platform::ClassRegistry::instance().add(ci);
        return ci;
    }();
    return info;
}

}  // namespace app
