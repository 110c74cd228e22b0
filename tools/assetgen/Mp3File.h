// Encodes stereo audio as a constant-bit-rate MP3 with an Info (LAME) header, which carries the
// encoder delay and padding so that players can loop the track without a gap.
#pragma once

#include "StereoAudio.h"

#include <cstdint>
#include <vector>

namespace tools {

class Mp3File {
public:
    static std::vector<std::uint8_t> encode(const StereoAudio& audio, int kilobitsPerSecond);
};

}  // namespace tools
