// Encodes sine tones to Ogg Vorbis (libvorbisenc) and Ogg Opus (libopusenc) for the sound tests,
// so no binary fixture is kept in the tree. Each channel plays the tone at its own loudness
// (channel c at 1 / (c + 1) of the first), so a reader that mixes up the channels is heard.
#pragma once

#include <ogg/ogg.h>
#include <opus/opusenc.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::test {

// The phase comes from the absolute frame number, so a tone asked for in chunks joins without a
// jump. Channel 0 peaks at 0.4 and channel 1 at 0.2, well below clipping.
inline double toneSample(int frame, int channel, int sampleRate, double frequency) {
    return 0.4 / (channel + 1) * std::sin(2 * M_PI * frequency * frame / sampleRate);
}

inline std::vector<uint8_t> toneVorbis(double seconds, int sampleRate = 44100, int channels = 2,
                                       double frequency = 440.0) {
    vorbis_info info;
    vorbis_info_init(&info);
    // A refusal leaves only `info` to release, since nothing else has been set up yet.
    if (vorbis_encode_init_vbr(&info, channels, sampleRate, 0.3f) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("the Vorbis encoder refused the tone's parameters");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x70E);

    std::vector<uint8_t> out;
    ogg_page page;
    // A page points into memory that the Ogg stream owns and reuses, so its bytes are copied out
    // before the next call on the stream.
    const auto append = [&](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    // The three headers must come first and in this order. Flushing after them ends their last
    // page early, because Vorbis audio has to begin on a fresh page.
    ogg_stream_packetin(&stream, &codeHeader);
    while (ogg_stream_flush(&stream, &page) != 0) append(page);

    const int frames = static_cast<int>(std::lround(seconds * sampleRate));
    constexpr int CHUNK = 4096;
    // One second at 44100 Hz takes ten chunks of 4096 frames, one of 3140, and a last pass with n
    // = 0 that ends the stream.
    for (int done = 0;;) {
        const int n = std::min(CHUNK, frames - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, n);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                    buffer[c][i] = static_cast<float>(toneSample(done + i, c, sampleRate, frequency));
            vorbis_analysis_wrote(&dsp, n);
            done += n;
        } else {
            // Writing zero frames marks the end of the input, which lets the encoder release its
            // buffered tail and flag the last packet.
            vorbis_analysis_wrote(&dsp, 0);
        }
        // One write may complete no block or several, so blocks are drained until none is left.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) append(page);
            }
        }
        // Leaving only here, after the drain, keeps the blocks that the end mark released.
        if (n <= 0) break;
    }
    while (ogg_stream_flush(&stream, &page) != 0) append(page);
    ogg_stream_clear(&stream);
    // `dsp` refers to `info`, so `info` is cleared last.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// Opus takes any input rate; the stream it writes decodes at 48 kHz.
inline std::vector<uint8_t> toneOpus(double seconds, int sampleRate = 48000, int channels = 2,
                                     double frequency = 440.0) {
    int error = 0;
    OggOpusComments* comments = ope_comments_create();
    // Mapping family 0 covers only mono and stereo; more channels need family 1.
    OggOpusEnc* encoder = ope_encoder_create_pull(comments, sampleRate, channels, channels > 2 ? 1 : 0, &error);
    if (!encoder) {
        ope_comments_destroy(comments);
        throw std::runtime_error("the Opus encoder refused the tone's parameters: " + std::to_string(error));
    }
    const int frames = static_cast<int>(std::lround(seconds * sampleRate));
    std::vector<float> pcm(static_cast<size_t>(frames) * channels);
    // Samples are interleaved: in stereo, frame 3 of channel 1 lands at index 7.
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm[static_cast<size_t>(i) * channels + c] = static_cast<float>(toneSample(i, c, sampleRate, frequency));
    std::vector<uint8_t> out;
    // With `flush` 0 only full pages come out; 1 also hands over a partly filled one.
    const auto collect = [&](int flush) {
        unsigned char* page = nullptr;
        opus_int32 length = 0;
        while (ope_encoder_get_page(encoder, &page, &length, flush)) out.insert(out.end(), page, page + length);
    };
    ope_encoder_write_float(encoder, pcm.data(), frames);
    collect(0);
    // Draining completes the stream, and its last pages must be collected before the encoder that
    // owns them is destroyed.
    ope_encoder_drain(encoder);
    collect(1);
    ope_encoder_destroy(encoder);
    ope_comments_destroy(comments);
    return out;
}

}  // namespace platform::test
