// The window's test hook: with HUABEN_DESKTOP_SCRIPT=FILE in the environment, the desktop host
// plays the step script FILE (the format of StepScript) against its real window. Pointer, key
// and text steps become synthetic SDL events in the window's queue, so they travel the same road
// as a player's input; "wait" waits in real time on the event loop; "shot" writes what the window
// shows (read back from the renderer); "state" prints the JSON line of the headless host; "quit"
// closes the window. Each step runs after the events of the one before it were handled.
//
// A step that fails (no button with that caption, a picture that cannot be written) prints its
// message and closes the window with a failing status. When the script ends without "quit" the
// window stays open for the player.
#pragma once

#include "host/session/StepScript.h"
#include "platform/time/EventLoop.h"

#include <SDL.h>

#include <functional>
#include <ostream>
#include <string>

namespace platform {
class Stage;
}

namespace host {

class DesktopScript {
public:
    static constexpr const char* ENVIRONMENT_VARIABLE = "HUABEN_DESKTOP_SCRIPT";

    // What the script asks of the window.
    struct Window {
        Uint32 windowId;
        // The SDL event type that makes the script take its next step (registered by the host).
        Uint32 continueEvent;
        std::function<void(int width, int height)> resize;
        // Throws what writing the picture throws.
        std::function<void(const std::string& path)> shot;
        std::function<std::string()> state;
        std::function<void(int status)> quit;
    };

    // State lines go to `out`, failures to `err`.
    DesktopScript(StepScript script, platform::EventLoop& loop, platform::Stage& stage, Window window,
                  std::ostream& out, std::ostream& err);
    ~DesktopScript();
    DesktopScript(const DesktopScript&) = delete;
    DesktopScript& operator=(const DesktopScript&) = delete;

    // Queues the first step.
    void start() { pushContinue(); }
    // The host received `continueEvent`: runs the steps up to the next one that must wait.
    void onContinue();

private:
    // Performs one step; true when the next may follow at once, false when it waits for an event.
    bool perform(const Step& step);
    void pushContinue();
    void pushMouse(Uint32 type, double x, double y, Uint8 button = SDL_BUTTON_LEFT);
    void pushKey(Uint32 type, SDL_Keycode key, bool repeat = false);
    void pushWheel(double deltaY);
    void pushText(const std::string& text);
    void fail(const std::string& message);

    StepScript _script;
    platform::EventLoop& _loop;
    platform::Stage& _stage;
    Window _window;
    std::ostream& _out;
    std::ostream& _err;
    size_t _next = 0;
    bool _finished = false;
    platform::EventLoop::TimerId _waitTimer = 0;
};

}  // namespace host
