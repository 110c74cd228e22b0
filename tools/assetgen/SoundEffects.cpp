#include "SoundEffects.h"

#include "Random.h"
#include "Synthesizer.h"

#include <algorithm>
#include <cmath>

namespace tools {

StereoAudio SoundEffects::surf(std::uint64_t seed) {
    constexpr double SECONDS = 5.0;
    StereoAudio out;
    out.sampleRate = Synthesizer::SAMPLE_RATE;
    const auto frames = static_cast<std::size_t>(SECONDS * out.sampleRate);
    out.left.resize(frames);
    out.right.resize(frames);
    Random random(seed);
    double low[2] = {0, 0};
    double lower[2] = {0, 0};
    double peak = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / out.sampleRate;
        // The wave breaks at about 1.4 s and then hisses back out over the sand.
        const double swell = t < 1.4 ? std::pow(t / 1.4, 2.0) : std::exp(-(t - 1.4) / 1.2);
        const double fizz = t < 1.4 ? 0.0 : std::exp(-(t - 1.4) / 0.6) * 0.5;
        // Brighter as the wave breaks: the low-pass opens with the swell.
        const double cutoff = 0.02 + 0.18 * swell;
        const double shared = random.next() * 2 - 1;
        for (int channel = 0; channel < 2; ++channel) {
            const double white = 0.6 * shared + 0.4 * (random.next() * 2 - 1);
            low[channel] += (white - low[channel]) * cutoff;
            lower[channel] += (low[channel] - lower[channel]) * cutoff;
            const double hiss = (white - low[channel]) * fizz * 0.3;
            const double value = lower[channel] * swell * 2.5 + hiss;
            (channel == 0 ? out.left : out.right)[i] = static_cast<float>(value);
            peak = std::max(peak, std::abs(value));
        }
    }
    // Fade the last half second so that the sound ends in silence, then set the level.
    const double gain = peak > 0 ? 0.7 / peak : 1.0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / out.sampleRate;
        const double fade = std::clamp((SECONDS - t) / 0.5, 0.0, 1.0);
        out.left[i] = static_cast<float>(out.left[i] * gain * fade);
        out.right[i] = static_cast<float>(out.right[i] * gain * fade);
    }
    return out;
}

}  // namespace tools
