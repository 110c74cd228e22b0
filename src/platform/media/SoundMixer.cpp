/*
 * Advances the playing channels by the frames a device asks for and sums their samples into its
 * output. Both mix() overloads and advance() end in render(), which walks the channel table under
 * the mutex, cuts the request where a pass ends and erases channels that are through. Each start()
 * first turns its start frame into a place within one pass, since render() counts on positions
 * lying below the sound's length. A loopsLeft of -1 marks a channel as ended until render() erases
 * it.
 */
#include "platform/media/SoundMixer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace platform {

namespace {

// mix(int16_t*) goes through a float buffer of this many frames on the stack, so the audio
// thread never allocates.
constexpr size_t CHUNK_FRAMES = 512;
constexpr float SAMPLE_SCALE = 1.0f / 32768.0f;

}  // namespace

// With length 100, position 250 and 2 loops, beyond is 150 and extraPasses 2, so the channel
// starts at frame 50 with 0 loops left; with 1 loop it would already be over. On success the
// position is below the length.
bool SoundMixer::place(size_t length, size_t& position, int& loops) {
    if (length == 0) return false;
    loops = std::max(loops, 0);
    if (position >= length) {
        // The first pass is over; every further pass is a whole sound long.
        size_t beyond = position - length;
        size_t extraPasses = beyond / length + 1;
        if (extraPasses > static_cast<size_t>(loops)) return false;
        loops -= static_cast<int>(extraPasses);
        position = beyond % length;
    }
    return true;
}

bool SoundMixer::start(ChannelId id, SoundBufferPtr sound, double volume, size_t startFrame, int loops) {
    if (!sound) throw std::invalid_argument("SoundMixer::start: no sound for channel " + std::to_string(id));
    size_t position = startFrame;
    if (!place(sound->frames(), position, loops)) return false;
    // std::clamp hands NaN back unchanged, so it is caught first and plays silent.
    float gain = std::isnan(volume) ? 0.0f : static_cast<float>(std::clamp(volume, 0.0, 1.0));
    return add({id, std::move(sound), nullptr, gain, position, loops});
}

bool SoundMixer::start(ChannelId id, std::shared_ptr<SoundStream> stream, double volume, size_t startFrame, int loops) {
    if (!stream) throw std::invalid_argument("SoundMixer::start: no stream for channel " + std::to_string(id));
    size_t position = startFrame;
    if (!place(stream->frames(), position, loops)) return false;
    // Checked before begin(), so a refused id leaves the stream where it was; add() checks again
    // under the lock that inserts the channel.
    if (isPlaying(id))
        throw std::invalid_argument("SoundMixer::start: channel " + std::to_string(id) + " is playing already");
    // The stream must be in place before add(), because the audio thread may pull from the channel
    // as soon as it is in the table.
    stream->begin(position, loops);
    float gain = std::isnan(volume) ? 0.0f : static_cast<float>(std::clamp(volume, 0.0, 1.0));
    return add({id, nullptr, std::move(stream), gain, position, loops});
}

bool SoundMixer::add(Channel channel) {
    std::lock_guard lock(_mutex);
    if (find(channel.id))
        throw std::invalid_argument("SoundMixer::start: channel " + std::to_string(channel.id) + " is playing already");
    _channels.push_back(std::move(channel));
    return true;
}

void SoundMixer::stop(ChannelId id) {
    std::lock_guard lock(_mutex);
    std::erase_if(_channels, [id](const Channel& c) { return c.id == id; });
}

void SoundMixer::setVolume(ChannelId id, double volume) {
    std::lock_guard lock(_mutex);
    for (Channel& c : _channels)
        if (c.id == id) c.volume = static_cast<float>(std::clamp(volume, 0.0, 1.0));
}

void SoundMixer::stopAll() {
    std::lock_guard lock(_mutex);
    _channels.clear();
}

// The caller holds _mutex, and the pointer is good only as long as it does.
const SoundMixer::Channel* SoundMixer::find(ChannelId id) const {
    for (const Channel& c : _channels)
        if (c.id == id) return &c;
    return nullptr;
}

bool SoundMixer::isPlaying(ChannelId id) const {
    std::lock_guard lock(_mutex);
    return find(id) != nullptr;
}

std::optional<size_t> SoundMixer::positionFrames(ChannelId id) const {
    std::lock_guard lock(_mutex);
    const Channel* c = find(id);
    if (!c) return std::nullopt;
    return c->position;
}

size_t SoundMixer::activeCount() const {
    std::lock_guard lock(_mutex);
    return _channels.size();
}

void SoundMixer::mix(float* out, size_t frames) {
    std::fill(out, out + frames * SoundBuffer::CHANNELS, 0.0f);
    render(out, frames);
    // Clipping waits until all channels are summed: two samples of 0.8 give 1.6, which becomes
    // 1.0.
    for (size_t i = 0; i < frames * SoundBuffer::CHANNELS; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// Each chunk takes the mutex anew, so a start or stop can fall between two chunks of one call;
// 1200 frames go as 512, 512 and 176.
void SoundMixer::mix(int16_t* out, size_t frames) {
    float chunk[CHUNK_FRAMES * SoundBuffer::CHANNELS];
    while (frames > 0) {
        size_t n = std::min(frames, CHUNK_FRAMES);
        mix(chunk, n);
        for (size_t i = 0; i < n * SoundBuffer::CHANNELS; ++i)
            out[i] = static_cast<int16_t>(std::lround(std::clamp(chunk[i] * 32768.0f, -32768.0f, 32767.0f)));
        out += n * SoundBuffer::CHANNELS;
        frames -= n;
    }
}

void SoundMixer::advance(size_t frames) { render(nullptr, frames); }

bool SoundMixer::renderStream(Channel& c, float* target, size_t frames) {
    int16_t chunk[CHUNK_FRAMES * SoundBuffer::CHANNELS];
    const float gain = c.volume * SAMPLE_SCALE;
    while (frames > 0) {
        const size_t ask = std::min(frames, CHUNK_FRAMES);
        const size_t got = target ? c.stream->pull(chunk, ask) : c.stream->skip(ask);
        if (target) {
            for (size_t i = 0; i < got * SoundBuffer::CHANNELS; ++i) target[i] += chunk[i] * gain;
            target += got * SoundBuffer::CHANNELS;
        }
        c.position += got;
        frames -= got;
        if (got < ask) return false;
    }
    return true;
}

void SoundMixer::render(float* out, size_t frames) {
    std::lock_guard lock(_mutex);
    for (Channel& c : _channels) {
        const int16_t* samples = c.sound ? c.sound->samples().data() : nullptr;
        const size_t length = c.sound ? c.sound->frames() : c.stream->frames();
        float* target = out;
        size_t left = frames;
        while (left > 0) {
            // Never crosses the end of a pass: 30 frames asked at position 90 of 100 come as 10,
            // then 20 from frame 0 if a loop is left.
            size_t take = std::min(left, length - c.position);
            if (c.stream) {
                if (!renderStream(c, target, take)) {
                    c.loopsLeft = -1;  // ended early: the stream says why
                    break;
                }
                // renderStream() moved c.position itself but only its own copy of the pointer, so
                // target is moved on here.
                if (target) target += take * SoundBuffer::CHANNELS;
            } else if (target) {
                const int16_t* from = samples + c.position * SoundBuffer::CHANNELS;
                const float gain = c.volume * SAMPLE_SCALE;
                for (size_t i = 0; i < take * SoundBuffer::CHANNELS; ++i) target[i] += from[i] * gain;
                target += take * SoundBuffer::CHANNELS;
            }
            if (!c.stream) c.position += take;
            left -= take;
            if (c.position < length) continue;
            if (c.loopsLeft == 0) {
                c.loopsLeft = -1;  // ended
                break;
            }
            --c.loopsLeft;
            c.position = 0;
        }
    }
    // Ended channels go only after the walk, since erasing inside it would invalidate the loop's
    // iterators.
    std::erase_if(_channels, [](const Channel& c) { return c.loopsLeft < 0; });
}

}  // namespace platform
