// The leak checker of an AddressSanitizer build, asked in the middle of a test. Both GCC and clang
// have it; only the way to tell that it is built in differs.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define HUABEN_TEST_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HUABEN_TEST_LEAK_CHECKER 1
#endif
#endif

#ifdef HUABEN_TEST_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>
#include <cstring>

namespace testsupport {

// Whether this build can look for leaks. glib's slice allocator hides what it hands out from the
// checker unless G_SLICE=always-malloc is set before the process starts.
inline bool canCheckLeaks() {
#ifdef HUABEN_TEST_LEAK_CHECKER
    const char* slice = std::getenv("G_SLICE");
    return slice && std::strstr(slice, "always-malloc");
#else
    return false;
#endif
}

// Whether nothing that was allocated is unreachable now; reports what it finds on standard error.
inline bool noLeaksNow() {
#ifdef HUABEN_TEST_LEAK_CHECKER
    return __lsan_do_recoverable_leak_check() == 0;
#else
    return true;
#endif
}

}  // namespace testsupport
