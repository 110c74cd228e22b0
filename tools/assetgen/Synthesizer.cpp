/*
 * Turns a score into stereo samples. Each note and hit is computed sample by sample and added into
 * shared buses: a dry left and right, and a mono feed for the reverb. Once everything is summed,
 * the feed runs through the reverb, the result is added to the dry signal and the kept part is
 * scaled to a fixed peak. A loop is rendered twice and only the second pass is kept, so sounds
 * still ringing at its end are already present at its start.
 */
#include "Synthesizer.h"

#include "Random.h"
#include "Reverb.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tools {

namespace {

constexpr double TWO_PI = 2.0 * M_PI;
constexpr double SR = Synthesizer::SAMPLE_RATE;

struct Envelope {
    double attack;
    double decay;
    double sustain;
    double release;

    // Level at time t (seconds) of a note held for length seconds.
    double at(double t, double length) const {
        const double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
        // Decay is a time constant, not a duration: after one decay time about 37% of the way down
        // to sustain is left. The electric piano at 0.9 s is at 0.15 + 0.85 * 0.37, about 0.46.
        const double level = sustain + (1.0 - sustain) * std::exp(-t / decay);
        if (t < length) return rise * level;
        // The release multiplies the level the note had reached, so there is no jump at note-off.
        // The fall is squared: halfway through the release a quarter is left, and the end is
        // reached gently. The release must be above zero because it divides.
        const double fall = 1.0 - (t - length) / release;
        return fall > 0 ? rise * level * fall * fall : 0.0;
    }
};

struct Voice {
    Envelope envelope;
    double gain;
    double reverbSend;
};

// Values are attack, decay, sustain and release, then gain and reverb send. A sustain of 0 makes
// the bell and the pluck die away even while the note is held.
Voice voiceOf(Instrument instrument) {
    switch (instrument) {
        case Instrument::ElectricPiano: return {{0.004, 0.9, 0.15, 0.35}, 0.30, 0.30};
        case Instrument::Bell: return {{0.002, 1.4, 0.0, 1.2}, 0.22, 0.55};
        case Instrument::Pad: return {{0.7, 3.0, 0.8, 1.0}, 0.10, 0.50};
        case Instrument::Strings: return {{0.3, 2.0, 0.85, 0.6}, 0.09, 0.45};
        case Instrument::Pluck: return {{0.003, 0.35, 0.0, 0.15}, 0.22, 0.25};
        case Instrument::Flute: return {{0.06, 1.5, 0.8, 0.18}, 0.26, 0.35};
        case Instrument::Bass: return {{0.006, 0.5, 0.55, 0.08}, 0.34, 0.04};
    }
    return {{0.01, 1, 1, 0.1}, 0.2, 0.2};
}

// Equal temperament: 12 steps double the frequency, so 69 gives 440 Hz and 81 gives 880 Hz.
double frequencyOf(int pitch) { return 440.0 * std::pow(2.0, (pitch - 69) / 12.0); }

// One sample of the instrument's oscillator at time t; phase is the running phase of the
// fundamental (radians), advanced by the caller.
double oscillator(Instrument instrument, double phase, double t, Random& noise) {
    switch (instrument) {
        case Instrument::ElectricPiano: {
            // The index sets how strongly the sine bends its own phase, and so how bright the tone
            // is. It drops from 1.75 at the strike towards 0.25, leaving a nearly pure sine.
            const double index = 1.5 * std::exp(-t / 0.35) + 0.25;
            return std::sin(phase + index * std::sin(phase)) + 0.08 * std::sin(4 * phase) * std::exp(-t / 0.08);
        }
        case Instrument::Bell: {
            // Modulating at 3.5 times the fundamental puts partials between the whole harmonics,
            // which gives the metallic ring.
            const double index = 2.2 * std::exp(-t / 0.8) + 0.3;
            return std::sin(phase + index * std::sin(3.5 * phase)) + 0.3 * std::sin(2 * phase) * std::exp(-t / 0.5);
        }
        case Instrument::Pad: {
            // Two voices detuned by ±6 cents, soft harmonics.
            double sum = 0;
            const double detune = 0.0035;
            for (int k = 1; k <= 7; ++k) {
                const double a = 1.0 / std::pow(k, 1.5);
                sum += a * (std::sin(k * phase * (1 + detune)) + std::sin(k * phase * (1 - detune) + 1.3 * k));
            }
            return sum * 0.45;
        }
        case Instrument::Strings: {
            double sum = 0;
            // The offset of 0.7 * k spreads the harmonics' phases so that they don't all line up
            // at the same instant and form a sharp peak.
            for (int k = 1; k <= 10; ++k) sum += std::sin(k * phase + 0.7 * k) / std::pow(k, 1.15);
            return sum * 0.5;
        }
        case Instrument::Pluck: {
            double sum = 0;
            // Higher harmonics fade faster, at a rate of 3.6 per second for the first and 14.8 for
            // the eighth, so the tone darkens as it rings. This comes on top of the envelope's own
            // decay.
            for (int k = 1; k <= 8; ++k) sum += std::sin(k * phase) / k * std::exp(-t * (2.0 + 1.6 * k));
            return sum;
        }
        case Instrument::Flute: {
            // The flute is the only instrument that draws from the noise generator, so adding or
            // removing a flute note changes the noise of everything rendered after it in that
            // pass.
            const double breath = (noise.next() * 2 - 1) * 0.03 * std::exp(-t / 0.15);
            return std::sin(phase) + 0.22 * std::sin(2 * phase) + 0.07 * std::sin(3 * phase) + breath;
        }
        case Instrument::Bass: return std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
    }
    return 0;
}

bool hasVibrato(Instrument instrument) { return instrument == Instrument::Flute || instrument == Instrument::Strings; }

// Running sums for the whole render. All three vectors have the same length, so one bounds check
// covers them.
struct Buses {
    std::vector<float> dryLeft, dryRight, send;

    explicit Buses(std::size_t frames) : dryLeft(frames, 0), dryRight(frames, 0), send(frames, 0) {}

    void add(std::size_t frame, double value, double pan, double reverbSend) {
        // Sounds may run past the end of the buffer; the surplus is dropped here, so callers need
        // not trim their tails.
        if (frame >= dryLeft.size()) return;
        // Equal-power panning.
        const double angle = (pan + 1) * M_PI / 4;
        // The angle runs from 0 at the left to π/2 at the right. In the centre both gains are
        // about 0.71, and the squares always sum to 1.
        dryLeft[frame] += static_cast<float>(value * std::cos(angle));
        dryRight[frame] += static_cast<float>(value * std::sin(angle));
        // The send is taken before panning, so a note's reverb level doesn't depend on its
        // position.
        send[frame] += static_cast<float>(value * reverbSend);
    }
};

void renderNote(const Note& note, double offsetSeconds, double secondsPerBeat, Buses& buses, Random& noise) {
    const Voice voice = voiceOf(note.instrument);
    const double length = note.length * secondsPerBeat;
    // The release is added after the written length, so a note overlaps the one that follows it.
    const double duration = length + voice.envelope.release;
    const double base = frequencyOf(note.pitch);
    const auto first = static_cast<std::size_t>(std::llround((offsetSeconds + note.start * secondsPerBeat) * SR));
    const auto count = static_cast<std::size_t>(duration * SR);
    const bool vibrato = hasVibrato(note.instrument);
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = i / SR;
        const double level = voice.envelope.at(t, length);
        double frequency = base;
        // Vibrato at 5.2 Hz, about 7 cents either way, growing over the first 0.4 s so that the
        // note starts on pitch.
        if (vibrato) frequency *= 1.0 + 0.004 * std::sin(TWO_PI * 5.2 * t) * std::min(1.0, t / 0.4);
        const double value = oscillator(note.instrument, phase, t, noise) * level * voice.gain * note.velocity;
        buses.add(first + i, value, note.pan, voice.reverbSend);
        // Phase is accumulated rather than computed as frequency times t, because with a changing
        // frequency that product would make the pitch swing ever wider as t grows.
        phase += TWO_PI * frequency / SR;
        if (phase > TWO_PI * 64) phase -= TWO_PI * 64;
    }
}

// Drums have fixed durations in seconds, whatever the tempo. Noise comes from the same generator
// as the notes, and the filter state starts from zero for each hit.
void renderHit(const Hit& hit, double offsetSeconds, double secondsPerBeat, Buses& buses, Random& noise) {
    const auto first = static_cast<std::size_t>(std::llround((offsetSeconds + hit.start * secondsPerBeat) * SR));
    double phase = 0;
    double previous = 0;
    double previous2 = 0;
    double low = 0;
    switch (hit.drum) {
        case Drum::Kick:
            for (std::size_t i = 0; i < static_cast<std::size_t>(0.5 * SR); ++i) {
                const double t = i / SR;
                // The pitch falls from 130 Hz towards 45 Hz and is near 76 Hz after 0.04 s; that
                // quick drop gives the thump.
                const double frequency = 45 + 85 * std::exp(-t / 0.04);
                const double click = (noise.next() * 2 - 1) * std::exp(-t / 0.003) * 0.25;
                const double value = (std::sin(phase) * std::exp(-t / 0.18) + click) * 0.55 * hit.velocity;
                buses.add(first + i, value, 0, 0.05);
                phase += TWO_PI * frequency / SR;
            }
            break;
        case Drum::Snare:
            for (std::size_t i = 0; i < static_cast<std::size_t>(0.35 * SR); ++i) {
                const double t = i / SR;
                const double white = noise.next() * 2 - 1;
                // The difference between neighbouring samples cancels slow movement and keeps the
                // high frequencies.
                const double bright = white - previous;
                previous = white;
                const double value =
                    (std::sin(TWO_PI * 185 * t) * std::exp(-t / 0.06) * 0.45 + bright * std::exp(-t / 0.11) * 0.35) *
                    0.5 * hit.velocity;
                buses.add(first + i, value, 0.05, 0.22);
            }
            break;
        case Drum::HiHat:
            for (std::size_t i = 0; i < static_cast<std::size_t>(0.12 * SR); ++i) {
                const double t = i / SR;
                const double white = noise.next() * 2 - 1;
                // Two first differences: a steep high-pass that leaves the sizzle.
                const double once = white - previous;
                const double twice = once - previous2;
                previous = white;
                previous2 = once;
                buses.add(first + i, twice * std::exp(-t / 0.025) * 0.09 * hit.velocity, 0.3, 0.1);
            }
            break;
        case Drum::Shaker:
            for (std::size_t i = 0; i < static_cast<std::size_t>(0.1 * SR); ++i) {
                const double t = i / SR;
                const double white = noise.next() * 2 - 1;
                const double high = white - previous;
                previous = white;
                // Moving halfway to each new value is a mild low-pass that takes the edge off the
                // differenced noise.
                low += (high - low) * 0.5;
                // The 12 ms rise makes this a soft swish rather than a click.
                const double envelope = std::min(1.0, t / 0.012) * std::exp(-t / 0.035);
                buses.add(first + i, low * envelope * 0.12 * hit.velocity, -0.35, 0.1);
            }
            break;
    }
}

}  // namespace

// Renders frames samples in all and returns those from keepFrom on. keepFrom must not exceed
// frames, since the subtraction is unsigned and would wrap.
StereoAudio Synthesizer::render(const Score& score, int passes, std::size_t frames, std::size_t keepFrom,
                                std::uint64_t seed) {
    Buses buses(frames);
    const double loopSeconds = score.lengthBeats() * score.secondsPerBeat();
    for (int pass = 0; pass < passes; ++pass) {
        // The same seed for each pass, so that the kept pass and the one before it are alike.
        Random noise(seed);
        // Notes come before hits and share one generator, so the order in which the score was
        // filled affects the noise.
        for (const Note& note : score.notes())
            renderNote(note, pass * loopSeconds, score.secondsPerBeat(), buses, noise);
        for (const Hit& hit : score.hits()) renderHit(hit, pass * loopSeconds, score.secondsPerBeat(), buses, noise);
    }

    Reverb reverb(SAMPLE_RATE, 0.75, 0.35);
    StereoAudio out;
    out.sampleRate = SAMPLE_RATE;
    out.left.resize(frames - keepFrom);
    out.right.resize(frames - keepFrom);
    // The reverb is also fed the frames that are thrown away, because its echoes from them must
    // carry over into the kept part.
    for (std::size_t i = 0; i < frames; ++i) {
        float wetLeft;
        float wetRight;
        // The combs add up eight echoes each; a small input level keeps the tail below the dry
        // signal.
        reverb.process(buses.send[i] * 0.05f, wetLeft, wetRight);
        if (i >= keepFrom) {
            out.left[i - keepFrom] = buses.dryLeft[i] + wetLeft;
            out.right[i - keepFrom] = buses.dryRight[i] + wetRight;
        }
    }

    // Bring the peak to a fixed level below full scale.
    float peak = 0;
    // Only kept samples count towards the peak, measured after the reverb is mixed in.
    for (std::size_t i = 0; i < out.frames(); ++i)
        peak = std::max({peak, std::abs(out.left[i]), std::abs(out.right[i])});
    if (peak > 0) {
        // One gain for both channels preserves the stereo balance; a peak of 1.78 gives 0.5.
        // Silence skips this and avoids dividing by zero.
        const float gain = 0.89f / peak;
        for (std::size_t i = 0; i < out.frames(); ++i) {
            out.left[i] *= gain;
            out.right[i] *= gain;
        }
    }
    return out;
}

StereoAudio Synthesizer::renderLoop(const Score& score, std::uint64_t seed) {
    // 32 beats at 80 bpm last 24 s; rounding gives a whole number of frames, so the kept part
    // starts exactly one loop in.
    const auto loopFrames = static_cast<std::size_t>(std::llround(score.lengthBeats() * score.secondsPerBeat() * SR));
    // One lead-in pass is enough as long as no sound rings for longer than a whole loop.
    return render(score, 2, loopFrames * 2, loopFrames, seed);
}

StereoAudio Synthesizer::renderOnce(const Score& score, double tailSeconds, std::uint64_t seed) {
    // The piece starts from silence here, and tailSeconds leaves room for the last releases and
    // the reverb; whatever rings longer is cut off.
    const auto frames =
        static_cast<std::size_t>(std::llround((score.lengthBeats() * score.secondsPerBeat() + tailSeconds) * SR));
    return render(score, 1, frames, 0, seed);
}

}  // namespace tools
