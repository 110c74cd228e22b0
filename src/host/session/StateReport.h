// What the step "state" prints: one JSON object about the running program.
//
//     t             the loop's clock in ms
//     screen        class name of the boot view's top screen ("" when it holds none)
//     count, xmlName  the story runner's position and document
//     loads         how many "load" events (a restored game) have reached the boot view
//     sounds        names of the sounds playing, in the order they started
//     picturesWaited  keys of the pictures decoded at once when asked for since the previous
//                   state (none was decoded ahead, cached or on screen): the frame waited for each
//     trace         the diagnostic lines since the previous state
// and, while a play screen is the top screen:
//     dialog, dialogVisible   the text shown in the dialogue box so far, and whether it shows
//     name, nameVisible       the speaker's name plate
//     options       captions of the choice buttons while the choice panel shows (else [])
//     pauseMenu     whether the pause menu shows
//     fade          the fade overlay's opacity
//     statusData, userValues, lastSelect   the play screen's scene record, user values, last choice
#pragma once

#include "platform/core/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace huaben {
class Main;
}

namespace host {

class TraceLog;

class StateReport {
public:
    // Starts counting the "load" events that reach `main`'s boot view, and noting the pictures
    // the program's loader decodes at once.
    StateReport(const huaben::Main& main, TraceLog& trace);

    // The state at `timeMs` on the loop's clock; takes the trace lines gathered so far.
    platform::MapPtr capture(double timeMs);
    // The same as one line of JSON.
    std::string line(double timeMs) { return platform::Value(capture(timeMs)).toJson(); }

private:
    const huaben::Main& _main;
    TraceLog& _trace;
    // Shared with the listener, which it also keeps alive only while this report lives.
    std::shared_ptr<int> _loads = std::make_shared<int>(0);
    std::shared_ptr<std::vector<std::string>> _waited = std::make_shared<std::vector<std::string>>();
};

}  // namespace host
