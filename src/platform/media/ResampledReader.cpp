/*
 * Turns a decoder's frames into output frames at 44.1 kHz, holding a small window of source frames
 * between reads. setSource must run first, since it sets the rate and length and sizes the window.
 * seek places the decoder and empties the window; read maps each output frame to a source position
 * and has fill bring in the two frames around it. Equal rates bypass the window.
 */
#include "platform/media/ResampledReader.h"

#include "platform/media/SoundBuffer.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr uint64_t OUTPUT_RATE = SoundBuffer::SAMPLE_RATE;
constexpr size_t CHANNELS = SoundBuffer::CHANNELS;
constexpr size_t WINDOW_FRAMES = 4096;

}  // namespace

void ResampledReader::setSource(long sourceRate, uint64_t sourceFrames, size_t knownFrames) {
    if (sourceRate <= 0) throw SoundDecodeError("the sound gives no sample rate");
    _rate = static_cast<uint64_t>(sourceRate);
    // Rounded down: 48001 frames at 48 kHz give 44100.
    _frames = knownFrames > 0 ? knownFrames : static_cast<size_t>(sourceFrames * OUTPUT_RATE / _rate);
    _window.resize(WINDOW_FRAMES * CHANNELS);
}

void ResampledReader::seek(size_t frame) {
    _next = std::min(frame, _frames);
    // At 48 kHz, output frame 100 lies at 4800000 / 44100, so the decoder starts at frame 108;
    // read finds the phase, 37200 of 44100, again from _next.
    _windowStart = _next * _rate / OUTPUT_RATE;
    _windowFrames = 0;
    // At the end there is nothing to decode, and decoders refuse a seek to their very end.
    _sourceEnded = _next >= _frames;
    if (!_sourceEnded) seekSource(_windowStart);
}

bool ResampledReader::fill(uint64_t index) {
    while (index + 1 >= _windowStart + _windowFrames && !_sourceEnded) {
        // Keep the frames from `index` on; read after them.
        const uint64_t keepFrom = std::min(index, _windowStart + _windowFrames);
        // The loop runs only while index + 1 is at or past the window's end, so at most one frame
        // is kept and there is room to read.
        const size_t kept = static_cast<size_t>(_windowStart + _windowFrames - keepFrom);
        std::memmove(_window.data(), _window.data() + (keepFrom - _windowStart) * CHANNELS,
                     kept * CHANNELS * sizeof(int16_t));
        _windowStart = keepFrom;
        _windowFrames = kept;
        const size_t got = readSource(_window.data() + kept * CHANNELS, WINDOW_FRAMES - kept);
        if (got == 0) _sourceEnded = true;
        _windowFrames += got;
    }
    return index < _windowStart + _windowFrames;
}

size_t ResampledReader::read(int16_t* out, size_t frames) {
    frames = std::min<size_t>(frames, _frames - std::min<size_t>(_next, _frames));
    size_t written = 0;
    if (_rate == OUTPUT_RATE) {
        while (written < frames) {
            const size_t got = readSource(out + written * CHANNELS, frames - written);
            if (got == 0) break;
            written += got;
        }
        _next += written;
        return written;
    }
    for (; written < frames; ++written, ++_next) {
        // Worked out anew from _next for each frame, so rounding does not add up over a long
        // sound.
        const uint64_t position = _next * _rate;
        const uint64_t index = position / OUTPUT_RATE;
        const int64_t phase = static_cast<int64_t>(position % OUTPUT_RATE);
        if (!fill(index)) break;
        const int16_t* a = _window.data() + (index - _windowStart) * CHANNELS;
        // The last frame of the sound has no neighbour and is held.
        const int16_t* b = index + 1 < _windowStart + _windowFrames ? a + CHANNELS : a;
        // The phase is below 44100, so the result stays between a and b and fits 16 bits: 100 and
        // 200 at phase 37200 give 184.
        for (size_t c = 0; c < CHANNELS; ++c)
            out[written * CHANNELS + c] =
                static_cast<int16_t>(a[c] + (static_cast<int64_t>(b[c]) - a[c]) * phase / int64_t(OUTPUT_RATE));
    }
    return written;
}

}  // namespace platform
