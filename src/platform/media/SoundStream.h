// One playing of a long sound, decoded as it plays: a ring buffer a few seconds long, kept ahead
// of the mixer by a task on the program's worker pool, so the memory a track takes does not grow
// with its length.
//
// The stream gives the passes of a channel one after another: the first from a start frame, each
// further one from the beginning, every pass exactly frames() long (a file that ends early is
// padded with silence, so positions and loops stay where the length says). When the ring holds
// too little, pull() decodes the rest itself rather than leave a gap, so the frames that come out
// never depend on how quickly the worker ran. Damage the decoder cannot pass ends the stream:
// pull() then gives fewer frames than asked for, and error() says why.
//
// pull(), skip() and the refills may run on different threads; everything else belongs to the
// thread that made the stream. Made with std::make_shared, because the refills hold it.
#pragma once

#include "platform/media/SoundReader.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class TaskGroup;

class SoundStream : public std::enable_shared_from_this<SoundStream> {
public:
    // Frames the ring holds: two seconds.
    static constexpr size_t RING_FRAMES = 2 * 44100;

    // Opens `path` (throws SoundDecodeError as SoundReader::open does), whose length `knownFrames` was
    // measured before (0: measure it now). Refills are counted in `tasks`.
    SoundStream(const std::string& path, std::shared_ptr<TaskGroup> tasks, size_t knownFrames = 0);
    ~SoundStream();

    // The length of one pass in frames.
    size_t frames() const { return _frames; }
    // Starts the first pass at `frame` (below frames()) with `passesAfter` whole passes to
    // follow, and fills the ring in the background.
    void begin(size_t frame, int passesAfter);

    // Writes the next `frames` frames to `out` (2 × frames values) and gives how many there
    // were: fewer only where the stream has ended.
    size_t pull(int16_t* out, size_t frames);
    // Moves on by `frames` frames without producing them, as pull() would.
    size_t skip(size_t frames);

    // Why the stream ended early; "" while it has not.
    std::string error() const;

private:
    // Decodes up to `frames` frames of the passes into `out` (2 × frames values, or nowhere when
    // null); the caller holds _decoderMutex. Gives fewer only at the end of the stream.
    size_t produce(int16_t* out, size_t frames);
    size_t take(int16_t* out, size_t frames);
    void refill();
    void requestRefill();

    const std::string _path;
    std::shared_ptr<TaskGroup> _tasks;

    // The decoder and where it is in the passes.
    mutable std::mutex _decoderMutex;
    std::unique_ptr<SoundReader> _reader;
    size_t _frames;
    size_t _leftInPass = 0;  // frames of the current pass still to decode
    size_t _fileLeft = 0;    // of those, frames the file itself still has before it is padded
    int _passesAfter = 0;
    bool _finished = false;  // no frame will come any more
    std::string _error;

    // The ring, filled at the tail and drained at the head.
    mutable std::mutex _ringMutex;
    std::vector<int16_t> _ring;
    size_t _head = 0;
    size_t _count = 0;  // frames in the ring
    std::atomic<bool> _refilling{false};
};

}  // namespace platform
