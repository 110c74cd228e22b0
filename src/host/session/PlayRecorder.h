// Writes what a player does in the window as a step script (StepScript's format), so that a
// headless run of the same story replays the game:
//
//     # huaben 0.1.0 recording of "分岔路", Main.xml fingerprint 1f0e6ad3c2b94a17
//     resize 1280 720
//     wait 812
//     press 640 600
//     release 640 600
//     ...
//     quit
//
// Times are taken from the moment the story's files finished loading, which is where a headless
// run's clock starts too; input before that moment is written without a wait. A wait is the
// difference of the rounded times of two inputs, so rounding never adds up over a long game.
// Every line reaches the file at once: a recording survives a program that is killed.
#pragma once

#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>

namespace host {

class PlayRecorder {
public:
    enum class Pointer { Press, Release, Move, RightClick, MiddleClick };

    // Opens `path` for writing and writes the header. Throws HostError naming the file when it
    // cannot be written. A later failure to write is reported once on `err` and ends the
    // recording, never the game. The host writes the window's size as the first resize.
    PlayRecorder(const std::string& path, const std::string& storyTitle, const std::string& storyFingerprint,
                 std::ostream& err);
    // Writes "quit" unless finish() did.
    ~PlayRecorder();
    PlayRecorder(const PlayRecorder&) = delete;
    PlayRecorder& operator=(const PlayRecorder&) = delete;

    // The moment (on the loop's clock) from which waits are measured; until it is given,
    // every input is written without a wait.
    void startClock(double now);
    bool clockStarted() const { return _started; }

    // The right and middle buttons are written as whole clicks ("click X Y right").
    void pointer(Pointer kind, double x, double y, double now);
    // A key pressed (or a press repeated while it is held) and released: the steps "keydown" and
    // "keyup", so a key held over other input replays held.
    void keyDown(uint32_t keyCode, bool repeat, double now);
    void keyUp(uint32_t keyCode, double now);
    // The wheel turned `notches` at the pointer's place (positive towards the player).
    void wheel(double notches, double now);
    void text(const std::string& text, double now);
    void resize(int width, int height, double now);
    // The author's reload key: the step "reload".
    void reload(double now);
    // The time since the last input, then "quit".
    void finish(double now);

    // The fingerprint of the story file `mainXml` as a recording names it; "" when the file
    // cannot be read.
    static std::string storyFingerprint(const std::string& mainXml);
    // The story fingerprint named by the header of the recording `steps`; "" when it has none.
    static std::string recordedFingerprint(std::string_view steps);
    // When the step file `steps` is a recording of another version of the story `mainXml`, says
    // so on `err` (the replay goes on); silent for any other step file.
    static void checkStory(const std::string& steps, const std::string& mainXml, std::ostream& err);
    // The program's version as the header names it.
    static const char* programVersion();

private:
    void waitUntil(double now);
    void write(const std::string& line);

    std::string _path;
    std::ofstream _file;
    std::ostream& _err;
    bool _failed = false;
    bool _started = false;
    bool _finished = false;
    double _origin = 0;
    long long _lastMs = 0;
};

}  // namespace host
