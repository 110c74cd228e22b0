// The program context of one run on a host's stage and loop: it owns the process-wide pieces
// that the host and the engine set up around Main, each one a member below that sets its piece up
// as it is made and takes it down as it goes. The members are made in their order of declaration
// and go in the reverse one, so the order is fixed in one place and nothing is taken down by hand.
//
// In order: the directories (the store's, the application's), the program-wide registries (reset
// on the way out, so that the same process may start the program again: the store closes, writing
// what is pending), the tween engine and the stage's frame on the loop (tween values are in place
// before the frame and render pass), the sound output (the audio device and the reporter of the
// sound library), the asset loader's reporter and budget (an error of the diagnostics channel per
// file that cannot be read or decoded), and then Main on the stage, which starts loading at once.
// Main goes first: sounds stop, files not yet begun are dropped and background work (decoding,
// loading) is let finish before the program's display tree goes.
#pragma once

#include "platform/time/EventLoop.h"

#include <cstdint>
#include <memory>
#include <string>

namespace huaben {
class Main;
}
namespace platform {
class AudioDevice;
class Stage;
}  // namespace platform

namespace host {

class ProgramSession {
public:
    struct Options {
        std::string applicationDirectory;  // the directory that holds assets/
        std::string dataDirectory;         // the --data option: the store itself goes there; empty: none
        std::string gameId;                // the story's id when it has a valid one, else ""
        // Decoded pictures kept, beyond which only those shown or about to be stay; 0: the loader's default.
        uint64_t pictureBudget = 0;
    };

    // The loop must be the current one, and it and the stage must outlive the session. Throws
    // HostError when the data directory cannot be made or written.
    ProgramSession(platform::EventLoop& loop, std::shared_ptr<platform::Stage> stage,
                   std::shared_ptr<platform::AudioDevice> device, Options options);
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    const std::shared_ptr<huaben::Main>& main() const { return _program.main; }
    platform::Stage& stage() const { return *_stage; }

    // Where a game keeps its saved game and everything else it writes: `dataOption` when given
    // (the store itself goes there), else $XDG_DATA_HOME/huaben/<gameId>, else, for a story
    // without an id, $XDG_DATA_HOME/huaben itself. Makes nothing.
    static std::string gameDataDirectory(const std::string& dataOption, const std::string& gameId);

    // Throws HostError unless `directory` exists (it is made when missing). One that cannot be
    // written is used as the user's data directory is: the store opens it read-only, restores
    // what it holds, and a save reports that it cannot be made.
    static void requireDirectory(const std::string& directory);

private:
    class Directories {
    public:
        explicit Directories(const Options& options);
        ~Directories();
        Directories(const Directories&) = delete;
        Directories& operator=(const Directories&) = delete;
    };
    class Registries {
    public:
        Registries() = default;
        ~Registries();
        Registries(const Registries&) = delete;
        Registries& operator=(const Registries&) = delete;
    };
    class StageFrames {
    public:
        StageFrames(platform::EventLoop& loop, platform::Stage& stage);
        ~StageFrames();
        StageFrames(const StageFrames&) = delete;
        StageFrames& operator=(const StageFrames&) = delete;

    private:
        platform::EventLoop& _loop;
        platform::EventLoop::FrameHandlerId _handler;
    };
    class SoundOutput {
    public:
        explicit SoundOutput(std::shared_ptr<platform::AudioDevice> device);
        ~SoundOutput();
        SoundOutput(const SoundOutput&) = delete;
        SoundOutput& operator=(const SoundOutput&) = delete;
    };
    class LoaderSettings {
    public:
        explicit LoaderSettings(uint64_t pictureBudget);
    };
    class Program {
    public:
        Program(platform::EventLoop& loop, platform::Stage& stage);
        ~Program();
        Program(const Program&) = delete;
        Program& operator=(const Program&) = delete;

        std::shared_ptr<huaben::Main> main;

    private:
        // Quiets the work that could still call into the program, then lets it go.
        void end() noexcept;

        platform::EventLoop& _loop;
        platform::Stage& _stage;
    };

    std::shared_ptr<platform::Stage> _stage;
    Directories _directories;
    Registries _registries;
    StageFrames _frames;
    SoundOutput _sound;
    LoaderSettings _loader;
    Program _program;
};

}  // namespace host
