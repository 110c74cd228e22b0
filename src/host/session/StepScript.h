// A step script: what a headless run (or the desktop window's test hook) does, one step per line.
//
//     # comment                      blank lines and lines starting with "#" are skipped
//     wait MS                        let MS milliseconds pass
//     click X Y | press X Y | release X Y | move X Y     pointer input at a stage point
//     tap TEXT                       click the topmost visible button captioned TEXT
//     key CODE                       key down, then key up
//     keydown CODE | keyup CODE      one key event, to hold a key over later steps
//     wheel DY                       the wheel turned DY notches (negative up) where the pointer is
//     type TEXT                      text input
//     resize W H                     a new stage size
//     shot FILE                      the stage as shown now, as PNG
//     state                          one line of JSON about the program
//     reload                         read the edited story and its changed files again
//     quit                           stop
//
// A byte-order mark at the start of the file is skipped. TEXT and FILE are the rest of the line after the step's name and the white space that follows
// it; white space at the end of a line is dropped. The whole file is read before anything runs, so
// a bad line stops the run before it starts; its message names the file and the line
// ("steps.txt:7: unknown step 'jump'").
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// A step that is malformed or that could not be carried out; the message names file and line.
class StepError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Step {
    enum class Kind {
        Wait,
        Click,
        Press,
        Release,
        Move,
        Tap,
        Key,
        KeyDown,
        KeyUp,
        Wheel,
        Type,
        Resize,
        Shot,
        State,
        Reload,
        Quit
    };

    Kind kind = Kind::State;
    int line = 0;         // 1 for the file's first line
    double ms = 0;        // Wait
    double deltaY = 0;    // Wheel
    double x = 0, y = 0;  // Click, Press, Release, Move
    enum class Button { Left, Right, Middle };
    Button button = Button::Left;  // Click
    uint32_t keyCode = 0;          // Key, KeyDown, KeyUp
    bool repeat = false;           // KeyDown: a press that a held key repeats
    int width = 0, height = 0;     // Resize
    std::string text;              // Tap, Type: the text; Shot: the file
};

class StepScript {
public:
    // What a step file may hold: its size, the longest wait and how far from the stage's origin a
    // pointer step may point.
    static constexpr size_t MAX_FILE_BYTES = 16 * 1024 * 1024;
    static constexpr double MAX_WAIT_MS = 24 * 60 * 60 * 1000;
    static constexpr double MAX_COORDINATE = 1000000;

    // Reads and parses the file at `path`, which messages call by that path. Throws StepError when
    // the file cannot be read, is not a regular file, is larger than MAX_FILE_BYTES or holds a bad
    // line.
    static StepScript load(const std::string& path);
    // Parses `text`; messages call the file `name`. Throws StepError at the first bad line.
    static StepScript parse(std::string_view text, std::string name);

    const std::string& name() const { return _name; }
    const std::vector<Step>& steps() const { return _steps; }

    // The error of `step`: "name:line: message".
    StepError errorAt(const Step& step, const std::string& message) const;

private:
    StepScript(std::string name, std::vector<Step> steps) : _name(std::move(name)), _steps(std::move(steps)) {}

    std::string _name;
    std::vector<Step> _steps;
};

}  // namespace host
