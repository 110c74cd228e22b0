// Renders a score to stereo audio with our own voices: FM electric piano and bell, additive pad,
// strings, pluck, flute and bass, synthesised drums, and a shared room reverb.
#pragma once

#include "Score.h"
#include "StereoAudio.h"

#include <cstdint>

namespace tools {

class Synthesizer {
public:
    static constexpr int SAMPLE_RATE = 44100;

    // Exactly one loop of the score. It is rendered twice in a row and the second pass is kept,
    // so the tails of the notes and of the reverb at its end already sound at its start and the
    // loop repeats without a seam.
    static StereoAudio renderLoop(const Score& score, std::uint64_t seed);
    // The score once, followed by tailSeconds for the last notes and the reverb to die away.
    static StereoAudio renderOnce(const Score& score, double tailSeconds, std::uint64_t seed);

private:
    static StereoAudio render(const Score& score, int passes, std::size_t frames, std::size_t keepFrom,
                              std::uint64_t seed);
};

}  // namespace tools
