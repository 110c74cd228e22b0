/*
 * Keeps named sounds and the channels playing them, decoding on worker threads and playing through
 * one mixer. Registering a sound queues a job; a worker decodes it, or only measures it if it is
 * long, and posts the result to the event loop, where deliver stores it and starts the channels
 * that were waiting for it. The sounds and channels belong to the loop's thread, while the job
 * queue is shared with the workers under its mutex. Queries about playing first call refresh,
 * which drops channels that have ended. Shutdown is final for registration.
 */
#include "platform/media/SoundLibrary.h"

#include "platform/fs/FileSystem.h"
#include "platform/media/SoundReader.h"
#include "platform/time/EventLoop.h"
#include "platform/time/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <stdexcept>

namespace platform {

SoundLibrary& SoundLibrary::instance() {
    static SoundLibrary library;
    return library;
}

SoundLibrary::SoundLibrary() : _tasks(std::make_shared<TaskGroup>()) {}

SoundLibrary::~SoundLibrary() { shutdown(); }

// The old device is closed before the new one opens, so the two never drive the mixer together. A
// null device leaves the mixer without one.
void SoundLibrary::setAudioDevice(std::shared_ptr<AudioDevice> device) {
    if (_device) _device->close();
    _device = std::move(device);
    if (_device) _device->open(_mixer);
}

// ---- registration and decoding ----------------------------------------------------------------

std::string SoundLibrary::resolve(const std::string& path) const {
    std::filesystem::path base(_root.empty() ? FileSystem::applicationDirectory() : _root);
    // An absolute path replaces the base.
    return (base / path).string();
}

void SoundLibrary::registerExternal(const std::string& name, const std::string& path) {
    if (name.empty()) throw std::invalid_argument("SoundLibrary::registerExternal: empty name");
    if (path.empty()) throw std::invalid_argument("SoundLibrary::registerExternal: empty path for '" + name + "'");
    if (_shutDown) throw std::logic_error("SoundLibrary::registerExternal: the library has been shut down");
    // Fails here, with a clear message, rather than on a worker.
    EventLoop::current();

    auto found = _sounds.find(name);
    // The same path again is a no-op while its decoding is pending or has succeeded; after an
    // error it is tried anew.
    if (found != _sounds.end() && found->second.path == path && found->second.error.empty()) return;

    // The new number makes the result of any earlier decoding of this name stale. Channels already
    // waiting under the name stay and start with the new result.
    uint64_t generation = _nextGeneration++;
    _sounds[name] = Sound{path, nullptr, 0, "", generation};
    enqueue(name, path, generation);
}

// Unlike registering the same path again, this also throws away a good result; the sound is not
// ready until the new decoding is delivered. An unknown name is ignored.
void SoundLibrary::decodeAgain(const std::string& name) {
    if (_shutDown) throw std::logic_error("SoundLibrary::decodeAgain: the library has been shut down");
    const auto found = _sounds.find(name);
    if (found == _sounds.end()) return;
    const std::string path = found->second.path;
    const uint64_t generation = _nextGeneration++;
    found->second = Sound{path, nullptr, 0, "", generation};
    enqueue(name, path, generation);
}

SoundLibrary::DecodeResult SoundLibrary::decode(const std::string& file, const std::atomic<bool>& cancelled) {
    DecodeResult result;
    const std::unique_ptr<SoundReader> reader = SoundReader::open(file);
    const size_t frames = reader->frames();
    // A long sound is only measured. Its frame count marks it as streamed and is later handed to
    // each SoundStream as the known length.
    if (SoundBuffer::framesToMs(frames) > STREAM_LONGER_THAN_MS) {
        result.streamFrames = frames;
        return result;
    }
    result.buffer = reader->readAll(&cancelled);
    return result;
}

void SoundLibrary::enqueue(const std::string& name, const std::string& path, uint64_t generation) {
    EventLoop& loop = EventLoop::current();
    std::lock_guard lock(_decoders->mutex);
    // A waiting job for the same name is out of date. Its background task is ended with it, since
    // each queued job began one on its loop.
    std::erase_if(_decoders->waiting, [&](const Job& job) {
        if (job.name != name) return false;
        job.loop->endBackgroundTask();
        return true;
    });
    loop.beginBackgroundTask();
    // The path is resolved here, on the caller's thread, so that workers need not read _root.
    _decoders->waiting.push_back({name, path, resolve(path), generation, &loop});
    // The decoders already running take jobs until the queue is empty, so one of them will reach
    // this job.
    if (_decoders->running == MAX_DECODERS) return;
    ++_decoders->running;
    WorkerPool::shared().submit(_tasks, [this, alive = std::weak_ptr<int>(_alive), cancelled = _cancelled] {
        decodeWaiting(alive, *cancelled);
    });
}

void SoundLibrary::decodeWaiting(const std::weak_ptr<int>& alive, const std::atomic<bool>& cancelled) {
    // The library waits for its tasks before it goes, so `this` outlives this loop; its state on
    // the loop's thread is touched only by what is posted, once the token shows it is still there.
    while (true) {
        Job job;
        {
            std::lock_guard lock(_decoders->mutex);
            // The empty check and the lowered count share one lock. A job queued just after it
            // sees the lower count and submits a new task, so none is left without a decoder.
            if (_decoders->waiting.empty()) {
                --_decoders->running;
                return;
            }
            job = std::move(_decoders->waiting.front());
            _decoders->waiting.pop_front();
        }
        DecodeResult result;
        try {
            result = decode(job.file, cancelled);
        } catch (const std::exception& e) {
            // Drops whatever was filled in before the failure, so deliver sees neither a buffer
            // nor a stream length and takes it as an error.
            result = DecodeResult{};
            result.error = job.path + ": " + e.what();
        }
        // Posted before the background task ends, so the loop has at least one of the two
        // outstanding until the result is handed over.
        job.loop->post([this, alive, name = job.name, generation = job.generation, result] {
            // Checked on the loop's thread before `this` is used: a result posted before shutdown
            // may run after the library is gone.
            if (alive.expired()) return;
            deliver(name, generation, result);
        });
        job.loop->endBackgroundTask();
    }
}

// Takes a result only if its generation is still current. If a name was registered as 5 and again
// as 6, result 5 is dropped and the channels go on waiting for 6. A failure removes the waiting
// channels and is kept as the sound's error, which play checks.
void SoundLibrary::deliver(const std::string& name, uint64_t generation, const DecodeResult& result) {
    auto found = _sounds.find(name);
    // A sound registered anew meanwhile waits for its own decoding.
    if (found != _sounds.end() && found->second.generation == generation) {
        Sound& sound = found->second;
        if (result.buffer || result.streamFrames > 0) {
            sound.buffer = result.buffer;
            sound.streamFrames = result.streamFrames;
            startWaitingChannels(name, sound);
        } else {
            sound.error = result.error;
            std::erase_if(_channels, [&](const Channel& c) { return c.waiting && c.name == name; });
            report(sound.error);
        }
    }
}

// A decoded buffer goes to the mixer as it is, but a streamed sound gets a SoundStream of its own
// for each channel. The channel keeps the stream so that refresh can ask it for errors. False
// tells the caller to drop the channel, either because the file could not be opened or because the
// mixer refused it.
bool SoundLibrary::startOnMixer(Channel& channel, const Sound& sound, double startMs) {
    const size_t startFrame = SoundBuffer::msToFrames(startMs);
    if (sound.buffer) return _mixer.start(channel.id, sound.buffer, channel.volume, startFrame, channel.loops);
    try {
        channel.stream = std::make_shared<SoundStream>(resolve(sound.path), _tasks, sound.streamFrames);
    } catch (const std::exception& e) {
        report(sound.path + ": " + e.what());
        return false;
    }
    return _mixer.start(channel.id, channel.stream, channel.volume, startFrame, channel.loops);
}

void SoundLibrary::startWaitingChannels(const std::string& name, const Sound& sound) {
    // Settles the time already passed before new channels join; otherwise the mixer would advance
    // them by frames from before their start.
    if (_device) _device->catchUp();
    const double now = EventLoop::current().now();
    std::erase_if(_channels, [&](Channel& c) {
        if (!c.waiting || c.name != name) return false;
        // The sound joins where it would be had it been ready at once: asked for at 1000 ms with a
        // start of 500 and ready at 1200, it begins at 700 ms, frame 30870.
        double startMs = c.startMs + std::max(0.0, now - c.playedAtMs);
        if (!startOnMixer(c, sound, startMs)) return true;
        c.waiting = false;
        return false;
    });
}

// The order matters. The device closes first, so it stops driving the mixer. Waiting jobs are
// cleared and their background tasks ended, as no worker will do it for them. Then the flag stops
// running decodes, and the wait lets workers that use `this` finish. Last, the token is dropped,
// which voids results posted but not yet run.
void SoundLibrary::shutdown() {
    if (_device) {
        _device->close();
        _device.reset();
    }
    if (_shutDown) return;
    _shutDown = true;
    {
        std::lock_guard lock(_decoders->mutex);
        for (const Job& job : _decoders->waiting) job.loop->endBackgroundTask();
        _decoders->waiting.clear();
    }
    _cancelled->store(true);
    _tasks->cancel();
    _tasks->wait();
    _alive.reset();
}

bool SoundLibrary::has(const std::string& name) const { return _sounds.contains(name); }

bool SoundLibrary::isReady(const std::string& name) const {
    auto found = _sounds.find(name);
    return found != _sounds.end() && (found->second.buffer || found->second.streamFrames > 0);
}

bool SoundLibrary::isStreamed(const std::string& name) const {
    auto found = _sounds.find(name);
    return found != _sounds.end() && found->second.streamFrames > 0;
}

std::string SoundLibrary::errorOf(const std::string& name) const {
    auto found = _sounds.find(name);
    return found == _sounds.end() ? std::string() : found->second.error;
}

// Gives 0 for an unknown name and also while a sound is still decoding or has failed, as
// streamFrames is 0 then.
double SoundLibrary::durationMs(const std::string& name) const {
    auto found = _sounds.find(name);
    if (found == _sounds.end()) return 0.0;
    if (found->second.buffer) return found->second.buffer->durationMs();
    return SoundBuffer::framesToMs(found->second.streamFrames);
}

// ---- playing ------------------------------------------------------------------------------------

SoundLibrary::ChannelId SoundLibrary::play(const std::string& name, double volume, double startMs, int loops) {
    if (!std::isfinite(volume))
        throw std::invalid_argument("SoundLibrary::play: volume of '" + name + "' is not a finite number");
    if (!std::isfinite(startMs))
        throw std::invalid_argument("SoundLibrary::play: start of '" + name + "' is not a finite number");
    auto found = _sounds.find(name);
    // A sound still decoding passes this test and gets a channel that waits; only unknown and
    // failed ones are turned away.
    if (found == _sounds.end() || !found->second.error.empty()) return NO_CHANNEL;
    volume = std::clamp(volume, 0.0, 1.0);
    startMs = std::max(startMs, 0.0);
    loops = std::max(loops, 1) - 1;  // the mixer counts the passes after the first

    ChannelId id = _nextChannel++;
    const Sound& sound = found->second;
    // Made as waiting, with the time of the call, from which startWaitingChannels and positionMs
    // work out how far it should have come.
    Channel channel{id, name, true, EventLoop::current().now(), startMs, volume, loops, nullptr, false};
    if (sound.buffer || sound.streamFrames > 0) {
        // Frames the device owes from before this call must not count for the new channel.
        if (_device) _device->catchUp();
        if (!startOnMixer(channel, sound, startMs)) return NO_CHANNEL;
        channel.waiting = false;
    }
    _channels.push_back(std::move(channel));
    return id;
}

// Takes waiting channels too, so a sound stopped while decoding does not start when its result
// arrives.
void SoundLibrary::stop(const std::string& name) {
    std::erase_if(_channels, [&](const Channel& c) {
        if (c.name != name) return false;
        _mixer.stop(c.id);
        return true;
    });
}

void SoundLibrary::setVolume(const std::string& name, double volume) {
    if (!std::isfinite(volume))
        throw std::invalid_argument("SoundLibrary::setVolume: volume of '" + name + "' is not a finite number");
    volume = std::clamp(volume, 0.0, 1.0);
    for (Channel& c : _channels) {
        if (c.name != name) continue;
        // Kept in the channel as well, because a waiting one is not on the mixer yet and starts
        // with this value.
        c.volume = volume;
        _mixer.setVolume(c.id, volume);
    }
}

void SoundLibrary::stopChannel(ChannelId id) {
    std::erase_if(_channels, [id](const Channel& c) { return c.id == id; });
    _mixer.stop(id);
}

void SoundLibrary::stopAll() {
    _channels.clear();
    _mixer.stopAll();
}

// Catching up comes first, so that sounds which ended by now are seen as ended. A stream's error
// is read before its channel can be erased, since the stream may go with it, and the flag keeps
// one error from being reported at every call. Waiting channels stay, though the mixer does not
// play them.
void SoundLibrary::refresh() {
    if (_device) _device->catchUp();
    std::erase_if(_channels, [this](Channel& c) {
        if (c.stream && !c.reported) {
            const std::string error = c.stream->error();
            if (!error.empty()) {
                report(error);
                c.reported = true;
            }
        }
        return !c.waiting && !_mixer.isPlaying(c.id);
    });
}

double SoundLibrary::positionMs(const std::string& name) {
    refresh();
    // New channels are added at the back, so going backwards answers for the latest one playing
    // the name.
    for (auto c = _channels.rbegin(); c != _channels.rend(); ++c) {
        if (c->name != name) continue;
        // A waiting channel counts on from its start as if it were heard, matching the place where
        // it will join.
        if (c->waiting) return c->startMs + std::max(0.0, EventLoop::current().now() - c->playedAtMs);
        if (auto frames = _mixer.positionFrames(c->id)) return SoundBuffer::framesToMs(*frames);
    }
    return 0;
}

bool SoundLibrary::isPlaying(const std::string& name) {
    refresh();
    // A channel still waiting for its decoding counts as playing.
    return std::any_of(_channels.begin(), _channels.end(), [&](const Channel& c) { return c.name == name; });
}

std::vector<std::string> SoundLibrary::playingNames() {
    refresh();
    std::vector<std::string> names;
    // A name with several channels is listed once, at the place of its oldest channel.
    for (const Channel& c : _channels)
        if (std::find(names.begin(), names.end(), c.name) == names.end()) names.push_back(c.name);
    return names;
}

void SoundLibrary::report(const std::string& line) const {
    if (_reporter) _reporter(line);
}

}  // namespace platform
