// Encodes sine tones to MP3 with LAME for the sound tests, with the gapless tag written in front
// so the decoder gives back exactly the encoded number of samples.
#pragma once

#include <lame/lame.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::test {

inline std::vector<uint8_t> toneMp3(double seconds, int sampleRate = 44100, int channels = 2,
                                    double frequency = 440.0) {
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, sampleRate);
    lame_set_out_samplerate(lame, sampleRate);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, 64);
    lame_set_quality(lame, 7);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        throw std::runtime_error("LAME refused the tone's parameters");
    }
    const int frames = static_cast<int>(std::lround(seconds * sampleRate));
    std::vector<short> pcm(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm[static_cast<size_t>(i) * channels + c] =
                static_cast<short>(12000 * std::sin(2 * M_PI * frequency * i / sampleRate));

    std::vector<uint8_t> out(pcm.size() * 2 + 16384);
    int written =
        channels == 1
            ? lame_encode_buffer(lame, pcm.data(), nullptr, frames, out.data(), static_cast<int>(out.size()))
            : lame_encode_buffer_interleaved(lame, pcm.data(), frames, out.data(), static_cast<int>(out.size()));
    int flushed =
        written < 0 ? -1 : lame_encode_flush(lame, out.data() + written, static_cast<int>(out.size()) - written);
    if (written < 0 || flushed < 0) {
        lame_close(lame);
        throw std::runtime_error("LAME failed to encode the tone");
    }
    out.resize(static_cast<size_t>(written + flushed));
    // The first frame LAME wrote is a placeholder for this tag, of the same size.
    uint8_t tag[2880];
    size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof tag);
    if (tagSize > 0 && tagSize <= out.size()) std::copy(tag, tag + tagSize, out.begin());
    lame_close(lame);
    return out;
}

}  // namespace platform::test
