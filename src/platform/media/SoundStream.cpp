/*
 * Decodes a sound while it plays, keeping a ring of frames filled ahead of the consumer. refill()
 * runs on a worker and moves frames from the reader through produce() into the ring; pull() and
 * skip() empty the ring and call produce() themselves when it runs dry. _decoderMutex guards the
 * reader, the pass counters and the error, _ringMutex the ring; where both are held, the decoder's
 * is taken first. begin() sets the place from which frames are then handed out.
 */
#include "platform/media/SoundStream.h"

#include "platform/media/SoundBuffer.h"
#include "platform/time/WorkerPool.h"

#include <algorithm>

namespace platform {

namespace {

constexpr size_t CHANNELS = SoundBuffer::CHANNELS;
// Frames a refill decodes between two looks at the ring.
constexpr size_t CHUNK_FRAMES = 4096;

}  // namespace

SoundStream::SoundStream(const std::string& path, std::shared_ptr<TaskGroup> tasks, size_t knownFrames)
    : _path(path),
      _tasks(std::move(tasks)),
      _reader(SoundReader::open(path, knownFrames)),
      _frames(_reader->frames()),
      _ring(RING_FRAMES * CHANNELS) {}

SoundStream::~SoundStream() = default;

void SoundStream::begin(size_t frame, int passesAfter) {
    {
        std::lock_guard lock(_decoderMutex);
        frame = std::min(frame, _frames);
        _reader->seek(frame);
        _leftInPass = _frames - frame;
        // Falls below _leftInPass when the file turns out shorter than measured; produce() fills
        // the difference with silence, so passes keep their length.
        _fileLeft = _leftInPass;
        _passesAfter = std::max(passesAfter, 0);
        _finished = false;
        _error.clear();
    }
    {
        std::lock_guard lock(_ringMutex);
        _head = 0;
        _count = 0;
    }
    requestRefill();
}

// The caller holds _decoderMutex. Fewer frames than asked come back only when _finished is set, by
// the end of the last pass or by damage.
size_t SoundStream::produce(int16_t* out, size_t frames) {
    size_t done = 0;
    while (done < frames && !_finished) {
        if (_leftInPass == 0) {
            if (_passesAfter == 0) {
                _finished = true;
                break;
            }
            --_passesAfter;
            _leftInPass = _frames;
            _fileLeft = _frames;
            try {
                _reader->seek(0);
            } catch (const SoundDecodeError& e) {
                _error = _path + ": " + e.what();
                _finished = true;
                break;
            }
        }
        const size_t want = std::min(frames - done, _leftInPass);
        int16_t* target = out ? out + done * CHANNELS : nullptr;
        size_t got = 0;
        if (_fileLeft > 0) {
            int16_t scratch[CHUNK_FRAMES * CHANNELS];
            // Without a target the frames still have to be decoded, through scratch and in pieces
            // that fit it: skipping 10000 can go as 4096, 4096 and 1808.
            const size_t ask = std::min({want, _fileLeft, target ? want : CHUNK_FRAMES});
            try {
                got = _reader->read(target ? target : scratch, ask);
            } catch (const SoundDecodeError& e) {
                // What was decoded plays; the rest of the sound is lost.
                _error = _path + ": " + e.what();
                _finished = true;
                break;
            }
            if (got == 0) _fileLeft = 0;  // the file ended before its measured length
            _fileLeft -= std::min(got, _fileLeft);
        } else {
            got = want;
            if (target) std::fill(target, target + got * CHANNELS, int16_t(0));
        }
        done += got;
        _leftInPass -= got;
    }
    return done;
}

size_t SoundStream::take(int16_t* out, size_t frames) {
    std::lock_guard lock(_ringMutex);
    const size_t n = std::min(frames, _count);
    for (size_t i = 0; i < n; ++i) {
        const size_t slot = (_head + i) % RING_FRAMES;
        if (out) {
            out[i * CHANNELS] = _ring[slot * CHANNELS];
            out[i * CHANNELS + 1] = _ring[slot * CHANNELS + 1];
        }
    }
    _head = (_head + n) % RING_FRAMES;
    _count -= n;
    return n;
}

size_t SoundStream::pull(int16_t* out, size_t frames) {
    size_t done = take(out, frames);
    if (done < frames) {
        // The ring ran dry: what the refill has not reached is decoded here, in order, since the
        // refill decodes and stores under the same lock.
        std::lock_guard lock(_decoderMutex);
        // A refill may have stored frames between the first take() and this lock; they come before
        // what produce() would decode next.
        done += take(out ? out + done * CHANNELS : nullptr, frames - done);
        done += produce(out ? out + done * CHANNELS : nullptr, frames - done);
    }
    requestRefill();
    return done;
}

size_t SoundStream::skip(size_t frames) { return pull(nullptr, frames); }

void SoundStream::requestRefill() {
    {
        std::lock_guard lock(_ringMutex);
        if (_count > RING_FRAMES / 2) return;
    }
    // Lets one refill run at a time; its task holds a shared pointer, which keeps the stream alive
    // until refill() returns.
    if (_refilling.exchange(true)) return;
    WorkerPool::shared().submit(_tasks, [self = shared_from_this()] { self->refill(); });
}

void SoundStream::refill() {
    int16_t chunk[CHUNK_FRAMES * CHANNELS];
    for (;;) {
        if (_tasks->cancelled()) break;
        // Taken anew for each chunk, so that pull() can get in between two chunks.
        std::lock_guard decoder(_decoderMutex);
        size_t room = 0;
        {
            std::lock_guard lock(_ringMutex);
            room = RING_FRAMES - _count;
        }
        if (room < CHUNK_FRAMES || _finished) break;
        const size_t got = produce(chunk, CHUNK_FRAMES);
        // Decoding ran without this lock, so take() may have moved _head meanwhile; it lowers
        // _count by as much, so the write slot stays the same and the room only grows.
        std::lock_guard lock(_ringMutex);
        for (size_t i = 0; i < got; ++i) {
            const size_t slot = (_head + _count + i) % RING_FRAMES;
            _ring[slot * CHANNELS] = chunk[i * CHANNELS];
            _ring[slot * CHANNELS + 1] = chunk[i * CHANNELS + 1];
        }
        _count += got;
        if (got < CHUNK_FRAMES) break;
    }
    _refilling.store(false);
}

// Can wait for a chunk being decoded, as refill() holds this mutex while it decodes.
std::string SoundStream::error() const {
    std::lock_guard lock(_decoderMutex);
    return _error;
}

}  // namespace platform
