/*
 * Drives SoundLibrary with generated MP3 tones on an event loop whose clock moves only when told
 * to. Most tests write a file, register it under a key, let the background decoding finish, play
 * it and then advance the time to check position, end and mixer state. Registration returns before
 * the sound is decoded, and the result arrives through the loop, so the order of registering,
 * waiting and playing matters. Others cover failing files, registering a key again, and a library
 * destroyed while it decodes.
 */
#include "platform/media/SoundLibrary.h"

#include "ToneMp3.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/SilentAudioDevice.h"
#include "platform/time/EventLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace platform {
namespace {

using test::toneMp3;

class SoundLibraryTest : public ::testing::Test {
protected:
    SoundLibraryTest() {
        // The loop is made current and gets its policy before any sound is registered. With
        // FinishBeforeClockMoves, loop.advance() first waits for running decodings, so results do
        // not depend on how fast the workers are.
        loop.makeCurrent();
        loop.setBackgroundPolicy(BackgroundPolicy::FinishBeforeClockMoves);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // Names of parameterized tests contain slashes, as in Formats/SoundLibraryFormatTest;
        // replaced, they give one directory instead of nested ones.
        std::replace(name.begin(), name.end(), '/', '_');
        dir = std::string(HUABEN_TEST_OUTPUT) + "/media/" + name;
        std::filesystem::remove_all(dir);
        // Created up front because writeFileAtomic fails when the target's directory is missing.
        FileSystem::createDirectories(dir + "/assets");
        library.setRoot(dir);
        library.setReporter([this](const std::string& line) { reports.push_back(line); });
        library.setAudioDevice(device);
    }

    // The key is a path below the library's root, so the same text can serve as the file given to
    // registerExternal.
    void write(const std::string& key, const std::vector<uint8_t>& bytes) {
        FileSystem::writeFileAtomic(dir + "/" + key, bytes);
    }
    // Registers a tone under its key and lets its decoding finish.
    void addTone(const std::string& key, double seconds) {
        write(key, toneMp3(seconds));
        // This returns while the file may still be decoding; tests that need the sound then wait
        // for the background work or advance the loop.
        library.registerExternal(key, key);
    }
    // Returns the largest absolute sample of the next frames, two samples per frame for stereo.
    // Pulling the mixer moves the playing sounds forward, so two calls in a row measure different
    // stretches.
    float peak(size_t frames) {
        std::vector<float> out(frames * 2);
        library.mixer().mix(out.data(), frames);
        float p = 0;
        for (float v : out) p = std::max(p, std::fabs(v));
        return p;
    }

    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    // Members are built in this order and destroyed in reverse: the loop needs the clock, the
    // device needs the loop, and the library goes before both.
    EventLoop loop{clock};
    std::shared_ptr<SilentAudioDevice> device = std::make_shared<SilentAudioDevice>(loop);
    SoundLibrary library;
    std::string dir;
    std::vector<std::string> reports;
};

struct ToneFormat {
    int sampleRate;
    int channels;
};

class SoundLibraryFormatTest : public SoundLibraryTest, public ::testing::WithParamInterface<ToneFormat> {};

TEST_P(SoundLibraryFormatTest, DecodesTheWholeFileToStereoAt44k) {
    write("assets/tone.mp3", toneMp3(0.5, GetParam().sampleRate, GetParam().channels));
    library.registerExternal("assets/tone.mp3", "assets/tone.mp3");
    // Not ready even if a worker is already done, because the result is taken over only when the
    // loop runs.
    EXPECT_FALSE(library.isReady("assets/tone.mp3"));
    loop.waitForBackgroundWork();

    ASSERT_TRUE(library.isReady("assets/tone.mp3")) << library.errorOf("assets/tone.mp3");
    // One millisecond of tolerance leaves room for rounding when other sample rates are converted.
    EXPECT_NEAR(library.durationMs("assets/tone.mp3"), 500.0, 1.0);
    EXPECT_TRUE(reports.empty());
}

// One format that already fits the output, and two mono ones whose rates lie above and below
// 44100, so conversion is tested in both directions.
INSTANTIATE_TEST_SUITE_P(Formats, SoundLibraryFormatTest,
                         ::testing::Values(ToneFormat{44100, 2}, ToneFormat{48000, 1}, ToneFormat{22050, 1}));

TEST_F(SoundLibraryTest, PositionFollowsTheVirtualClockFromTheStartPosition) {
    addTone("assets/a.mp3", 0.5);
    loop.waitForBackgroundWork();
    ASSERT_DOUBLE_EQ(library.durationMs("assets/a.mp3"), 500.0);

    // Starts 200 ms into a 500 ms sound, so 300 ms remain. Advancing 100 and 190 leads to 490,
    // still playing; 20 more pass the end.
    EXPECT_GT(library.play("assets/a.mp3", 1, 200), 0);
    EXPECT_DOUBLE_EQ(library.positionMs("assets/a.mp3"), 200.0);
    loop.advance(100);
    EXPECT_DOUBLE_EQ(library.positionMs("assets/a.mp3"), 300.0);
    loop.advance(190);
    EXPECT_DOUBLE_EQ(library.positionMs("assets/a.mp3"), 490.0);
    EXPECT_TRUE(library.isPlaying("assets/a.mp3"));

    loop.advance(20);
    EXPECT_FALSE(library.isPlaying("assets/a.mp3"));
    // A sound that is not playing has position 0, not the place where it ended.
    EXPECT_EQ(library.positionMs("assets/a.mp3"), 0.0);
    EXPECT_TRUE(library.playingNames().empty());
}

TEST_F(SoundLibraryTest, LoopsReplayFromTheBeginningAfterAFirstPassFromTheStart) {
    addTone("assets/a.mp3", 0.5);
    loop.waitForBackgroundWork();

    library.play("assets/a.mp3", 1, 300, 3);  // three passes: 200 ms, then twice 500 ms
    loop.advance(250);
    // The first pass lasts 200 ms, so after 250 ms the second is at 50. After 950 ms the third is
    // at 950 - 200 - 500 = 250.
    EXPECT_DOUBLE_EQ(library.positionMs("assets/a.mp3"), 50.0);
    loop.advance(700);
    EXPECT_DOUBLE_EQ(library.positionMs("assets/a.mp3"), 250.0);
    loop.advance(240);
    // 1190 of 1200 ms have passed here; the next 20 ms go beyond the last pass.
    EXPECT_TRUE(library.isPlaying("assets/a.mp3"));
    loop.advance(20);
    EXPECT_FALSE(library.isPlaying("assets/a.mp3"));

    // A count of 0 or 1 plays one pass.
    for (int loops : {0, 1}) {
        library.play("assets/a.mp3", 1, 0, loops);
        loop.advance(490);
        EXPECT_TRUE(library.isPlaying("assets/a.mp3")) << loops;
        loop.advance(20);
        EXPECT_FALSE(library.isPlaying("assets/a.mp3")) << loops;
    }

    // A start beyond the whole sound plays nothing.
    EXPECT_EQ(library.play("assets/a.mp3", 1, 600, 0), SoundLibrary::NO_CHANNEL);
}

TEST_F(SoundLibraryTest, PlayBeforeDecodingEndsCountsFromThePlayCall) {
    write("assets/a.mp3", toneMp3(0.5));
    library.registerExternal("assets/a.mp3", "assets/a.mp3");
    SoundLibrary::ChannelId id = library.play("assets/a.mp3", 1, 100, 0);

    EXPECT_GT(id, 0);
    EXPECT_TRUE(library.isPlaying("assets/a.mp3"));
    EXPECT_DOUBLE_EQ(library.positionMs("assets/a.mp3"), 100.0);
    // Time passes before the decoded sound reaches the loop.
    clock->advance(40);
    EXPECT_DOUBLE_EQ(library.positionMs("assets/a.mp3"), 140.0);
    loop.waitForBackgroundWork();
    ASSERT_TRUE(library.isReady("assets/a.mp3"));
    // Once decoded, the sound must start at 140, where it would be by now, and not at the 100
    // given to play.
    EXPECT_DOUBLE_EQ(library.positionMs("assets/a.mp3"), 140.0);
    // The id handed out before decoding stays valid and names the mixer's channel afterwards.
    EXPECT_TRUE(library.mixer().isPlaying(id));
    loop.advance(60);
    EXPECT_DOUBLE_EQ(library.positionMs("assets/a.mp3"), 200.0);

    // A waiting channel that is stopped never starts.
    write("assets/b.mp3", toneMp3(0.5));
    library.registerExternal("assets/b.mp3", "assets/b.mp3");
    library.play("assets/b.mp3");
    library.stop("assets/b.mp3");
    loop.waitForBackgroundWork();
    EXPECT_FALSE(library.isPlaying("assets/b.mp3"));
    // The one active channel is a.mp3, still sounding; the stopped b.mp3 never reached the mixer.
    EXPECT_EQ(library.mixer().activeCount(), 1u);
}

TEST_F(SoundLibraryTest, StopStopAllAndThePositionOfTheNewestChannel) {
    addTone("assets/a.mp3", 1);
    addTone("assets/b.mp3", 1);
    loop.waitForBackgroundWork();

    library.play("assets/b.mp3");
    SoundLibrary::ChannelId firstA = library.play("assets/a.mp3");
    loop.advance(300);
    library.play("assets/a.mp3", 1, 50);
    // Two channels play the same key, one at 300 and one at 50; the one started last decides.
    EXPECT_DOUBLE_EQ(library.positionMs("assets/a.mp3"), 50.0);
    // A key with two channels is listed once, and the order follows the first start of each key.
    EXPECT_EQ(library.playingNames(), (std::vector<std::string>{"assets/b.mp3", "assets/a.mp3"}));

    library.stop("assets/a.mp3");
    EXPECT_FALSE(library.isPlaying("assets/a.mp3"));
    // Stopping by key ends every channel of that key, the older one included.
    EXPECT_FALSE(library.mixer().isPlaying(firstA));
    EXPECT_EQ(library.playingNames(), (std::vector<std::string>{"assets/b.mp3"}));
    EXPECT_DOUBLE_EQ(library.positionMs("assets/b.mp3"), 300.0);

    SoundLibrary::ChannelId c = library.play("assets/a.mp3");
    library.stopChannel(c);
    EXPECT_FALSE(library.isPlaying("assets/a.mp3"));

    library.play("assets/a.mp3");
    library.stopAll();
    EXPECT_TRUE(library.playingNames().empty());
    EXPECT_EQ(library.mixer().activeCount(), 0u);
    // Stopping what is not playing, or not known, changes nothing.
    library.stop("assets/a.mp3");
    library.stop("assets/none.mp3");
}

TEST_F(SoundLibraryTest, UnknownNamePlaysNothingAndReportsNothing) {
    EXPECT_FALSE(library.has("assets/none.mp3"));
    EXPECT_EQ(library.play("assets/none.mp3"), SoundLibrary::NO_CHANNEL);
    // A name that was never registered is answered with NO_CHANNEL and is not treated as a
    // failure.
    EXPECT_EQ(library.play(""), SoundLibrary::NO_CHANNEL);
    EXPECT_FALSE(library.isPlaying("assets/none.mp3"));
    EXPECT_EQ(library.positionMs("assets/none.mp3"), 0.0);
    EXPECT_EQ(library.errorOf("assets/none.mp3"), "");
    EXPECT_TRUE(reports.empty());
}

TEST_F(SoundLibraryTest, FilesThatDoNotDecodeAreReportedOnceAndNeverPlay) {
    // The fixed seed gives the same noise in each run, so the outcome of decoding it cannot vary.
    std::mt19937 random(20260102);
    std::vector<uint8_t> noise(8000);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    write("assets/noise.mp3", noise);
    write("assets/empty.mp3", {});
    write("assets/text.mp3", {'n', 'o', 't', ' ', 'm', 'p', '3'});
    const std::vector<std::string> keys{"assets/noise.mp3", "assets/empty.mp3", "assets/text.mp3",
                                        "assets/missing.mp3"};
    for (const std::string& key : keys) library.registerExternal(key, key);
    // Played while still decoding: the channel waits, then goes when the decoding fails.
    EXPECT_GT(library.play("assets/noise.mp3"), 0);

    loop.waitForBackgroundWork();

    ASSERT_EQ(reports.size(), keys.size());
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(library.has(key));
        EXPECT_FALSE(library.isReady(key));
        std::string error = library.errorOf(key);
        // rfind with start 0 looks only at the beginning, so this demands that the message start
        // with the key.
        EXPECT_EQ(error.rfind(key + ": ", 0), 0u) << error;
        // Workers may finish in any order, so the reports are counted and not compared by
        // position.
        EXPECT_EQ(std::count(reports.begin(), reports.end(), error), 1);
        EXPECT_EQ(library.play(key), SoundLibrary::NO_CHANNEL);
        EXPECT_FALSE(library.isPlaying(key));
    }
    EXPECT_NE(library.errorOf("assets/missing.mp3").find("No such file"), std::string::npos);
    EXPECT_NE(library.errorOf("assets/noise.mp3").find("no MPEG audio"), std::string::npos);
    loop.advance(100);
    // The channel that waited for the noise file must be gone and not linger in the mixer.
    EXPECT_EQ(library.mixer().activeCount(), 0u);
}

TEST_F(SoundLibraryTest, MixerOutputSoundsWhilePlayingAndIsSilentAfterStop) {
    library.setAudioDevice(nullptr);  // the test pulls the mixer itself
    addTone("assets/a.mp3", 1);
    loop.waitForBackgroundWork();

    library.play("assets/a.mp3", 1, 100, 0);
    // 4410 frames are 100 ms at 44100 Hz, which is why the position below goes from 100 to 200.
    float loud = peak(4410);
    EXPECT_GT(loud, 0.3f);
    EXPECT_NEAR(library.positionMs("assets/a.mp3"), 200.0, 1e-9);

    library.stopAll();
    // Starts at 100 again, so both peaks come from the same stretch of the tone and their ratio is
    // the volume alone.
    library.play("assets/a.mp3", 0.25, 100, 0);
    EXPECT_NEAR(peak(4410) / loud, 0.25, 0.01);

    library.stop("assets/a.mp3");
    EXPECT_EQ(peak(4410), 0.0f);
}

TEST_F(SoundLibraryTest, RegisteringAgainReplacesOrKeepsTheSound) {
    write("assets/short.mp3", toneMp3(0.5));
    write("assets/long.mp3", toneMp3(1));
    library.registerExternal("music", "assets/short.mp3");
    loop.waitForBackgroundWork();
    SoundLibrary::ChannelId old = library.play("music");

    library.registerExternal("music", "assets/short.mp3");
    // Still ready without any wait, which shows that the same key with the same file starts no new
    // decoding.
    EXPECT_TRUE(library.isReady("music"));  // same file: nothing to do

    library.registerExternal("music", "assets/long.mp3");
    // Another file makes the key not ready at once; the old sound is no longer offered while the
    // new one decodes.
    EXPECT_FALSE(library.isReady("music"));
    loop.waitForBackgroundWork();
    EXPECT_DOUBLE_EQ(library.durationMs("music"), 1000.0);
    EXPECT_TRUE(library.mixer().isPlaying(old));  // the old channel goes on with its sound
}

TEST_F(SoundLibraryTest, ManyRegistrationsAllDecodeThroughTheBoundedWorkers) {
    // Tones of 0.2 to 0.8 seconds: a different length for each key shows that no result lands
    // under the wrong one.
    for (int i = 0; i < 7; ++i) addTone("assets/t" + std::to_string(i) + ".mp3", 0.2 + 0.1 * i);
    loop.advance(1);  // the loop waits for background work before moving
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(library.durationMs("assets/t" + std::to_string(i) + ".mp3"), 200.0 + 100.0 * i, 1.0);
}

// A sound registered again while its file still waits for a decoder: only the new file is read,
// and the loop's wait for background work still ends.
TEST_F(SoundLibraryTest, RegisteringAgainWhileWaitingForADecoderReadsOnlyTheNewFile) {
    write("assets/short.mp3", toneMp3(0.5));
    write("assets/long.mp3", toneMp3(1));
    // Long tones fill all the decoders, so that both registrations of "music" have to queue.
    for (int i = 0; i < SoundLibrary::MAX_DECODERS; ++i) addTone("assets/t" + std::to_string(i) + ".mp3", 2);
    library.registerExternal("music", "assets/short.mp3");
    library.registerExternal("music", "assets/long.mp3");
    loop.waitForBackgroundWork();
    ASSERT_TRUE(library.isReady("music")) << library.errorOf("music");
    // 1000 ms is the long file's length; 500 would mean that the replaced registration had won.
    EXPECT_DOUBLE_EQ(library.durationMs("music"), 1000.0);
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(SoundLibraryTest, GoingAwayWhileDecodingLeavesTheLoopUsable) {
    write("assets/long.mp3", toneMp3(20));
    write("assets/short.mp3", toneMp3(2));
    // Declared outside the block, as the reporter refers to it and it is read after the library is
    // gone.
    std::vector<std::string> localReports;
    {
        SoundLibrary local;
        local.setRoot(dir);
        local.setReporter([&](const std::string& line) { localReports.push_back(line); });
        local.registerExternal("long", "assets/long.mp3");
        // Leaves a channel waiting for its sound, so destruction has to deal with that as well.
        ASSERT_NE(local.play("long"), SoundLibrary::NO_CHANNEL);
        // More than its decoders take at once: some still wait when it goes.
        for (int i = 0; i < 2 * SoundLibrary::MAX_DECODERS; ++i)
            local.registerExternal("short" + std::to_string(i), "assets/short.mp3");
    }
    loop.waitForBackgroundWork();  // the cancelled workers have ended their tasks, the waiting files too
    // What the worker posted for the library that went is dropped: the loop goes on with its
    // timers, and another library decodes and plays on it.
    bool fired = false;
    loop.setTimeout([&] { fired = true; }, 50);
    loop.advance(100);
    EXPECT_TRUE(fired);
    // Cancelled decodings are no failures, so nothing is reported for them.
    EXPECT_TRUE(localReports.empty()) << localReports.front();
    addTone("assets/a.mp3", 0.5);
    loop.waitForBackgroundWork();
    ASSERT_TRUE(library.isReady("assets/a.mp3")) << library.errorOf("assets/a.mp3");
    EXPECT_NE(library.play("assets/a.mp3"), SoundLibrary::NO_CHANNEL);
    // Samples pulled straight from the mixer show that the second library really sounds, not
    // merely that it handed out a channel.
    EXPECT_GT(peak(4096), 0.01f);
}

TEST_F(SoundLibraryTest, MisuseThrows) {
    addTone("assets/a.mp3", 0.5);
    loop.waitForBackgroundWork();
    EXPECT_THROW(library.registerExternal("", "assets/a.mp3"), std::invalid_argument);
    EXPECT_THROW(library.registerExternal("a", ""), std::invalid_argument);
    // A volume that is not a number and an infinite start position are refused with an exception,
    // unlike an unknown name, which merely gives NO_CHANNEL.
    EXPECT_THROW(library.play("assets/a.mp3", std::nan("")), std::invalid_argument);
    EXPECT_THROW(library.play("assets/a.mp3", 1, INFINITY), std::invalid_argument);
    // Must come last: from here on the library refuses registrations, so the argument checks above
    // would no longer be what is tested.
    library.shutdown();
    EXPECT_THROW(library.registerExternal("b", "assets/a.mp3"), std::logic_error);
}

}  // namespace
}  // namespace platform
