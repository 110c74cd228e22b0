// A stereo room reverb: eight damped feedback combs in parallel and four allpass diffusers in
// series per channel (the classic Schroeder–Moorer arrangement), with the right channel's delays
// slightly longer than the left's so that the tail is wide.
#pragma once

#include <vector>

namespace tools {

class Reverb {
public:
    Reverb(int sampleRate, double roomSize, double damping);

    // Takes one input sample (mono send) and gives the wet left and right samples.
    void process(float input, float& left, float& right);

private:
    struct Comb {
        std::vector<float> buffer;
        std::size_t index = 0;
        float filterStore = 0;
    };
    struct Allpass {
        std::vector<float> buffer;
        std::size_t index = 0;
    };

    float comb(Comb& comb, float input) const;
    static float allpass(Allpass& allpass, float input);

    float _feedback;
    float _damping;
    std::vector<Comb> _combs[2];
    std::vector<Allpass> _allpasses[2];
};

}  // namespace tools
