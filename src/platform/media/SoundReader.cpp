/*
 * Picks the decoder for a sound file from its first bytes and collects a reader's output into one
 * buffer. open() reads the head once and hands the same source, rewound, to the Opus or Vorbis
 * reader, while the MP3 reader gets the path instead. readAll() works with whichever reader came
 * out, through frames() and read().
 */
#include "platform/media/SoundReader.h"

#include "platform/media/ByteSource.h"
#include "platform/media/Mp3Reader.h"
#include "platform/media/OpusReader.h"
#include "platform/media/VorbisReader.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace platform {

namespace {

// An Ogg stream opens with a page whose first packet, at byte 28, names its codec.
constexpr size_t OGG_FIRST_PACKET = 28;
constexpr std::string_view OGG_CAPTURE = "OggS";
constexpr std::string_view OPUS_HEAD = "OpusHead";

bool startsWith(std::span<const uint8_t> bytes, size_t at, std::string_view text) {
    return bytes.size() >= at + text.size() &&
           std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char c, uint8_t b) { return static_cast<uint8_t>(c) == b; });
}

}  // namespace

SoundReader::Format SoundReader::formatOf(std::span<const uint8_t> head) {
    if (!startsWith(head, 0, OGG_CAPTURE)) return Format::Mp3;
    if (startsWith(head, OGG_FIRST_PACKET, OPUS_HEAD)) return Format::Opus;
    // Vorbis, and Ogg of any other codec, which the Vorbis reader refuses in its own words.
    return Format::Vorbis;
}

std::unique_ptr<SoundReader> SoundReader::open(const std::string& path, size_t knownFrames) {
    ByteSource source = ByteSource::file(path);
    uint8_t head[OGG_FIRST_PACKET + 8] = {};
    // A file shorter than the head gives fewer bytes; only those are compared, so a 20-byte file
    // cannot match at byte 28.
    const size_t got = source.read(head, sizeof head);
    switch (formatOf(std::span<const uint8_t>(head, got))) {
        case Format::Opus:
            source.seek(0, SEEK_SET);
            return std::make_unique<OpusReader>(std::move(source), knownFrames);
        case Format::Vorbis:
            source.seek(0, SEEK_SET);
            return std::make_unique<VorbisReader>(std::move(source), knownFrames);
        case Format::Mp3: break;
    }
    return std::make_unique<Mp3Reader>(path, knownFrames);
}

SoundBufferPtr SoundReader::readAll(const std::atomic<bool>* cancelled) {
    const size_t frames = this->frames();
    // Sized by the measured length, so the buffer holds no slack.
    std::vector<int16_t> samples(frames * SoundBuffer::CHANNELS);
    constexpr size_t CHUNK = 64 * 1024;
    size_t done = 0;
    while (done < frames) {
        // Relaxed order is enough, as the flag guards no other data.
        if (cancelled && cancelled->load(std::memory_order_relaxed)) throw SoundDecodeError("decoding cancelled");
        // With full reads, 100000 frames come as 65536 and then 34464.
        const size_t got = read(samples.data() + done * SoundBuffer::CHANNELS, std::min(CHUNK, frames - done));
        if (got == 0) break;
        done += got;
    }
    // Covers a length of 0 as well as a reader that gives nothing at its first read.
    if (done == 0) throw SoundDecodeError("the file holds no sound");
    // The sound came out shorter than measured, or reading began past frame 0; the unused end
    // would otherwise play as silence.
    if (done < frames) {
        samples.resize(done * SoundBuffer::CHANNELS);
        samples.shrink_to_fit();
    }
    return std::make_shared<const SoundBuffer>(std::move(samples));
}

}  // namespace platform
