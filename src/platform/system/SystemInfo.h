// Queries about the machine and the run: the operating system, the screen, the kind of build, the
// call stack, and the run-wide random number generator.
//
// Everything is class-wide. The settable values are meant to be set by the host at start-up (its
// window's display area, a debug flag for tests); they are kept behind a lock so that a worker
// thread may read them too.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class SystemInfo {
public:
    SystemInfo() = delete;

    // The kernel's name, release and machine, as in "Linux 6.1.0-18-amd64 x86_64".
    static std::string osDescription();

    // The display area in pixels: what the host reported, or 1280×720 when no host did.
    static int screenResolutionX();
    static int screenResolutionY();
    static void setScreenResolution(int width, int height);  // throws std::invalid_argument below 1

    // True in builds made with HUABEN_DEBUG_RUNTIME (Debug builds), unless a host or test has
    // overridden it.
    static bool isDebugRuntime();
    static void setDebugRuntime(bool debug);

    // The call stack of the caller, innermost frame first, one frame per line. A frame reads as
    // the demangled function with its parameter list ("app::Foo::bar(int)"), or as
    // "module(+0xoffset)" when the program carries no name for it. The first line is the function
    // that called callStack().
    static std::string callStack();

    // Uniform in [0, 1), from one run-wide generator; seeded from the system's entropy source
    // unless seedRandom() was called.
    static double random();
    static void seedRandom(uint64_t seed);

    // How the program's sound should mix with other programs' sound; "ambient" until set.
    static std::string audioMode();
    static void setAudioMode(const std::string& mode);

    // The kind of player this runtime is: always "Desktop".
    static std::string playerType();

    // Asks for an immediate collection of unreferenced memory. Everything here is released by
    // reference counting the moment it is no longer referred to, so there is never anything left
    // to collect and this does nothing.
    static void forceCollect();
};

}  // namespace platform
