/*
 * Turns the program's arguments into a CommandLine, or throws a UsageError that says what is
 * wrong. parse works in two passes: a loop reads each option and its value into the fields, then
 * the combinations are checked, from help and the language server through the separate tasks to
 * playing with or without a window. Each of these branches returns by itself, so a later check can
 * rely on the earlier modes being ruled out. The usage text is a separate constant that parse does
 * not consult.
 */
#include "host/session/CommandLine.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>

namespace host {

namespace {

// The bound holds for each side by itself, in --size and --window alike.
constexpr int MAX_SIDE = 16384;

// "WxH" with whole sides from 1 to MAX_SIDE.
bool readSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    // from_chars skips no spaces and takes no plus sign, and stop == end refuses anything left
    // over, so "1280px" fails. An empty side, as in "x720", and a number too large for an int come
    // back as errors; a minus sign is read but fails the lower bound.
    auto side = [](const char* begin, const char* end, int& out) {
        const auto [stop, error] = std::from_chars(begin, end, out);
        return error == std::errc() && stop == end && out >= 1 && out <= MAX_SIDE;
    };
    // Both sides are read into locals first, so a size whose second half is bad leaves the
    // caller's width and height as they were. In "1x2x3" the split falls at the first x and "2x3"
    // fails as a height.
    int w = 0, h = 0;
    const char* s = text.data();
    if (!side(s, s + x, w) || !side(s + x + 1, s + text.size(), h)) return false;
    width = w;
    height = h;
    return true;
}

}  // namespace

uint64_t CommandLine::machineMemoryMib() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 for a value it cannot tell. The fallback is the largest count of MiB that
    // still fits 64 bits once shifted back to bytes, so parse can shift any count it accepts.
    if (pages <= 0 || pageSize <= 0) return UINT64_MAX >> 20;
    // The product is taken before the shift: 4194304 pages of 4096 bytes are 2^34 bytes, or 16384
    // MiB.
    return uint64_t(pages) * uint64_t(pageSize) >> 20;
}

CommandLine CommandLine::parse(const std::vector<std::string>& args) {
    CommandLine line;
    // Both size options write the same width and height, which have defaults, so these flags are
    // the way to tell later which option was given.
    bool sizeGiven = false;
    bool windowGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Steps i onto the value, so the loop does not read it again as an option. arg still
        // refers to the option itself, which the messages name. The next argument is taken
        // whatever it looks like: "--steps --headless" makes "--headless" the file name.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError("'" + arg + "' needs a value");
            return args[++i];
        };
        // An empty name would quietly mean the default directory.
        auto directory = [&]() -> const std::string& {
            const std::string& text = value();
            if (text.empty()) throw UsageError("'" + arg + "' needs a directory, not an empty name");
            return text;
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
            line.assets = directory();
        } else if (arg == "--data") {
            line.data = directory();
        } else if (arg == "--size") {
            size(sizeGiven);
        } else if (arg == "--window") {
            size(windowGiven);
        } else if (arg == "--picture-budget") {
            const std::string& text = value();
            const uint64_t most = machineMemoryMib();
            uint64_t mib = 0;
            const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), mib);
            // The whole text has to be a number: "64MB" stops early and is refused, as is "-1",
            // since an unsigned from_chars takes no minus sign.
            if (error != std::errc() || stop != text.data() + text.size() || mib < 1 || mib > most)
                throw UsageError("'--picture-budget' takes a whole number of MiB from 1 to " + std::to_string(most) +
                                 " (the machine's memory), got '" + text + "'");
            // Kept in bytes: 64 MiB becomes 67108864. The upper limit checked above means the
            // shift loses no bits.
            line.pictureBudget = mib << 20;
        } else if (arg == "--fullscreen") {
            line.fullscreen = true;
        } else if (arg == "--full-redraw") {
            line.fullRedraw = true;
        } else if (arg == "--from") {
            line.from = value();
            // An empty start means the story's beginning elsewhere, so it cannot be let through as
            // if a motion had been named.
            if (line.from.empty()) throw UsageError("--from takes the key or the number of a motion");
        } else if (arg == "--check") {
            line.check = true;
        } else if (arg == "--lsp") {
            line.lsp = true;
        } else if (arg == "--stdio" && line.lsp) {
            // Editors' clients add it to say how they talk; standard input and output is the only way.
        } else if (arg == "--new") {
            line.newStory = value();
            if (line.newStory.empty()) throw UsageError("--new takes the directory of the new story");
        } else if (arg == "--package") {
            line.package = true;
        } else if (arg == "--out") {
            line.out = directory();
        } else if (arg == "--deb") {
            line.deb = true;
        } else if (arg == "--version") {
            line.version = true;
        } else if (arg == "--record") {
            line.record = value();
        } else if (arg == "--watch") {
            line.watch = true;
        } else if (arg == "--dev") {
            line.dev = true;
        } else {
            throw UsageError("unknown argument '" + arg + "'");
        }
    }
    // Help wins over every clash of options below, but an unknown argument or a missing value has
    // already thrown in the loop.
    if (line.help) return line;
    if (line.lsp) {
        // Allows one --lsp and any number of --stdio: "--lsp --stdio" has 2 arguments against a
        // limit of 2, while "--lsp --dev" has 2 against 1. A --stdio placed before --lsp has
        // already been refused by the loop as unknown.
        if (args.size() > 1 + static_cast<size_t>(std::count(args.begin(), args.end(), std::string("--stdio"))))
            throw UsageError("--lsp serves an editor on standard input and output; it takes no other argument");
        return line;
    }
    const int tasks = int(line.check) + int(!line.newStory.empty()) + int(line.package) + int(line.version);
    if (tasks > 1) throw UsageError("--check, --new, --package and --version are separate tasks; give one");
    // Checked before the modes part, so the branches below need not look at --out or --deb again.
    if ((!line.out.empty() || line.deb) && !line.package) throw UsageError("--out and --deb go with --package");
    if (line.package || line.version) {
        const std::string mode = line.package ? "--package" : "--version";
        // What was given is judged by the fields: text by not being empty, the sizes by their
        // flags, and the picture budget by differing from its default, so naming the default value
        // itself passes.
        if (line.headless || !line.steps.empty() || windowGiven || sizeGiven || line.fullscreen || !line.data.empty() ||
            !line.from.empty() || !line.record.empty() || line.watch || line.dev || line.fullRedraw ||
            line.pictureBudget != DEFAULT_PICTURE_BUDGET)
            throw UsageError(mode + " plays nothing: it takes " +
                             (line.package ? "only --assets DIR, --out DIR and --deb" : "only --assets DIR"));
        return line;
    }
    if (line.check || !line.newStory.empty()) {
        const std::string mode = line.check ? "--check" : "--new";
        if (line.headless || !line.steps.empty() || windowGiven || sizeGiven || line.fullscreen || !line.data.empty() ||
            !line.from.empty())
            throw UsageError(mode + " plays nothing: it takes " +
                             (line.check ? "only --assets DIR" : "only its directory"));
        // The new story's directory is the value of --new itself, so a second directory would be
        // ambiguous.
        if (!line.newStory.empty() && !line.assets.empty()) throw UsageError("--new takes only its directory");
        return line;
    }
    // What is left is playing. A headless run takes its input from the step file and its size from
    // --size, a window from the player and --window; each refuses the other's options instead of
    // ignoring them.
    if (line.headless) {
        if (line.steps.empty()) throw UsageError("--headless needs --steps FILE");
        if (windowGiven || line.fullscreen)
            throw UsageError("--window and --fullscreen choose a window; --headless has none (use --size)");
        if (!line.record.empty()) throw UsageError("--record records the window; a headless run is its own step file");
        if (line.watch) throw UsageError("--watch is for the window; a headless run reloads with the step 'reload'");
    } else {
        if (!line.steps.empty()) throw UsageError("--steps runs only with --headless");
        if (sizeGiven) throw UsageError("--size is for --headless; a window takes --window WxH");
    }
    return line;
}

// One string joined from adjacent literals. The defaults shown are typed out here, not taken from
// the constants, so a change to an option or a default in parse or the fields has to be made here
// too.
std::string CommandLine::usage() {
    return "usage: huaben [--window WxH] [--fullscreen] [--assets DIR] [--data DIR] [--from KEY|N]\n"
           "                [--picture-budget MIB] [--record FILE] [--watch] [--dev]\n"
           "                [--full-redraw]\n"
           "       huaben --headless --steps FILE [--assets DIR] [--data DIR] [--size WxH] [--from KEY|N]\n"
           "                [--picture-budget MIB] [--full-redraw]\n"
           "       huaben --check [--assets DIR]\n"
           "       huaben --new DIR\n"
           "       huaben --package [--assets DIR] [--out DIR] [--deb]\n"
           "       huaben --version [--assets DIR]\n"
           "       huaben --lsp\n"
           "\n"
           "  --window WxH   the window's size (default 1280x720)\n"
           "  --fullscreen   a window that fills the screen\n"
           "  --headless     no window: run the step script FILE on a virtual clock\n"
           "  --size WxH     the headless stage's size (default 1280x720)\n"
           "  --assets DIR   the story's assets/ directory (default: the one next to the program)\n"
           "  --data DIR     where the saved game is kept (default: the user's data directory)\n"
           "  --from KEY|N   a new game starts at the motion with key KEY, or at motion number N\n"
           "  --check        checks the story and prints what to mend, playing nothing\n"
           "  --new DIR      writes a small new story into DIR (DIR/assets/Main.xml and its files)\n"
           "  --package      builds the folder and .tar.gz a player downloads, after checking the story\n"
           "  --out DIR      where --package puts them (default: the working directory)\n"
           "  --deb          --package also builds a Debian package\n"
           "  --version      prints the program's version; with --assets, the story's title, id and version\n"
           "  --lsp          serves an editor the check, definitions and completion (language server)\n"
           "  --picture-budget MIB\n"
           "                 memory for decoded pictures; those on screen or about to be stay beyond it (default 4)\n"
           "  --record FILE  write what the player does as a step file that --headless replays\n"
           "  --watch        reload the story when Main.xml or a file under assets/ changes (F5 reloads)\n"
           "  --dev          the author's error panel over the play screen, also in an installed game\n"
           "  --full-redraw  draw every picture whole instead of only where it changed\n";
}

}  // namespace host
