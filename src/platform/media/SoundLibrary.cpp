#include "platform/media/SoundLibrary.h"

#include "platform/fs/FileSystem.h"
#include "platform/media/Mp3Decoder.h"
#include "platform/time/EventLoop.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace platform {

SoundLibrary& SoundLibrary::instance() {
    static SoundLibrary library;
    return library;
}

SoundLibrary::SoundLibrary() = default;

SoundLibrary::~SoundLibrary() {
    shutdown();
}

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
    if (found != _sounds.end() && found->second.path == path && found->second.error.empty()) return;

    uint64_t generation = _nextGeneration++;
    _sounds[name] = Sound{path, nullptr, "", generation};
    std::erase_if(_queue, [&](const Job& job) { return job.name == name; });
    _queue.push_back({name, path, generation});
    launchDecoders();
}

void SoundLibrary::decodeAgain(const std::string& name) {
    if (_shutDown) throw std::logic_error("SoundLibrary::decodeAgain: the library has been shut down");
    const auto found = _sounds.find(name);
    if (found == _sounds.end()) return;
    const std::string path = found->second.path;
    const uint64_t generation = _nextGeneration++;
    found->second = Sound{path, nullptr, "", generation};
    std::erase_if(_queue, [&](const Job& job) { return job.name == name; });
    _queue.push_back({name, path, generation});
    launchDecoders();
}

void SoundLibrary::launchDecoders() {
    while (!_shutDown && !_queue.empty() && _decoders.size() < static_cast<size_t>(MAX_DECODERS)) {
        const Job& job = _queue.front();
        EventLoop* loop = &EventLoop::current();
        uint64_t jobId = _nextJob;
        std::string file = resolve(job.path);
        loop->beginBackgroundTask();
        std::thread worker;
        try {
            worker = std::thread([this, loop, jobId, job, file = std::move(file), cancelled = _cancelled,
                                  alive = std::weak_ptr<int>(_alive)] {
                DecodeResult result;
                try {
                    std::vector<uint8_t> bytes = FileSystem::readFile(file);
                    result.buffer = Mp3Decoder::decode(bytes, cancelled.get());
                } catch (const std::exception& e) {
                    result.error = job.path + ": " + e.what();
                } catch (...) {
                    result.error = job.path + ": unknown error while decoding";
                }
                // `this` is used only on the loop, once the token shows the library is still there.
                loop->post([this, alive, jobId, name = job.name, generation = job.generation, result] {
                    if (alive.expired()) return;
                    deliver(jobId, name, generation, result);
                });
                loop->endBackgroundTask();
            });
        } catch (...) {
            // No thread to be had: the job stays first in the queue for the next attempt.
            loop->endBackgroundTask();
            throw;
        }
        _queue.pop_front();
        ++_nextJob;
        _decoders.emplace(jobId, std::move(worker));
    }
}

void SoundLibrary::deliver(uint64_t jobId, const std::string& name, uint64_t generation,
                           const DecodeResult& result) {
    auto decoder = _decoders.find(jobId);
    if (decoder != _decoders.end()) {
        // The worker has posted this result; all that is left of it is ending its task.
        decoder->second.join();
        _decoders.erase(decoder);
    }
    auto found = _sounds.find(name);
    // A sound registered anew meanwhile waits for its own decoding.
    if (found != _sounds.end() && found->second.generation == generation) {
        Sound& sound = found->second;
        if (result.buffer) {
            sound.buffer = result.buffer;
            startWaitingChannels(name, sound);
        } else {
            sound.error = result.error;
            std::erase_if(_channels, [&](const Channel& c) { return c.waiting && c.name == name; });
            report(sound.error);
        }
    }
    launchDecoders();
}

void SoundLibrary::startWaitingChannels(const std::string& name, const Sound& sound) {
    if (_device) _device->catchUp();
    const double now = EventLoop::current().now();
    std::erase_if(_channels, [&](Channel& c) {
        if (!c.waiting || c.name != name) return false;
        double startMs = c.startMs + std::max(0.0, now - c.playedAtMs);
        if (!_mixer.start(c.id, sound.buffer, c.volume, SoundBuffer::msToFrames(startMs), c.loops)) return true;
        c.waiting = false;
        return false;
    });
}

void SoundLibrary::shutdown() {
    if (_device) {
        _device->close();
        _device.reset();
    }
    if (_shutDown) return;
    _shutDown = true;
    _queue.clear();
    _cancelled->store(true);
    for (auto& [id, thread] : _decoders) thread.join();
    _decoders.clear();
    _alive.reset();
}

bool SoundLibrary::has(const std::string& name) const {
    return _sounds.contains(name);
}

bool SoundLibrary::isReady(const std::string& name) const {
    auto found = _sounds.find(name);
    return found != _sounds.end() && found->second.buffer;
}

std::string SoundLibrary::errorOf(const std::string& name) const {
    auto found = _sounds.find(name);
    return found == _sounds.end() ? std::string() : found->second.error;
}

double SoundLibrary::durationMs(const std::string& name) const {
    auto found = _sounds.find(name);
    return found != _sounds.end() && found->second.buffer ? found->second.buffer->durationMs() : 0.0;
}

// ---- playing ------------------------------------------------------------------------------------

SoundLibrary::ChannelId SoundLibrary::play(const std::string& name, double volume, double startMs, int loops) {
    if (!std::isfinite(volume))
        throw std::invalid_argument("SoundLibrary::play: volume of '" + name + "' is not a finite number");
    if (!std::isfinite(startMs))
        throw std::invalid_argument("SoundLibrary::play: start of '" + name + "' is not a finite number");
    auto found = _sounds.find(name);
    if (found == _sounds.end() || !found->second.error.empty()) return NO_CHANNEL;
    volume = std::clamp(volume, 0.0, 1.0);
    startMs = std::max(startMs, 0.0);
    loops = std::max(loops, 1) - 1;  // the mixer counts the passes after the first

    ChannelId id = _nextChannel++;
    const Sound& sound = found->second;
    if (sound.buffer) {
        // Frames the device owes from before this call must not count for the new channel.
        if (_device) _device->catchUp();
        if (!_mixer.start(id, sound.buffer, volume, SoundBuffer::msToFrames(startMs), loops)) return NO_CHANNEL;
        _channels.push_back({id, name, false, 0, startMs, volume, loops});
    } else {
        _channels.push_back({id, name, true, EventLoop::current().now(), startMs, volume, loops});
    }
    return id;
}

void SoundLibrary::stop(const std::string& name) {
    std::erase_if(_channels, [&](const Channel& c) {
        if (c.name != name) return false;
        _mixer.stop(c.id);
        return true;
    });
}

void SoundLibrary::stopChannel(ChannelId id) {
    std::erase_if(_channels, [id](const Channel& c) { return c.id == id; });
    _mixer.stop(id);
}

void SoundLibrary::stopAll() {
    _channels.clear();
    _mixer.stopAll();
}

void SoundLibrary::refresh() {
    if (_device) _device->catchUp();
    std::erase_if(_channels, [this](const Channel& c) { return !c.waiting && !_mixer.isPlaying(c.id); });
}

double SoundLibrary::positionMs(const std::string& name) {
    refresh();
    for (auto c = _channels.rbegin(); c != _channels.rend(); ++c) {
        if (c->name != name) continue;
        if (c->waiting) return c->startMs + std::max(0.0, EventLoop::current().now() - c->playedAtMs);
        if (auto frames = _mixer.positionFrames(c->id)) return SoundBuffer::framesToMs(*frames);
    }
    return 0;
}

bool SoundLibrary::isPlaying(const std::string& name) {
    refresh();
    return std::any_of(_channels.begin(), _channels.end(), [&](const Channel& c) { return c.name == name; });
}

std::vector<std::string> SoundLibrary::playingNames() {
    refresh();
    std::vector<std::string> names;
    for (const Channel& c : _channels)
        if (std::find(names.begin(), names.end(), c.name) == names.end()) names.push_back(c.name);
    return names;
}

void SoundLibrary::report(const std::string& line) const {
    if (_reporter) _reporter(line);
}

}  // namespace platform
