// One run of the program on a host's stage and loop: what every host sets up around Main before
// it starts, and takes down in order when the run ends.
//
// Set-up: the application directory and the store's directory, the tween engine and then the
// stage's frame on the loop (so tween values are in place before the frame and render pass), the
// audio device, the reporters of the sound library and the bulk loader (an error of the
// diagnostics channel per file that cannot be read or decoded), and then Main on the stage, which
// starts loading at once.
//
// Take-down: sounds stop, background work (decoding, loading) is let finish, the device closes,
// the program's display tree goes, the store closes (writing what is pending) and every program-
// wide registry is reset, so the same process may start the program again.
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
        // Decoded pictures kept at most, and the largest picture accepted; 0: the loader's default.
        uint64_t pictureBudget = 0;
    };

    // The loop must be the current one, and it and the stage must outlive the session. Throws
    // HostError when the data directory cannot be made or written.
    ProgramSession(platform::EventLoop& loop, std::shared_ptr<platform::Stage> stage,
                   std::shared_ptr<platform::AudioDevice> device, Options options);
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    const std::shared_ptr<huaben::Main>& main() const { return _main; }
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
    void takeDown();

    platform::EventLoop& _loop;
    std::shared_ptr<platform::Stage> _stage;
    platform::EventLoop::FrameHandlerId _frameHandler = 0;
    std::shared_ptr<huaben::Main> _main;
};

}  // namespace host
