// The window program beside `huaben`: `huaben-window` in the same directory, which holds the
// window host and its libraries. `huaben` replaces itself by it (same process, arguments and
// environment) when the command line asks for a window.
#pragma once

#include "host/session/CommandLine.h"

#include <ostream>
#include <string>

namespace host {

class WindowProgram {
public:
    WindowProgram() = delete;

    static constexpr const char* NAME = "huaben-window";

    // The window program's path: beside the running executable.
    static std::string path();

    // Replaces the running program by the window program; returns only when that cannot be done,
    // with exit status 2 after saying why on `err`.
    static int start(const CommandLine& line, char** argv, std::ostream& out, std::ostream& err);
};

}  // namespace host
