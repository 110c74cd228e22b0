// Sound effects that are noise rather than notes.
#pragma once

#include "StereoAudio.h"

#include <cstdint>

namespace tools {

class SoundEffects {
public:
    // A wave running up the beach and drawing back, about five seconds.
    static StereoAudio surf(std::uint64_t seed);
};

}  // namespace tools
