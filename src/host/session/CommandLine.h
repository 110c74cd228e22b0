// The program's command line:
//
//     huaben [--window WxH] [--fullscreen] [--assets DIR] [--data DIR] [--from KEY|N]
//            [--picture-budget MIB] [--record FILE] [--watch] [--dev]
//            [--full-redraw]
//     huaben --headless --steps FILE [--assets DIR] [--data DIR] [--size WxH] [--from KEY|N]
//            [--picture-budget MIB] [--full-redraw]
//     huaben --check [--assets DIR]
//     huaben --new DIR
//     huaben --package [--assets DIR] [--out DIR] [--deb]
//     huaben --version [--assets DIR]
//     huaben --lsp
//
// The first form opens the window, the second runs a step script without one, the third checks
// the story without playing it, the fourth writes a new story, the fifth packages the story for
// players, the sixth prints the program's version (and the story's) and the last serves an
// editor as a language server on standard input and output.
#pragma once

#include "platform/assets/PictureCache.h"

#include <cstdint>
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
    static constexpr uint64_t DEFAULT_PICTURE_BUDGET = platform::PictureCache::DEFAULT_BUDGET;

    bool help = false;
    bool headless = false;
    std::string steps;   // the step file (headless)
    std::string assets;  // the assets/ directory itself; empty: the one next to the program
    std::string data;    // where the persistent store lives; empty: the user's data directory
    // The stage's size (headless) or the window's.
    int width = DEFAULT_WIDTH;
    int height = DEFAULT_HEIGHT;
    bool fullscreen = false;
    // A new game starts at the motion with this key, or at this position when it is a whole
    // number; empty: the story's start.
    std::string from;
    bool check = false;
    bool lsp = false;      // a language server for editors, on standard input and output
    std::string newStory;  // the directory to write a new story into (--new)
    bool package = false;  // build what a player downloads
    std::string out;       // where the package goes; empty: the working directory
    bool deb = false;      // a Debian package too
    bool version = false;
    // The most decoded pictures kept in memory, in bytes; the default is the loader's own.
    uint64_t pictureBudget = DEFAULT_PICTURE_BUDGET;
    std::string record;  // the window writes the player's input here as a step file
    bool watch = false;  // the window reloads the story when its files change
    bool dev = false;    // the author's error panel, also in an installed game
    // Every picture drawn whole instead of only where it changed, for comparison.
    bool fullRedraw = false;

    // `args` without the program's name. Throws UsageError.
    static CommandLine parse(const std::vector<std::string>& args);
    // The machine's memory in MiB, the largest picture budget accepted.
    static uint64_t machineMemoryMib();
    // The usage text, for --help and after a UsageError.
    static std::string usage();
};

}  // namespace host
