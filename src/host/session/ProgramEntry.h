// What both programs do with their command line: `huaben` and `huaben-window` parse it the same
// way and run the headless host and the author's tools themselves; only a window is run through
// the `window` function each passes in. `huaben` links no window library, so a headless run, a
// check or a new story never loads one; it hands a window run over to `huaben-window`.
#pragma once

#include "host/session/CommandLine.h"

#include <ostream>

namespace host {

class ProgramEntry {
public:
    ProgramEntry() = delete;

    // Runs a window for `line`; `argv` is the program's own argument vector, as main received it.
    using WindowRunner = int (*)(const CommandLine& line, char** argv, std::ostream& out, std::ostream& err);

    // The exit status of the whole program.
    static int run(int argc, char** argv, WindowRunner window);
};

}  // namespace host
