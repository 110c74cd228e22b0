/*
 * Exercises SystemInfo through its static calls: the random generator, the call stack text, the
 * host settings and the operating system description. Seeds and settings outlive the call that
 * sets them, so the generator tests seed before they draw, and the settings test reads the
 * starting values before it changes them. The call stack test goes through a named helper and
 * splits the result into one string per frame.
 */
#include "platform/system/SystemInfo.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using platform::SystemInfo;

namespace systeminfo_test {

// Out of line and with external linkage, so that it has a frame and a name of its own.
__attribute__((noinline)) std::string stackSeenFromHelper() { return SystemInfo::callStack(); }

}  // namespace systeminfo_test

namespace {

// A final newline adds no empty element, and an empty text gives an empty vector; a blank line in
// the middle is kept, so the call stack test can notice one.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

}  // namespace

TEST(SystemInfoRandom, StaysInTheHalfOpenUnitIntervalAndSpreadsEvenly) {
    SystemInfo::seedRandom(12345);
    constexpr int SAMPLES = 20000;
    int buckets[10] = {};
    for (int i = 0; i < SAMPLES; ++i) {
        double r = SystemInfo::random();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        // 0.37 counts in bucket 3. The two assertions above end the test before a value outside
        // [0, 1) could index past the array.
        ++buckets[static_cast<int>(r * 10)];
    }
    // With 2000 expected per bucket the tolerance is 400, so counts from 1600 to 2400 pass.
    for (int count : buckets) EXPECT_NEAR(count, SAMPLES / 10, SAMPLES / 50);
}

TEST(SystemInfoRandom, SameSeedGivesSameSequence) {
    auto sequence = [](uint64_t seed) {
        // Seeding inside the lambda restarts the generator, so the two calls in one comparison may
        // run in either order.
        SystemInfo::seedRandom(seed);
        std::vector<double> values;
        for (int i = 0; i < 8; ++i) values.push_back(SystemInfo::random());
        return values;
    };
    EXPECT_EQ(sequence(7), sequence(7));
    EXPECT_NE(sequence(7), sequence(8));
}

TEST(SystemInfoCallStack, NamesTheCallerFirstThenItsCallers) {
    std::vector<std::string> frames = lines(systeminfo_test::stackSeenFromHelper());
    ASSERT_GE(frames.size(), 3u);
    EXPECT_NE(frames[0].find("systeminfo_test::stackSeenFromHelper()"), std::string::npos) << frames[0];
    EXPECT_NE(frames[1].find("SystemInfoCallStack_NamesTheCallerFirstThenItsCallers_Test::TestBody()"),
              std::string::npos)
        << frames[1];
    for (const std::string& frame : frames) EXPECT_FALSE(frame.empty());
}

TEST(SystemInfoSettings, DefaultsUntilAHostSetsThem) {
    EXPECT_EQ(SystemInfo::screenResolutionX(), 1280);
    EXPECT_EQ(SystemInfo::screenResolutionY(), 720);
    SystemInfo::setScreenResolution(1920, 1080);
    EXPECT_EQ(SystemInfo::screenResolutionX(), 1920);
    EXPECT_EQ(SystemInfo::screenResolutionY(), 1080);
    // A rejected size must leave the stored one untouched, so the width is read again afterwards.
    EXPECT_THROW(SystemInfo::setScreenResolution(0, 1080), std::invalid_argument);
    EXPECT_EQ(SystemInfo::screenResolutionX(), 1920);

#ifdef HUABEN_DEBUG_RUNTIME
    EXPECT_TRUE(SystemInfo::isDebugRuntime());
#else
    EXPECT_FALSE(SystemInfo::isDebugRuntime());
#endif
    SystemInfo::setDebugRuntime(false);
    EXPECT_FALSE(SystemInfo::isDebugRuntime());
    SystemInfo::setDebugRuntime(true);
    EXPECT_TRUE(SystemInfo::isDebugRuntime());

    EXPECT_EQ(SystemInfo::audioMode(), "ambient");
    SystemInfo::setAudioMode("playback");
    EXPECT_EQ(SystemInfo::audioMode(), "playback");
    EXPECT_EQ(SystemInfo::playerType(), "Desktop");
}

TEST(SystemInfoSettings, DescribesTheOperatingSystemByKernelReleaseAndMachine) {
    std::istringstream words(SystemInfo::osDescription());
    std::string system, release, machine, rest;
    words >> system >> release >> machine;
    EXPECT_EQ(system, "Linux");
    EXPECT_FALSE(release.empty());
    EXPECT_FALSE(machine.empty());
    // Extraction fails when no fourth word is left, which limits the text to exactly three.
    EXPECT_FALSE(words >> rest);
}
