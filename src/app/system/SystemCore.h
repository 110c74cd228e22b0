// Tests of the operating system the program runs on, and a forced memory collection.
//
// Everything is class-wide; constructing a SystemCore always throws std::logic_error with the
// object's text form followed by "static class!" ("[object SystemCore]static class!").
#pragma once

#include "platform/core/Object.h"

#include <optional>
#include <string>

namespace app {

class SystemCore : public platform::Object {
public:
    SystemCore();

    // Case-sensitive substring tests on osDescription(), made at every call.
    static bool isWindows();  // contains "Windows"
    static bool isIOS();      // contains "iPhone"
    static bool isMac();      // contains "Mac OS", with the space

    // The runtime's description of the operating system, or the one set with setOsDescription.
    static std::string osDescription();
    // Makes the tests above answer for another system (tests, a host emulating a device); none
    // brings the runtime's description back.
    static void setOsDescription(std::optional<std::string> description);

    // Asks the runtime to release unreferenced memory at once, then prints "Force gc!!!" with no
    // caller's name.
    static void gc();

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();
};

}  // namespace app
