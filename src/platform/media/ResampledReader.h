// A sound reader over a decoder whose own rate may differ from the mixer's: it takes stereo
// frames at the decoder's rate and gives them at 44.1 kHz by linear interpolation between
// neighbouring frames, or passes them through untouched when the rates are the same.
//
// Output frame n lies at source position n × rate / 44100, so a seek to n starts the decoder at
// the frame before that position with the same phase, and the frames after a seek are those a
// reading from the start would give there.
#pragma once

#include "platform/media/SoundReader.h"

#include <cstdint>
#include <vector>

namespace platform {

class ResampledReader : public SoundReader {
public:
    size_t frames() const override { return _frames; }
    void seek(size_t frame) override;
    size_t read(int16_t* out, size_t frames) override;

protected:
    // Called by a subclass's constructor once the decoder is open: `sourceRate` in frames a
    // second, `sourceFrames` the sound's length at that rate, `knownFrames` a length at 44.1 kHz
    // measured before (0: from `sourceFrames`).
    void setSource(long sourceRate, uint64_t sourceFrames, size_t knownFrames);

    // Moves the decoder to frame `frame` of its own rate.
    virtual void seekSource(uint64_t frame) = 0;
    // Decodes up to `frames` stereo frames at the decoder's rate into `out`; 0 at the end.
    virtual size_t readSource(int16_t* out, size_t frames) = 0;

private:
    // Makes source frames `index` and `index + 1` available in the window, as far as the sound
    // has them; false when `index` lies past its end.
    bool fill(uint64_t index);

    uint64_t _rate = 0;
    size_t _frames = 0;
    uint64_t _next = 0;  // the output frame read() gives next
    // Source frames [_windowStart, _windowStart + _windowFrames) as decoded.
    std::vector<int16_t> _window;
    uint64_t _windowStart = 0;
    size_t _windowFrames = 0;
    bool _sourceEnded = false;
};

}  // namespace platform
