/*
 * Checks, frame by frame, where a mixer channel stands, how channels are scaled and added, and
 * when they end. A frame is a left and a right sample, so buffers hold twice as many values as
 * frames. The tests start channels by id on generated sounds and move them with advance, which
 * hands out no samples, or with mix, which fills a float or 16-bit buffer.
 */
#include "platform/media/SoundMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

namespace platform {
namespace {

// A sound whose frame i holds i + 1 on the left and -(i + 1) on the right, so a mixed sample
// tells which frame it came from.
SoundBufferPtr ramp(size_t frames) {
    std::vector<int16_t> samples;
    for (size_t i = 0; i < frames; ++i) {
        samples.push_back(static_cast<int16_t>(i + 1));
        // The cast to int comes before the minus, because negating a size_t would wrap.
        samples.push_back(static_cast<int16_t>(-static_cast<int>(i + 1)));
    }
    return std::make_shared<const SoundBuffer>(std::move(samples));
}

SoundBufferPtr constant(size_t frames, int16_t value) {
    return std::make_shared<const SoundBuffer>(std::vector<int16_t>(frames * 2, value));
}

struct PassCase {
    size_t startFrame;
    // Passes after the first: 100 frames with loops 1 make 200 in all, and startFrame is counted
    // off that total.
    int loops;
    size_t advanceFrames;
    std::optional<size_t> position;  // nothing: the channel has ended (or never started)
};

class SoundMixerPassTest : public ::testing::TestWithParam<PassCase> {};

TEST_P(SoundMixerPassTest, FirstPassFromStartFurtherPassesFromBeginning) {
    const PassCase& c = GetParam();
    SoundMixer mixer;
    bool started = mixer.start(1, ramp(100), 1.0, c.startFrame, c.loops);
    if (started) mixer.advance(c.advanceFrames);
    EXPECT_EQ(mixer.positionFrames(1), c.position);
    EXPECT_EQ(mixer.isPlaying(1), c.position.has_value());
}

// With 100 frames, {30, 1, 169} reaches 30 + 169 = 199, the last frame of the second pass at
// position 99; one frame more ends the channel. {250, 2, 0} falls into the third pass at 50, while
// loops 1 gives only 200 frames and nothing plays.
INSTANTIATE_TEST_SUITE_P(Passes, SoundMixerPassTest,
                         ::testing::Values(PassCase{0, 0, 50, 50}, PassCase{0, 0, 99, 99},
                                           PassCase{0, 0, 100, std::nullopt}, PassCase{30, 0, 69, 99},
                                           PassCase{30, 0, 70, std::nullopt}, PassCase{30, 1, 70, 0},
                                           PassCase{30, 1, 169, 99}, PassCase{30, 1, 170, std::nullopt},
                                           PassCase{0, 3, 350, 50},
                                           // A start beyond the first pass lands in a later one.
                                           PassCase{250, 2, 0, 50}, PassCase{250, 2, 49, 99},
                                           PassCase{250, 1, 0, std::nullopt}, PassCase{100, 0, 0, std::nullopt}));

TEST(SoundMixerTest, MixesFramesAcrossTheLoopSeamAtTheChannelsVolume) {
    SoundMixer mixer;
    // Frames 98 and 99 hold 99 and 100, then the second pass gives 1 and 2, which leaves the
    // channel at frame 2.
    ASSERT_TRUE(mixer.start(7, ramp(100), 0.5, 98, 1));
    float out[8];
    mixer.mix(out, 4);
    const float unit = 0.5f / 32768.0f;
    const float expected[8] = {99 * unit, -99 * unit, 100 * unit, -100 * unit,
                               1 * unit,  -1 * unit,  2 * unit,   -2 * unit};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << "sample " << i;
    EXPECT_EQ(mixer.positionFrames(7), 2u);
}

TEST(SoundMixerTest, AVolumeChangeTakesTheNextFramesWhereTheChannelIs) {
    SoundMixer mixer;
    ASSERT_TRUE(mixer.start(3, ramp(100), 1.0, 10, 0));
    float out[2];
    mixer.mix(out, 1);
    mixer.setVolume(3, 0.25);
    mixer.setVolume(99, 0.5);  // an unknown id changes nothing
    mixer.mix(out, 1);
    // The first mix took frame 10, so this one takes frame 11, which holds 12.
    EXPECT_FLOAT_EQ(out[0], 0.25f * 12 / 32768.0f);
    EXPECT_EQ(mixer.positionFrames(3), 12u) << "the channel went on where it was";
    mixer.setVolume(3, 7);
    mixer.mix(out, 1);
    EXPECT_FLOAT_EQ(out[0], 13 / 32768.0f) << "clamped to 1";
}

TEST(SoundMixerTest, ChannelsAddUpAndTheSumIsClipped) {
    SoundMixer mixer;
    mixer.start(1, constant(10, 30000), 1.0, 0, 0);
    mixer.start(2, constant(10, 30000), 1.0, 0, 0);
    // The sum is 30000 + 30000 - 6000 = 54000. Clipping after each addition would give 32767 -
    // 6000 = 26767, so the limit must apply to the finished sum.
    mixer.start(3, constant(10, -6000), 2.0, 0, 0);  // volume clamped to 1
    float f[2];
    mixer.mix(f, 1);
    EXPECT_FLOAT_EQ(f[0], 1.0f);
    int16_t s[2];
    mixer.mix(s, 1);
    EXPECT_EQ(s[0], 32767);

    mixer.stop(1);
    mixer.mix(s, 1);
    EXPECT_EQ(s[0], 24000);
}

TEST(SoundMixerTest, SilentWithoutChannelsAndAfterTheLastPassEnds) {
    SoundMixer mixer;
    mixer.start(1, constant(3, 1000), 1.0, 0, 0);
    // Filled with 99 so that a sample not overwritten with silence shows up.
    std::vector<int16_t> out(2 * 5, 99);
    mixer.mix(out.data(), 5);
    EXPECT_EQ(out, (std::vector<int16_t>{1000, 1000, 1000, 1000, 1000, 1000, 0, 0, 0, 0}));
    EXPECT_EQ(mixer.activeCount(), 0u);
    mixer.mix(out.data(), 5);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; }));
}

TEST(SoundMixerTest, RefusesAnEmptySoundAndAnIdInUse) {
    SoundMixer mixer;
    // A refused start leaves the id free, as the later start of id 1 needs.
    EXPECT_FALSE(mixer.start(1, constant(0, 0), 1.0, 0, 9999));
    EXPECT_THROW(mixer.start(1, SoundBufferPtr(), 1.0, 0, 0), std::invalid_argument);
    ASSERT_TRUE(mixer.start(1, ramp(10), 1.0, 0, 0));
    EXPECT_THROW(mixer.start(1, ramp(10), 1.0, 0, 0), std::invalid_argument);
}

// The audio thread mixes while the loop's thread starts and stops channels; every call must
// see a whole channel table.
TEST(SoundMixerTest, MixingOnAnotherThreadWhileChannelsComeAndGo) {
    SoundMixer mixer;
    auto sound = ramp(64);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        float out[2 * 256];
        while (!done.load()) mixer.mix(out, 256);
    });
    for (int id = 1; id <= 3000; ++id) {
        // Three passes of 64 frames are 192, fewer than one mix of 256, so channels also end on
        // the audio thread and stop may get an id already gone.
        mixer.start(id, sound, 1.0, 0, 2);
        if (id % 3 == 0) mixer.stop(id - 1);
        if (id % 500 == 0) mixer.stopAll();
    }
    // Set before the join, or the audio thread would never leave its loop.
    done = true;
    audio.join();
    mixer.stopAll();
    EXPECT_EQ(mixer.activeCount(), 0u);
}

}  // namespace
}  // namespace platform
