#include "platform/media/SoundBuffer.h"

#include <cmath>
#include <stdexcept>

namespace platform {

SoundBuffer::SoundBuffer(std::vector<int16_t> samples) : _samples(std::move(samples)) {
    if (_samples.size() % CHANNELS != 0)
        throw std::invalid_argument("SoundBuffer: an odd number of samples is not interleaved stereo");
}

size_t SoundBuffer::msToFrames(double ms) {
    if (!std::isfinite(ms) || ms <= 0) return 0;
    // Multiplying before dividing keeps whole milliseconds exact (1000 ms is 44100 frames).
    return static_cast<size_t>(std::llround(ms * SAMPLE_RATE / 1000.0));
}

}  // namespace platform
