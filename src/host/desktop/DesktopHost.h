// The program in a window (SDL2): `huaben [--window WxH] [--fullscreen]`.
//
// The window (1280 × 720 and resizable unless told otherwise) is titled with the story's name and
// its area is the stage and the screen the program lays itself out for. Pointer, key and text
// input reach the stage; a window resize is a stage resize; focus gained or lost activates or
// deactivates the stage; the stage's full-screen state switches the window. Sound plays through
// the sound card (a silent device when there is none). The loop runs on the system clock and
// sleeps until its next timer or wanted frame, an input, or work posted from another thread (with
// nothing animating, until an input or a timer); a frame is drawn only when something on the
// stage changed, and only the changed rectangles are drawn and shown, through the window's own
// surface, without a GL context. Closing the window quits.
//
// The test hook HUABEN_DESKTOP_SCRIPT (DesktopScript) plays a step script against the window.
#pragma once

#include "host/session/CommandLine.h"

#include <ostream>

namespace host {

class DesktopHost {
public:
    DesktopHost() = delete;

    // The exit status: 0 after the window was closed (or a script ended with "quit"), 1 when the
    // story's files, the window or a script step failed.
    static int run(const CommandLine& line, std::ostream& out, std::ostream& err);
};

}  // namespace host
