// Two channels of 32-bit float samples in [−1, 1] at one sample rate.
#pragma once

#include <cstddef>
#include <vector>

namespace tools {

struct StereoAudio {
    int sampleRate = 44100;
    std::vector<float> left;
    std::vector<float> right;

    std::size_t frames() const { return left.size(); }
    double seconds() const { return static_cast<double>(left.size()) / sampleRate; }
};

}  // namespace tools
