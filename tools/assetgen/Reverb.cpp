/*
 * Turns a stream of mono samples into a stereo reverberation tail. The constructor sizes the delay
 * lines for the sample rate; process then feeds the same input to both channels, adds up the comb
 * outputs and passes the sum through the allpasses one after another. The buffers carry the tail
 * from one call to the next, so samples must arrive in order.
 */
#include "Reverb.h"

namespace tools {

namespace {

// Delay lengths in samples at 44.1 kHz, mutually prime so that the echoes do not line up.
constexpr int COMB_TUNING[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int ALLPASS_TUNING[] = {556, 441, 341, 225};
constexpr int STEREO_SPREAD = 23;

}  // namespace

// A room size of 0 to 1 maps to a feedback of 0.7 to 0.98; staying below 1 makes the tail die
// away.
Reverb::Reverb(int sampleRate, double roomSize, double damping)
    : _feedback(static_cast<float>(0.7 + 0.28 * roomSize)), _damping(static_cast<float>(damping)) {
    const double scale = sampleRate / 44100.0;
    for (int channel = 0; channel < 2; ++channel) {
        for (int tuning : COMB_TUNING) {
            Comb comb;
            comb.buffer.assign(static_cast<std::size_t>((tuning + channel * STEREO_SPREAD) * scale), 0.0f);
            _combs[channel].push_back(comb);
        }
        for (int tuning : ALLPASS_TUNING) {
            Allpass allpass;
            allpass.buffer.assign(static_cast<std::size_t>((tuning + channel * STEREO_SPREAD) * scale), 0.0f);
            _allpasses[channel].push_back(allpass);
        }
    }
}

float Reverb::comb(Comb& comb, float input) const {
    const float output = comb.buffer[comb.index];
    // One-pole low-pass inside the loop: more damping keeps more of the previous value, so treble
    // fades sooner than bass.
    comb.filterStore = output * (1.0f - _damping) + comb.filterStore * _damping;
    comb.buffer[comb.index] = input + comb.filterStore * _feedback;
    if (++comb.index == comb.buffer.size()) comb.index = 0;
    return output;
}

float Reverb::allpass(Allpass& allpass, float input) {
    const float buffered = allpass.buffer[allpass.index];
    const float output = buffered - input;
    allpass.buffer[allpass.index] = input + buffered * 0.5f;
    if (++allpass.index == allpass.buffer.size()) allpass.index = 0;
    return output;
}

void Reverb::process(float input, float& left, float& right) {
    float out[2];
    for (int channel = 0; channel < 2; ++channel) {
        float sum = 0;
        for (Comb& c : _combs[channel]) sum += comb(c, input);
        for (Allpass& a : _allpasses[channel]) sum = allpass(a, sum);
        out[channel] = sum;
    }
    left = out[0];
    right = out[1];
}

}  // namespace tools
