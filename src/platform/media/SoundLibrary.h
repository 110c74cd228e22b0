// The program's sounds, kept by name: external MP3, Ogg Vorbis and Opus files, played on channels
// of the mixer, which an audio device pulls. A sound up to STREAM_LONGER_THAN_MS long is decoded
// whole, into a buffer of exactly its size; a longer one (music) is only measured, and each
// channel that plays it decodes it as it plays through a SoundStream, so a track's memory does not
// grow with its length.
//
// A registered file is read and measured or decoded off the loop's thread, on the program's worker
// pool, by at most MAX_DECODERS tasks at a time, each of which takes the next waiting file itself
// when it is done with one, so the files go on being read while the loop's thread is busy. Each
// file is a background task of the event loop from its registration until its result is posted
// to the loop, so a headless run can let decoding finish before its clock moves. A sound may be played before its decoding is done: the channel then waits, and its
// position runs on with the loop's clock from the play call, so it starts where it would have been
// had the sound been ready at once.
//
// A channel plays its first pass from the start position and each further pass (the loop count)
// from the beginning of the sound. Names that are not registered, and sounds that failed to
// decode, play nothing and report nothing here; a failed decoding is reported once, when it
// happens, as one line naming the file and the problem, and so is damage that ends a stream
// early (seen when positions or playing sounds are next asked for).
//
// Everything but the mixer's pull and the queue of files waiting for a decoder belongs to the
// loop's thread. A file's result goes to the event loop that was current when it was registered,
// so call shutdown() (or destroy the library) before that loop is destroyed.
#pragma once

#include "platform/media/AudioDevice.h"
#include "platform/media/SoundBuffer.h"
#include "platform/media/SoundMixer.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class EventLoop;
class TaskGroup;

class SoundLibrary {
public:
    using Reporter = std::function<void(const std::string& line)>;
    using ChannelId = SoundMixer::ChannelId;

    // What play() gives when nothing will play.
    static constexpr ChannelId NO_CHANNEL = -1;
    static constexpr int MAX_DECODERS = 2;
    // Sounds longer than this are decoded as they play.
    static constexpr double STREAM_LONGER_THAN_MS = 10 * 1000.0;

    // The program's library.
    static SoundLibrary& instance();

    SoundLibrary();
    ~SoundLibrary();
    SoundLibrary(const SoundLibrary&) = delete;
    SoundLibrary& operator=(const SoundLibrary&) = delete;

    // Relative paths are read from this directory; empty (the default) means
    // FileSystem::applicationDirectory() at the time of registration.
    void setRoot(std::string directory) { _root = std::move(directory); }
    const std::string& root() const { return _root; }
    // Receives one line per sound that could not be read or decoded.
    void setReporter(Reporter reporter) { _reporter = std::move(reporter); }

    // Closes the current device, if any, and opens `device` on the mixer (none: sound goes nowhere
    // and playback stands still, unless someone calls the mixer).
    void setAudioDevice(std::shared_ptr<AudioDevice> device);
    SoundMixer& mixer() { return _mixer; }

    // Registers the sound file `path` under `name` and starts decoding it. Registering a name again
    // with another path replaces its sound (channels already playing keep the old one); with the
    // same path it does nothing, unless the earlier attempt failed, which is then retried.
    // Throws std::invalid_argument for an empty name or path, std::logic_error after shutdown()
    // or when no event loop is installed.
    void registerExternal(const std::string& name, const std::string& path);
    // Decodes the file of the registered `name` again, for a file that changed on disk; channels
    // already playing keep the old sound, new ones wait for the new. An unknown name does nothing.
    void decodeAgain(const std::string& name);
    // Whether `name` is registered, whatever the state of its decoding.
    bool has(const std::string& name) const;
    // Whether its sound is decoded (or measured, for a streamed one) and can play at once.
    bool isReady(const std::string& name) const;
    // The line reported for a sound that failed ("path: problem"); "" otherwise.
    std::string errorOf(const std::string& name) const;
    // The sound's length; 0 until it is ready.
    double durationMs(const std::string& name) const;
    // Whether the sound is decoded as it plays rather than kept whole; false until it is ready.
    bool isStreamed(const std::string& name) const;

    // Plays `name` at `volume` (clamped to [0, 1]) from `startMs` (negative counts as 0), in
    // `loops` passes: the first from `startMs`, the others from the beginning. A count of 0 or 1
    // (or less) plays one pass, so a sound effect asked for "once" never plays twice. Gives the channel's id, or
    // NO_CHANNEL when the name is unknown, its sound failed, or the start lies beyond the last
    // pass. Throws std::invalid_argument for a volume or start that is not a finite number.
    ChannelId play(const std::string& name, double volume = 1, double startMs = 0, int loops = 0);
    // Stops every channel playing `name`; an unknown name does nothing.
    void stop(const std::string& name);
    // Every channel playing `name` (or waiting for its decoding) goes on where it is at `volume`
    // (clamped to [0, 1]); an unknown name does nothing. Throws std::invalid_argument for a
    // volume that is not a finite number.
    void setVolume(const std::string& name, double volume);
    // Stops the one channel play() gave; an ended or unknown id does nothing.
    void stopChannel(ChannelId id);
    void stopAll();

    // Position within the current pass of the most recently started channel of `name` that is
    // still playing (or waiting for its decoding); 0 when none is.
    double positionMs(const std::string& name);
    bool isPlaying(const std::string& name);
    // Names with a playing or waiting channel, each once, in the order their first such channel
    // was started.
    std::vector<std::string> playingNames();

    // Drops the decodings not yet begun, cancels and waits for the running ones, and closes the
    // audio device. Later registrations throw; sounds already decoded still play.
    void shutdown();

private:
    struct Sound {
        std::string path;
        SoundBufferPtr buffer;  // set once decoded
        size_t streamFrames;    // or the length of a streamed sound, once measured
        std::string error;      // set when the decoding failed
        uint64_t generation;    // which registration the decoding belongs to
    };
    struct Channel {
        ChannelId id;
        std::string name;
        bool waiting;  // its sound is still being decoded
        double playedAtMs;
        double startMs;
        double volume;
        int loops;
        std::shared_ptr<SoundStream> stream;  // of a streamed sound, once it plays
        bool reported;                        // the stream's damage has been reported
    };
    struct Job {
        std::string name;
        std::string path;
        std::string file;  // the path resolved at registration
        uint64_t generation;
        EventLoop* loop;  // where the result goes
    };
    // The files waiting for a decoder and the decoders at work, shared with the workers.
    struct Decoders {
        std::mutex mutex;
        std::deque<Job> waiting;
        int running = 0;
    };
    struct DecodeResult {
        SoundBufferPtr buffer;
        size_t streamFrames = 0;
        std::string error;
    };

    // Reads the file `file`: a short sound whole, a long one only measured. Runs on a worker.
    static DecodeResult decode(const std::string& file, const std::atomic<bool>& cancelled);
    // Starts channel `id` of `sound` on the mixer; false when nothing starts.
    bool startOnMixer(Channel& channel, const Sound& sound, double startMs);

    std::string resolve(const std::string& path) const;
    // Queues the file of a registration, replacing one of the same name still waiting, and starts
    // a decoder when fewer than MAX_DECODERS are at work.
    void enqueue(const std::string& name, const std::string& path, uint64_t generation);
    // Decodes waiting files one after the other until none is left. Runs on a worker.
    void decodeWaiting(const std::weak_ptr<int>& alive, const std::atomic<bool>& cancelled);
    void deliver(const std::string& name, uint64_t generation, const DecodeResult& result);
    void startWaitingChannels(const std::string& name, const Sound& sound);
    // Brings the device up to the present and forgets channels that have ended.
    void refresh();
    void report(const std::string& line) const;

    std::string _root;
    Reporter _reporter;
    SoundMixer _mixer;
    std::shared_ptr<AudioDevice> _device;

    std::unordered_map<std::string, Sound> _sounds;
    std::vector<Channel> _channels;  // in starting order
    ChannelId _nextChannel = 1;
    uint64_t _nextGeneration = 1;

    std::shared_ptr<Decoders> _decoders = std::make_shared<Decoders>();
    bool _shutDown = false;
    std::shared_ptr<TaskGroup> _tasks;
    std::shared_ptr<std::atomic<bool>> _cancelled = std::make_shared<std::atomic<bool>>(false);
    // Results posted to the loop are dropped once this is gone.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace platform
