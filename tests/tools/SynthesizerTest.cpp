#include "Synthesizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using tools::Drum;
using tools::Instrument;
using tools::Score;
using tools::StereoAudio;
using tools::Synthesizer;

namespace {

double rms(const StereoAudio& audio, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += audio.left[i] * audio.left[i] + audio.right[i] * audio.right[i];
    return std::sqrt(sum / (2.0 * (to - from)));
}

}  // namespace

// A note held across the end of the loop must go on sounding at its start, or every repeat of
// the track would begin with a gap and a click.
TEST(SynthesizerTest, LoopCarriesNotesAcrossItsSeam) {
    Score score(120, 4);  // two seconds
    score.note(Instrument::Pad, 3, 2, 57, 1);
    const StereoAudio audio = Synthesizer::renderLoop(score, 1);

    ASSERT_EQ(audio.frames(), static_cast<std::size_t>(2 * Synthesizer::SAMPLE_RATE));
    const std::size_t tenth = Synthesizer::SAMPLE_RATE / 10;
    // The note starts at 1.5 s; the first tenth of a second is the second half of it.
    EXPECT_GT(rms(audio, 0, tenth), 0.5 * rms(audio, audio.frames() - tenth, audio.frames()));
    // The seam itself joins without a jump: the step from the last sample to the first is like
    // the steps inside the loop.
    float largestStep = 0;
    for (std::size_t i = 1; i < audio.frames(); ++i)
        largestStep = std::max(largestStep, std::abs(audio.left[i] - audio.left[i - 1]));
    EXPECT_LE(std::abs(audio.left.front() - audio.left.back()), largestStep * 1.5f);
}

TEST(SynthesizerTest, RenderingIsRepeatable) {
    Score score(100, 4);
    score.melody(Instrument::Flute, 0, "A4:1 C5:1 E5:2", 0.6);
    score.hit(Drum::Snare, 1, 1);
    score.hit(Drum::HiHat, 2.5, 1);
    const StereoAudio first = Synthesizer::renderLoop(score, 7);
    const StereoAudio second = Synthesizer::renderLoop(score, 7);
    const StereoAudio otherSeed = Synthesizer::renderLoop(score, 8);
    EXPECT_EQ(first.left, second.left);
    EXPECT_EQ(first.right, second.right);
    EXPECT_NE(first.left, otherSeed.left);
}

TEST(SynthesizerTest, OnceLeavesRoomForTheTailAndStaysInRange) {
    Score score(60, 2);
    score.note(Instrument::Bell, 0, 2, 72, 1);
    score.hit(Drum::Kick, 1, 1);
    const StereoAudio audio = Synthesizer::renderOnce(score, 1.5, 3);
    EXPECT_EQ(audio.frames(), static_cast<std::size_t>(3.5 * Synthesizer::SAMPLE_RATE));
    float peak = 0;
    for (std::size_t i = 0; i < audio.frames(); ++i) {
        ASSERT_TRUE(std::isfinite(audio.left[i]) && std::isfinite(audio.right[i])) << "frame " << i;
        peak = std::max({peak, std::abs(audio.left[i]), std::abs(audio.right[i])});
    }
    EXPECT_GT(peak, 0.8f);
    EXPECT_LE(peak, 0.9f);
}
