#include "Random.h"

namespace tools {

// SplitMix64: a 64-bit state advanced by a constant and scrambled; fast and well distributed.
std::uint64_t Random::nextBits() {
    _state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = _state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

double Random::next() { return static_cast<double>(nextBits() >> 11) * (1.0 / 9007199254740992.0); }

int Random::integer(int low, int high) {
    const auto span = static_cast<std::uint64_t>(high - low) + 1;
    return low + static_cast<int>(nextBits() % span);
}

}  // namespace tools
