/*
 * Turns window input into lines of a step script, and reads the header of such a script back to
 * compare stories. Each input method first calls waitUntil(), which writes the time passed since
 * the last written wait, then passes its step to write(), the single way out to the file after the
 * header. The clock fields and the failed and finished flags are shared by these methods, so the
 * order of calls decides the waits. The static functions need no recorder: they fingerprint a
 * story and check it before a replay.
 */
#include "host/session/PlayRecorder.h"

#include "engine/utils/MotionFingerprint.h"
#include "host/session/HostError.h"
#include "host/session/StepText.h"
#include "platform/fs/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace host {

namespace {

// Shared by the constructor, which writes it, and recordedFingerprint(), which searches for it.
// With a different text, recordings already made would no longer be recognised and checkStory()
// would stay silent on them.
constexpr std::string_view FINGERPRINT_MARK = "Main.xml fingerprint ";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A line break in the title would split the header, and recordedFingerprint() looks for the
// fingerprint in the first line alone.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// Whole values lose their decimals (640.0 gives "640"). Others keep up to six, without trailing
// zeros: 0.5 becomes "0.500000", then "0.5". A tiny 0.0000001 becomes "0.000000", then "0.", then
// "0".
std::string number(double v) {
    const double rounded = std::round(v);
    if (rounded == v) return std::to_string(static_cast<long long>(v));
    std::string text = std::to_string(v);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

PlayRecorder::PlayRecorder(const std::string& path, const std::string& storyTitle, const std::string& storyFingerprint,
                           std::ostream& err)
    : _path(path), _err(err) {
    // As with a screenshot, only a regular file is replaced: opening a pipe would wait for a
    // reader, and truncating a link would overwrite whatever it leads to.
    struct stat existing {};
    if (lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        throw HostError("cannot write the recording '" + path + "': " + platform::FileSystem::kindOf(existing.st_mode) +
                        " is there, not a regular file");
    // The path may have changed since lstat: O_NOFOLLOW refuses a link, and O_NONBLOCK makes a
    // pipe without a reader fail instead of waiting. Without O_TRUNC, old contents stay until
    // fstat has confirmed a regular file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) throw HostError("cannot write the recording '" + path + "': " + std::strerror(errno));
    struct stat opened {};
    const bool regular = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    ::close(fd);
    if (!regular) throw HostError("cannot write the recording '" + path + "': not a regular file");
    _file.open(path, std::ios::binary | std::ios::trunc);
    if (!_file) throw HostError("cannot write the recording '" + path + "': " + std::strerror(errno));
    _file << "# huaben " << programVersion() << " recording of \"" << oneLine(storyTitle) << "\", " << FINGERPRINT_MARK
          << storyFingerprint << '\n';
    // Flushing brings a buffered write error out here, where it can still be thrown.
    _file.flush();
    if (!_file) throw HostError("cannot write the recording '" + path + "'");
}

PlayRecorder::~PlayRecorder() {
    if (_finished) return;
    // No current time is known here, so "quit" follows the last step without a wait.
    _finished = true;
    write("quit");
}

void PlayRecorder::startClock(double now) {
    // A later call must not move the origin, because _lastMs counts from it.
    if (_started) return;
    _started = true;
    _origin = now;
}

void PlayRecorder::pointer(Pointer kind, double x, double y, double now) {
    waitUntil(now);
    const std::string at = number(x) + " " + number(y);
    switch (kind) {
        case Pointer::Press: write("press " + at); break;
        case Pointer::Release: write("release " + at); break;
        case Pointer::Move: write("move " + at); break;
        case Pointer::RightClick: write("click " + at + " right"); break;
        case Pointer::MiddleClick: write("click " + at + " middle"); break;
    }
}

void PlayRecorder::keyDown(uint32_t keyCode, bool repeat, double now) {
    waitUntil(now);
    write("keydown " + std::to_string(keyCode) + (repeat ? " repeat" : ""));
}

void PlayRecorder::keyUp(uint32_t keyCode, double now) {
    waitUntil(now);
    write("keyup " + std::to_string(keyCode));
}

void PlayRecorder::wheel(double notches, double now) {
    waitUntil(now);
    write("wheel " + number(notches));
}

void PlayRecorder::text(const std::string& text, double now) {
    waitUntil(now);
    // Empty text adds no step, but the wait before it stands and is already counted in _lastMs.
    if (!text.empty()) write("type " + StepText::write(text));
}

void PlayRecorder::resize(int width, int height, double now) {
    waitUntil(now);
    write("resize " + std::to_string(width) + " " + std::to_string(height));
}

void PlayRecorder::reload(double now) {
    waitUntil(now);
    write("reload");
}

void PlayRecorder::finish(double now) {
    if (_finished) return;
    waitUntil(now);
    _finished = true;
    write("quit");
}

// _lastMs is the sum of the waits written so far. With the origin at 1000, inputs at 1000.6,
// 1001.4 and 1002.6 round to 1, 1 and 3, giving "wait 1", nothing, then "wait 2". A time earlier
// than the last one writes nothing.
void PlayRecorder::waitUntil(double now) {
    if (!_started) return;
    const long long ms = std::llround(std::max(0.0, now - _origin));
    if (ms <= _lastMs) return;
    write("wait " + std::to_string(ms - _lastMs));
    _lastMs = ms;
}

void PlayRecorder::write(const std::string& line) {
    // After one failure every later step is dropped, so the message appears once.
    if (_failed) return;
    _file << line << '\n';
    _file.flush();
    if (_file) return;
    // The game goes on; only its recording stops.
    _failed = true;
    _err << "huaben: cannot write the recording '" << _path << "' any more; the game goes on unrecorded" << std::endl;
}

std::string PlayRecorder::storyFingerprint(const std::string& mainXml) {
    try {
        const std::vector<uint8_t> bytes = platform::FileSystem::readFile(mainXml);
        return engine::MotionFingerprint::hashText(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const std::exception&) {
        return "";
    }
}

std::string PlayRecorder::recordedFingerprint(std::string_view steps) {
    // The header is the first line.
    const std::string_view first = steps.substr(0, steps.find('\n'));
    if (!first.starts_with("# huaben ")) return "";
    // The title comes earlier in the line and may itself contain the mark, so the last occurrence
    // is the one that counts.
    const size_t at = first.rfind(FINGERPRINT_MARK);
    if (at == std::string_view::npos) return "";
    std::string_view fingerprint = first.substr(at + FINGERPRINT_MARK.size());
    while (!fingerprint.empty() && isBlank(fingerprint.back())) fingerprint.remove_suffix(1);
    return std::string(fingerprint);
}

void PlayRecorder::checkStory(const std::string& steps, const std::string& mainXml, std::ostream& err) {
    std::string text;
    try {
        const std::vector<uint8_t> bytes = platform::FileSystem::readFile(steps);
        text.assign(bytes.begin(), bytes.end());
    } catch (const platform::FileError&) {
        return;  // the step file was read a moment ago; its reader reports what went wrong
    }
    const std::string recorded = recordedFingerprint(text);
    // Empty covers both a script without a recording's header and a recording whose story file
    // could not be read when it was fingerprinted; neither can be compared.
    if (recorded.empty()) return;
    const std::string current = storyFingerprint(mainXml);
    if (recorded == current) return;
    err << "huaben: " << steps << " was recorded on another version of the story (Main.xml fingerprint " << recorded
        << ", this one " << current << "); the replay may go another way" << std::endl;
}

const char* PlayRecorder::programVersion() { return HUABEN_VERSION; }

}  // namespace host
