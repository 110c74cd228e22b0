// The program without a window: `huaben --headless --steps FILE`. It plays the story on a virtual
// clock with a silent audio device and carries out a step script (StepScript), printing one JSON
// line per "state" step on `out` and every message on `err`.
//
// Runs are deterministic: the loop waits for background work already posted (loading, decoding)
// before its clock moves, so a "wait" after start-up finds the files loaded on any machine.
// Diagnostic lines and errors that escape a handler go to the trace of the next "state" and to
// `err`, never to `out`.
#pragma once

#include "host/session/CommandLine.h"

#include <memory>
#include <ostream>

namespace host {

class HeadlessHost {
public:
    HeadlessHost() = delete;

    // The exit status: 0 when every step ran, 1 when the script, the story's files or the data
    // directory are unusable or a step failed (the message names the file, and the line of a step).
    static int run(const CommandLine& line, std::ostream& out, std::ostream& err);
};

}  // namespace host
