// A decoded sound: interleaved stereo 16-bit PCM at the mixer's rate, shared read-only between
// the library, the mixer and every channel that plays it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class SoundBuffer {
public:
    static constexpr int SAMPLE_RATE = 44100;
    static constexpr int CHANNELS = 2;

    // `samples` holds left and right in turn; an odd count is refused (std::invalid_argument).
    explicit SoundBuffer(std::vector<int16_t> samples);

    const std::vector<int16_t>& samples() const { return _samples; }
    size_t frames() const { return _samples.size() / CHANNELS; }
    double durationMs() const { return framesToMs(frames()); }

    // Conversions between playback positions in milliseconds and in frames at SAMPLE_RATE.
    // Negative and non-finite milliseconds give frame 0.
    static double framesToMs(size_t frames) { return static_cast<double>(frames) * 1000.0 / SAMPLE_RATE; }
    static size_t msToFrames(double ms);

private:
    std::vector<int16_t> _samples;
};

using SoundBufferPtr = std::shared_ptr<const SoundBuffer>;

}  // namespace platform
