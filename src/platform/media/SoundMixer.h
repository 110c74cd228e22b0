// Mixes the playing channels into the interleaved stereo stream an audio device pulls, at
// SoundBuffer::SAMPLE_RATE.
//
// A channel plays one sound at a volume, a decoded buffer or a SoundStream: its first pass from a
// start frame to the end, then each further pass (its loop count) from the beginning. It ends
// after its last pass, when stopped, or when its stream ends early.
//
// Thread-safe: the audio device calls mix() or advance() on its own thread while the library
// starts, stops and reads channels on the loop's thread; one mutex guards the channel table and
// is held only for the length of a call (which takes longer when a stream must decode what its
// worker has not reached yet).
#pragma once

#include "platform/media/SoundBuffer.h"
#include "platform/media/SoundStream.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

class SoundMixer {
public:
    using ChannelId = int;

    SoundMixer() = default;
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    // Starts channel `id` (std::invalid_argument when that id is playing already, or for a null
    // sound). `volume` is clamped to [0, 1]. A start frame past the end of the first pass goes on
    // into the following passes, as if the channel had been playing that long; when even the last
    // pass is over, or the sound is empty, nothing starts and false comes back.
    bool start(ChannelId id, SoundBufferPtr sound, double volume, size_t startFrame, int loops);
    // The same for a sound decoded as it plays; the mixer begins the stream at the place the
    // start frame and loop count come to. A stream that ends early ends its channel.
    bool start(ChannelId id, std::shared_ptr<SoundStream> stream, double volume, size_t startFrame, int loops);
    // Unknown or ended ids are ignored.
    void stop(ChannelId id);
    // The channel's volume from the next mixed frame on, clamped to [0, 1]; unknown or ended ids
    // are ignored.
    void setVolume(ChannelId id, double volume);
    void stopAll();

    bool isPlaying(ChannelId id) const;
    // The frame within the channel's current pass; nothing when it is not playing.
    std::optional<size_t> positionFrames(ChannelId id) const;
    size_t activeCount() const;

    // Writes `frames` frames of interleaved stereo (2 × frames values), the sum of the channels
    // clipped to [-1, 1] (or to the int16 range), and moves every channel on by as many frames.
    void mix(float* out, size_t frames);
    void mix(int16_t* out, size_t frames);
    // Moves every channel on as mix() does, without producing sound (a device that plays nothing).
    void advance(size_t frames);

private:
    struct Channel {
        ChannelId id;
        SoundBufferPtr sound;  // or:
        std::shared_ptr<SoundStream> stream;
        float volume;
        size_t position;  // frame within the current pass
        int loopsLeft;    // passes still to come after this one
    };

    // Where a channel of `length` frames starts, and the passes after it; false when the start
    // lies beyond its last pass.
    static bool place(size_t length, size_t& position, int& loops);
    bool add(Channel channel);
    // Moves the channels on by `frames`, adding their sound into `out` when it is not null.
    void render(float* out, size_t frames);
    // Moves `c` on by up to `frames` frames of its current pass, adding into `target`; false
    // when its stream ended early.
    static bool renderStream(Channel& c, float* target, size_t frames);
    const Channel* find(ChannelId id) const;

    mutable std::mutex _mutex;
    std::vector<Channel> _channels;
};

}  // namespace platform
