/*
 * Answers questions about the system and the run, and holds the few values a host may set. Those
 * values sit in one process-wide State behind a single mutex; an accessor takes the lock once and
 * calls no other accessor while holding it, as the mutex is not recursive. The call stack needs
 * none of that state: callStack collects raw return addresses, drops the frames up to its own, and
 * turns the rest into text through describeFrame and demangle.
 */
#include "platform/system/SystemInfo.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>

namespace platform {

namespace {

constexpr int DEFAULT_SCREEN_WIDTH = 1280;
constexpr int DEFAULT_SCREEN_HEIGHT = 720;
constexpr int MAX_STACK_FRAMES = 128;

#ifdef HUABEN_DEBUG_RUNTIME
constexpr bool BUILT_AS_DEBUG_RUNTIME = true;
#else
constexpr bool BUILT_AS_DEBUG_RUNTIME = false;
#endif

struct State {
    std::mutex mutex;
    int screenWidth = DEFAULT_SCREEN_WIDTH;
    int screenHeight = DEFAULT_SCREEN_HEIGHT;
    // Empty means the build's constant applies. A stored false is still an override, so
    // setDebugRuntime(false) makes a debug build answer false.
    std::optional<bool> debugOverride;
    std::string audioMode = "ambient";
    std::optional<std::mt19937_64> generator;  // made on first use, so a seed given first wins
};

State& state() {
    static State s;
    return s;
}

// The readable name, without the ABI tags ("[abi:cxx11]") that say nothing about the function.
std::string demangle(const char* symbol) {
    int status = 0;
    // The demangler allocates its result with malloc, so free must release it. Names that are not
    // mangled, such as those of C functions, give a nonzero status and are returned unchanged.
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(symbol, nullptr, nullptr, &status),
                                                         &std::free);
    if (status != 0 || !readable) return symbol;
    std::string name = readable.get();
    for (size_t tag = name.find("[abi:"); tag != std::string::npos; tag = name.find("[abi:", tag)) {
        size_t end = name.find(']', tag);
        if (end == std::string::npos) break;
        // For "foo[abi:cxx11]()" tag is 3 and end is 13, so 11 characters go and "foo()" remains.
        // The search resumes at tag because the text after the removed part has moved there.
        name.erase(tag, end + 1 - tag);
    }
    return name;
}

std::string describeFrame(void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%p", address);
        return text;
    }
    if (info.dli_sname) return demangle(info.dli_sname);
    // No symbol was found for the address, so its distance from the module's load base is given:
    // base 0x1000 and address 0x1a40 yield "(+0xa40)".
    char offset[32];
    std::snprintf(offset, sizeof offset, "(+0x%zx)",
                  static_cast<size_t>(static_cast<char*>(address) - static_cast<char*>(info.dli_fbase)));
    return std::string(info.dli_fname ? info.dli_fname : "?") + offset;
}

}  // namespace

std::string SystemInfo::osDescription() {
    utsname name{};
    if (uname(&name) != 0) return "Linux";
    return std::string(name.sysname) + " " + name.release + " " + name.machine;
}

int SystemInfo::screenResolutionX() {
    std::lock_guard lock(state().mutex);
    return state().screenWidth;
}

int SystemInfo::screenResolutionY() {
    std::lock_guard lock(state().mutex);
    return state().screenHeight;
}

void SystemInfo::setScreenResolution(int width, int height) {
    if (width < 1 || height < 1)
        throw std::invalid_argument("SystemInfo::setScreenResolution: " + std::to_string(width) + "x" +
                                    std::to_string(height) + " is not a display area");
    std::lock_guard lock(state().mutex);
    state().screenWidth = width;
    state().screenHeight = height;
}

bool SystemInfo::isDebugRuntime() {
    std::lock_guard lock(state().mutex);
    return state().debugOverride.value_or(BUILT_AS_DEBUG_RUNTIME);
}

void SystemInfo::setDebugRuntime(bool debug) {
    std::lock_guard lock(state().mutex);
    state().debugOverride = debug;
}

// Kept out of line so that it has a frame of its own. Frames up to and including it are dropped;
// how many lie above it depends on the build (a sanitizer's backtrace adds its own).
__attribute__((noinline)) std::string SystemInfo::callStack() {
    void* frames[MAX_STACK_FRAMES];
    int count = backtrace(frames, MAX_STACK_FRAMES);
    void* self = reinterpret_cast<void*>(&SystemInfo::callStack);
    // Stands when no frame resolves to this function, and then only the innermost one is dropped.
    // With a match at index 2 the output starts at index 3.
    int first = 1;
    for (int i = 0; i < count; ++i) {
        Dl_info info{};
        if (dladdr(frames[i], &info) != 0 && info.dli_saddr == self) {
            first = i + 1;
            break;
        }
    }
    std::string text;
    for (int i = first; i < count; ++i) {
        text += describeFrame(frames[i]);
        text += '\n';
    }
    return text;
}

double SystemInfo::random() {
    std::lock_guard lock(state().mutex);
    auto& generator = state().generator;
    if (!generator) {
        std::random_device entropy;
        // Two 32-bit draws fill the 64-bit seed. The widening comes before the shift, as shifting
        // a 32-bit value by 32 is undefined.
        generator.emplace((static_cast<uint64_t>(entropy()) << 32) | entropy());
    }
    // The top 53 bits give every double in [0, 1) that is a multiple of 2^-53, evenly.
    return static_cast<double>((*generator)() >> 11) * 0x1.0p-53;
}

void SystemInfo::seedRandom(uint64_t seed) {
    std::lock_guard lock(state().mutex);
    // Replaces a generator already in use as well, so giving the same seed again restarts the same
    // sequence.
    state().generator.emplace(seed);
}

std::string SystemInfo::audioMode() {
    std::lock_guard lock(state().mutex);
    return state().audioMode;
}

void SystemInfo::setAudioMode(const std::string& mode) {
    std::lock_guard lock(state().mutex);
    state().audioMode = mode;
}

std::string SystemInfo::playerType() { return "Desktop"; }

void SystemInfo::forceCollect() {}

}  // namespace platform
