/*
 * Turns a step script, a text with one command per line, into a list of typed steps that remember
 * their line numbers. load() reads a regular file of bounded size and hands its text to parse(),
 * which skips blank and comment lines, finds the first word in GRAMMAR and lets readArguments()
 * check and store the rest. Problems within a line travel as strings, empty meaning none, until
 * parse() throws the first as a StepError. A caller therefore gets the whole script or an
 * exception, not a part of it.
 */
#include "host/session/StepScript.h"

#include "host/session/StepText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace host {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// A newline is not listed because parse() has already split the text there. '\r' is, so that a
// line ending in CRLF leaves no stray character on its last word.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The words of `s` split at runs of white space.
std::vector<std::string_view> words(std::string_view s) {
    // The words are views into `s` and last only as long as the text behind it.
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isBlank(s[i])) ++i;
        size_t start = i;
        while (i < s.size() && !isBlank(s[i])) ++i;
        // After trailing blanks `start` is already at the end, and no empty word is added.
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// The whole word must be used up, so "12ms" gives nothing rather than 12. from_chars also reads
// "inf" and "nan", which the isfinite test turns away.
std::optional<double> finiteNumber(std::string_view word) {
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// "1.5" stops at the point and gives nothing; so does a number too large for long long, which
// from_chars reports as an error.
std::optional<long long> wholeNumber(std::string_view word) {
    long long value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

struct Grammar {
    const char* name;
    Step::Kind kind;
};

// Names match exactly, case included. A new command needs a row here and a case in
// readArguments(); without the case its arguments would be accepted unread.
constexpr Grammar GRAMMAR[] = {
    {"wait", Step::Kind::Wait},       {"click", Step::Kind::Click},     {"press", Step::Kind::Press},
    {"release", Step::Kind::Release}, {"move", Step::Kind::Move},       {"tap", Step::Kind::Tap},
    {"key", Step::Kind::Key},         {"keydown", Step::Kind::KeyDown}, {"keyup", Step::Kind::KeyUp},
    {"wheel", Step::Kind::Wheel},     {"type", Step::Kind::Type},       {"resize", Step::Kind::Resize},
    {"shot", Step::Kind::Shot},       {"state", Step::Kind::State},     {"reload", Step::Kind::Reload},
    {"quit", Step::Kind::Quit},
};

// Fills `step` from the words after the command; returns the problem, or "" when it is well formed.
std::string readArguments(Step& step, std::string_view command, std::string_view rest) {
    std::vector<std::string_view> args = words(rest);
    const std::string name(command);
    // Called before any args[i] is read, since it is what guarantees that the word exists. The
    // message quotes `rest` as written, including an optional word already popped from `args`.
    auto count = [&](size_t n, const char* form) -> std::string {
        if (args.size() == n) return "";
        return "'" + name + "' takes " + form + ", got '" + std::string(rest) + "'";
    };
    switch (step.kind) {
        case Step::Kind::Wait: {
            if (std::string problem = count(1, "a number of milliseconds"); !problem.empty()) return problem;
            const std::optional<double> ms = finiteNumber(args[0]);
            if (!ms || *ms < 0 || *ms > StepScript::MAX_WAIT_MS)
                return "'wait' takes a number of milliseconds from 0 to 86400000 (one day), got '" +
                       std::string(args[0]) + "'";
            step.ms = *ms;
            return "";
        }
        case Step::Kind::Click:
        case Step::Kind::Press:
        case Step::Kind::Release:
        case Step::Kind::Move: {
            // A click may name the other buttons.
            if (step.kind == Step::Kind::Click && args.size() == 3) {
                if (args[2] == "right")
                    step.button = Step::Button::Right;
                else if (args[2] == "middle")
                    step.button = Step::Button::Middle;
                else
                    return "'click' takes a stage point X Y and then nothing, 'right' or 'middle', got '" +
                           std::string(rest) + "'";
                // With the button word gone, the count of two below serves all four commands:
                // "click 10 20 right" passes, while "press 10 20 right" still has three words and
                // is refused.
                args.pop_back();
            }
            if (std::string problem = count(2, "a stage point X Y"); !problem.empty()) return problem;
            const std::optional<double> x = finiteNumber(args[0]);
            const std::optional<double> y = finiteNumber(args[1]);
            // A word that is no number arrives as an empty optional and fails here too, so it gets
            // the same message as a point out of range.
            auto inReach = [](std::optional<double> v) { return v && std::fabs(*v) <= StepScript::MAX_COORDINATE; };
            if (!inReach(x) || !inReach(y))
                return "'" + name + "' takes a stage point X Y with each from -1000000 to 1000000, got '" +
                       std::string(rest) + "'";
            step.x = *x;
            step.y = *y;
            return "";
        }
        case Step::Kind::Key:
        case Step::Kind::KeyDown:
        case Step::Kind::KeyUp: {
            // A recording marks the presses that a held key repeats.
            if (step.kind == Step::Kind::KeyDown && args.size() == 2 && args[1] == "repeat") {
                step.repeat = true;
                args.pop_back();
            }
            if (std::string problem =
                    count(1, step.kind == Step::Kind::KeyDown ? "a key code and maybe 'repeat'" : "a key code");
                !problem.empty())
                return problem;
            const std::optional<long long> code = wholeNumber(args[0]);
            // The code is read in a wider type so that -1 or 4294967296 is refused here instead of
            // wrapping to another key in the cast below.
            if (!code || *code < 0 || *code > std::numeric_limits<uint32_t>::max())
                return "'" + name + "' takes a key code from 0 to 4294967295, got '" + std::string(args[0]) + "'";
            step.keyCode = static_cast<uint32_t>(*code);
            return "";
        }
        case Step::Kind::Wheel: {
            if (std::string problem = count(1, "a number of notches"); !problem.empty()) return problem;
            const std::optional<double> dy = finiteNumber(args[0]);
            // Any finite number passes, fractions and negative ones included.
            if (!dy) return "'wheel' takes a number of notches, got '" + std::string(args[0]) + "'";
            step.deltaY = *dy;
            return "";
        }
        case Step::Kind::Resize: {
            if (std::string problem = count(2, "a size W H"); !problem.empty()) return problem;
            const std::optional<long long> w = wholeNumber(args[0]);
            const std::optional<long long> h = wholeNumber(args[1]);
            constexpr long long MAX_SIDE = 16384;
            if (!w || !h || *w < 1 || *h < 1 || *w > MAX_SIDE || *h > MAX_SIDE)
                return "'resize' takes a size W H of whole pixels from 1 to 16384, got '" + std::string(rest) + "'";
            step.width = static_cast<int>(*w);
            step.height = static_cast<int>(*h);
            return "";
        }
        case Step::Kind::Tap:
        case Step::Kind::Type:
        case Step::Kind::Shot:
            if (rest.empty())
                return "'" + name + "' takes " + (step.kind == Step::Kind::Shot ? "a file name" : "a text");
            // The text is taken from `rest`, not from the split words, so runs of blanks inside it
            // survive; those at its ends were trimmed by parse().
            step.text = std::string(rest);
            // Only 'type' passes its text through StepText, which can refuse it; 'tap' and 'shot'
            // keep theirs as written.
            if (step.kind == Step::Kind::Type) {
                std::string problem;
                const std::optional<std::string> text = StepText::read(rest, problem);
                if (!text) return "'type': " + problem;
                step.text = *text;
            }
            return "";
        case Step::Kind::State:
        case Step::Kind::Reload:
        case Step::Kind::Quit: return count(0, "no arguments");
    }
    return "";
}

}  // namespace

StepScript StepScript::load(const std::string& path) {
    auto failure = [&](const std::string& why) { return StepError("step file: cannot read '" + path + "': " + why); };
    // Not blocking: opening a named pipe would otherwise wait for a writer before we could refuse it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw failure(std::strerror(errno));
    // Closes the descriptor on every way out, including the throws below and those from parse().
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw failure(std::strerror(errno));
    // Asked of the open descriptor rather than the path, so the file examined is the one that is
    // read. A directory opens for reading without error and is refused here.
    if (!S_ISREG(st.st_mode)) throw failure("not a regular file");
    if (st.st_size > static_cast<off_t>(MAX_FILE_BYTES)) throw failure("larger than 16 MiB");

    // A byte more than its size is asked for: a file that grows meanwhile is read on, up to the
    // limit and one byte past it, and refused there.
    std::string text(static_cast<size_t>(st.st_size) + 1, '\0');
    size_t filled = 0;
    while (filled < text.size()) {
        const ssize_t n = ::read(fd, text.data() + filled, text.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw failure(std::strerror(errno));
        if (n == 0) break;
        filled += static_cast<size_t>(n);
        if (filled > MAX_FILE_BYTES) throw failure("larger than 16 MiB");
        // A full buffer would end the loop with the script cut short. A file of 100 bytes starts
        // with 101; if those fill up, the buffer grows to 202 and reading goes on.
        if (filled == text.size()) text.resize(std::min(text.size() * 2, MAX_FILE_BYTES + 1));
    }
    text.resize(filled);
    return parse(text, path);
}

StepScript StepScript::parse(std::string_view text, std::string name) {
    StepScript script(std::move(name), {});
    // Editors may begin a UTF-8 file with a byte-order mark; it is not part of the first line.
    if (text.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK) text.remove_prefix(BYTE_ORDER_MARK.size());
    int lineNumber = 0;
    size_t begin = 0;
    // The last line sets `begin` to size() + 1, which ends the loop. A text that ends in a newline
    // yields one more, empty line, which is skipped.
    while (begin <= text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trim(text.substr(begin, end - begin));
        ++lineNumber;
        begin = end + 1;
        // '#' starts a comment only as the first character after blanks; later in a line it
        // belongs to the arguments.
        if (line.empty() || line.front() == '#') continue;

        size_t split = 0;
        while (split < line.size() && !isBlank(line[split])) ++split;
        const std::string_view command = line.substr(0, split);
        const std::string_view rest = trim(line.substr(split));

        Step step;
        // Set before anything can fail, because errorAt() takes the line number from the step.
        step.line = lineNumber;
        bool known = false;
        for (const Grammar& g : GRAMMAR) {
            if (command == g.name) {
                step.kind = g.kind;
                known = true;
                break;
            }
        }
        if (!known) throw script.errorAt(step, "unknown step '" + std::string(command) + "'");
        if (std::string problem = readArguments(step, command, rest); !problem.empty())
            throw script.errorAt(step, problem);
        script._steps.push_back(std::move(step));
    }
    return script;
}

StepError StepScript::errorAt(const Step& step, const std::string& message) const {
    return StepError(_name + ":" + std::to_string(step.line) + ": " + message);
}

}  // namespace host
