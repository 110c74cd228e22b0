// The program's command line:
//
//     huaben [--window WxH] [--fullscreen] [--assets DIR] [--data DIR] [--full-redraw]
//     huaben --headless --steps FILE [--assets DIR] [--data DIR] [--size WxH] [--full-redraw]
//
// The first form opens the window, the second runs a step script without one.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace host {

// A command line that cannot be run; the message says which argument and why.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CommandLine {
    static constexpr int DEFAULT_WIDTH = 1280;
    static constexpr int DEFAULT_HEIGHT = 720;

    bool help = false;
    bool headless = false;
    std::string steps;   // the step file (headless)
    std::string assets;  // the assets/ directory itself; empty: the one next to the program
    std::string data;    // where the persistent store lives; empty: the user's data directory
    // The stage's size (headless) or the window's.
    int width = DEFAULT_WIDTH;
    int height = DEFAULT_HEIGHT;
    bool fullscreen = false;
    // Every picture drawn whole instead of only where it changed, for comparison.
    bool fullRedraw = false;

    // `args` without the program's name. Throws UsageError.
    static CommandLine parse(const std::vector<std::string>& args);
    // The usage text, for --help and after a UsageError.
    static std::string usage();
};

}  // namespace host
