/*
 * Turns the argument list into a CommandLine or throws a UsageError. The arguments are first read
 * in order into the fields; rules that involve several options are checked once the list is done,
 * so the options may come in any order.
 */
#include "host/headless/CommandLine.h"

#include <charconv>

namespace host {

namespace {

constexpr int MAX_SIDE = 16384;

// "WxH" with whole sides from 1 to MAX_SIDE.
bool readSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    // The number must fill its whole part of the text: from_chars() skips no leading spaces, and
    // stop must reach the end. "1280x" fails on an empty side, "1280x720x2" at the second x, and a
    // number too large for an int through the error code.
    auto side = [](const char* begin, const char* end, int& out) {
        const auto [stop, error] = std::from_chars(begin, end, out);
        return error == std::errc() && stop == end && out >= 1 && out <= MAX_SIDE;
    };
    // Both sides are read into locals first, so a bad height does not leave the caller with a new
    // width.
    int w = 0, h = 0;
    const char* s = text.data();
    if (!side(s, s + x, w) || !side(s + x + 1, s + text.size(), h)) return false;
    width = w;
    height = h;
    return true;
}

}  // namespace

CommandLine CommandLine::parse(const std::vector<std::string>& args) {
    CommandLine line;
    // --size and --window write the same width and height, so these flags remember which was used
    // for the checks after the loop.
    bool sizeGiven = false;
    bool windowGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError("'" + arg + "' needs a value");
            // Moving i on makes the loop skip the value. It is taken as it stands, even when it
            // looks like an option: "--steps --help" names a step file called --help. arg still
            // refers to the option itself, so messages name the right one.
            return args[++i];
        };
        auto size = [&](bool& given) {
            const std::string& text = value();
            if (!readSize(text, line.width, line.height))
                throw UsageError("'" + arg + "' takes a size such as 1280x720, got '" + text + "'");
            given = true;
        };
        if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (arg == "--headless") {
            line.headless = true;
        } else if (arg == "--steps") {
            line.steps = value();
        } else if (arg == "--assets") {
            line.assets = value();
        } else if (arg == "--data") {
            line.data = value();
        } else if (arg == "--size") {
            size(sizeGiven);
        } else if (arg == "--window") {
            size(windowGiven);
        } else if (arg == "--fullscreen") {
            line.fullscreen = true;
        } else if (arg == "--full-redraw") {
            line.fullRedraw = true;
        } else {
            throw UsageError("unknown argument '" + arg + "'");
        }
    }
    // Help skips the checks on combinations, so "--help --headless" is accepted without steps. An
    // unknown argument or a lacking value has already thrown by now.
    if (line.help) return line;
    if (line.headless) {
        if (line.steps.empty()) throw UsageError("--headless needs --steps FILE");
        if (windowGiven || line.fullscreen) throw UsageError("--window and --fullscreen choose a window; --headless has none (use --size)");
    } else {
        if (!line.steps.empty()) throw UsageError("--steps runs only with --headless");
        if (sizeGiven) throw UsageError("--size is for --headless; a window takes --window WxH");
    }
    return line;
}

// The default size is written out in this text, while parse() starts from DEFAULT_WIDTH and
// DEFAULT_HEIGHT; a change to one needs the other.
std::string CommandLine::usage() {
    return "usage: huaben [--window WxH] [--fullscreen] [--assets DIR] [--data DIR] [--full-redraw]\n"
           "       huaben --headless --steps FILE [--assets DIR] [--data DIR] [--size WxH] [--full-redraw]\n"
           "\n"
           "  --window WxH   the window's size (default 1280x720)\n"
           "  --fullscreen   a window that fills the screen\n"
           "  --headless     no window: run the step script FILE on a virtual clock\n"
           "  --size WxH     the headless stage's size (default 1280x720)\n"
           "  --assets DIR   the story's assets/ directory (default: the one next to the program)\n"
           "  --data DIR     where the saved game is kept (default: the user's data directory)\n"
           "  --full-redraw  draw every picture whole instead of only where it changed\n";
}

}  // namespace host
