/*
 * Runs two float channels through LAME and collects a complete MP3 stream in memory. The order is
 * fixed: settings first, then lame_init_params, then the samples in chunks, then the flush, and
 * last the header frame, which is written over the start of the finished stream. One scratch
 * buffer serves the chunks, the flush and the header in turn.
 */
#include "Mp3File.h"

#include <lame/lame.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

namespace tools {

std::vector<std::uint8_t> Mp3File::encode(const StereoAudio& audio, int kilobitsPerSecond) {
    if (audio.left.size() != audio.right.size())
        throw std::invalid_argument("Mp3File: the two channels differ in length");
    // The encoder would quietly pick the nearest rate it has; an asset asked for at one rate must
    // not come out at another.
    static const int RATES[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    if (std::find(std::begin(RATES), std::end(RATES), kilobitsPerSecond) == std::end(RATES))
        throw std::invalid_argument("Mp3File: " + std::to_string(kilobitsPerSecond) +
                                    " kbit/s is not an MPEG-1 Layer III bit rate");
    std::unique_ptr<lame_global_flags, decltype(&lame_close)> lame(lame_init(), &lame_close);
    if (!lame) throw std::runtime_error("Mp3File: cannot start the MP3 encoder");
    lame_set_in_samplerate(lame.get(), audio.sampleRate);
    // Without an explicit output rate LAME may choose a lower one to suit the bit rate and
    // resample.
    lame_set_out_samplerate(lame.get(), audio.sampleRate);
    lame_set_num_channels(lame.get(), 2);
    lame_set_mode(lame.get(), JOINT_STEREO);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_brate(lame.get(), kilobitsPerSecond);
    lame_set_quality(lame.get(), 2);
    lame_set_bWriteVbrTag(lame.get(), 1);
    if (lame_init_params(lame.get()) < 0)
        throw std::runtime_error("Mp3File: the encoder refused " + std::to_string(kilobitsPerSecond) + " kbit/s at " +
                                 std::to_string(audio.sampleRate) + " Hz");

    std::vector<std::uint8_t> out;
    const std::size_t chunk = 8192;
    // LAME's worst case for one call is 1.25 bytes per sample plus 7200, here 10240 + 7200 = 17440
    // bytes.
    std::vector<unsigned char> buffer(chunk * 5 / 4 + 7200);
    for (std::size_t offset = 0; offset < audio.frames(); offset += chunk) {
        // The last chunk is cut to what remains: 20000 frames go in as 8192, 8192 and 3616.
        const auto count = static_cast<int>(std::min(chunk, audio.frames() - offset));
        const int written =
            lame_encode_buffer_ieee_float(lame.get(), audio.left.data() + offset, audio.right.data() + offset, count,
                                          buffer.data(), static_cast<int>(buffer.size()));
        if (written < 0) throw std::runtime_error("Mp3File: encoding failed with code " + std::to_string(written));
        out.insert(out.end(), buffer.begin(), buffer.begin() + written);
    }
    // The encoder holds back samples until it can fill a frame, so without the flush the end of
    // the track would be missing.
    const int flushed = lame_encode_flush(lame.get(), buffer.data(), static_cast<int>(buffer.size()));
    if (flushed < 0)
        throw std::runtime_error("Mp3File: flushing the encoder failed with code " + std::to_string(flushed));
    out.insert(out.end(), buffer.begin(), buffer.begin() + flushed);

    // The first frame was reserved for the Info header; now that the stream is complete the
    // encoder can fill it in.
    const std::size_t tagSize = lame_get_lametag_frame(lame.get(), buffer.data(), buffer.size());
    // Overwriting in place keeps the stream's length; a size of 0 means there is no header to
    // write, and the upper bound keeps the copy inside the stream.
    if (tagSize > 0 && tagSize <= out.size())
        std::copy(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(tagSize), out.begin());
    return out;
}

}  // namespace tools
