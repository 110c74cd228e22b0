// A small deterministic random source. The generated assets are committed, so a run must give the
// same bytes every time and on every standard library: the standard distributions are free to
// differ between implementations, this generator is not.
#pragma once

#include <cstdint>

namespace tools {

class Random {
public:
    explicit Random(std::uint64_t seed) : _state(seed) {}

    std::uint64_t nextBits();
    // Uniform in [0, 1).
    double next();
    // Uniform in [low, high).
    double range(double low, double high) { return low + (high - low) * next(); }
    // Uniform integer in [low, high].
    int integer(int low, int high);
    bool chance(double probability) { return next() < probability; }

private:
    std::uint64_t _state;
};

}  // namespace tools
