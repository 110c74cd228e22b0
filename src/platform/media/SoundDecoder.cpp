/*
 * Picks a decoder by the sound's format and returns the whole sound as one buffer. MP3 goes
 * straight to Mp3Decoder; Vorbis and Opus share the path through a SoundReader over the bytes in
 * memory.
 */
#include "platform/media/SoundDecoder.h"

#include "platform/media/ByteSource.h"
#include "platform/media/Mp3Decoder.h"
#include "platform/media/OpusReader.h"
#include "platform/media/VorbisReader.h"

#include <memory>
#include <string>

namespace platform {

SoundBufferPtr SoundDecoder::decode(std::span<const uint8_t> bytes, const std::atomic<bool>* cancelled) {
    std::unique_ptr<SoundReader> reader;
    switch (SoundReader::formatOf(bytes)) {
        case SoundReader::Format::Mp3: return Mp3Decoder::decode(bytes, cancelled);
        case SoundReader::Format::Vorbis: reader = std::make_unique<VorbisReader>(ByteSource::memory(bytes)); break;
        case SoundReader::Format::Opus: reader = std::make_unique<OpusReader>(ByteSource::memory(bytes)); break;
    }
    // The reader knows its length once built, so a sound that is too long is refused before
    // readAll decodes it.
    if (SoundBuffer::framesToMs(reader->frames()) > Mp3Decoder::MAX_DURATION_MS)
        throw SoundDecodeError("sound is longer than " + std::to_string(int(Mp3Decoder::MAX_DURATION_MS / 60000)) +
                               " minutes");
    return reader->readAll(cancelled);
}

}  // namespace platform
