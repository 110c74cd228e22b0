/*
 * Turns a step script into a chain of SDL events. Each input step queues its events and then a
 * continue event behind them; the queue is first in, first out, so the host reaches the continue
 * event, and calls onContinue() again, after the input. A wait step leaves its continue event to a
 * timer, while resize, shot and state steps call the window's functions directly and go on in the
 * same pass. The position in the script and the finished flag carry over between passes; a quit or
 * failed step raises the flag, which ends the script.
 */
#include "host/desktop/DesktopScript.h"

#include "host/desktop/SdlKeyMap.h"
#include "host/session/ButtonLocator.h"
#include "host/session/StepText.h"
#include "platform/display/Stage.h"
#include "platform/time/EventLoop.h"
#include "ui/components/Button.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace host {

// The loop, the stage and both streams are kept by reference and must outlive this object; the
// destructor still uses the loop.
DesktopScript::DesktopScript(StepScript script, platform::EventLoop& loop, platform::Stage& stage, Window window,
                             std::ostream& out, std::ostream& err)
    : _script(std::move(script)), _loop(loop), _stage(stage), _window(std::move(window)), _out(out), _err(err) {}

DesktopScript::~DesktopScript() {
    // The timer's callback holds this object, so a pending one must not fire after destruction.
    if (_waitTimer) _loop.clearTimeout(_waitTimer);
}

void DesktopScript::onContinue() {
    while (!_finished && _next < _script.steps().size()) {
        // The position moves on before the step runs, so the next pass starts at the following
        // step even when this one has to wait.
        const Step& step = _script.steps()[_next++];
        if (!perform(step)) return;
    }
}

bool DesktopScript::perform(const Step& step) {
    switch (step.kind) {
        case Step::Kind::Wait:
            _waitTimer = _loop.setTimeout(
                [this] {
                    // Zero means no timer is pending, so the destructor does not cancel one that
                    // has already fired.
                    _waitTimer = 0;
                    pushContinue();
                },
                step.ms);
            return false;
        case Step::Kind::Click: {
            const Uint8 button = step.button == Step::Button::Right    ? SDL_BUTTON_RIGHT
                                 : step.button == Step::Button::Middle ? SDL_BUTTON_MIDDLE
                                                                       : SDL_BUTTON_LEFT;
            pushMouse(SDL_MOUSEBUTTONDOWN, step.x, step.y, button);
            pushMouse(SDL_MOUSEBUTTONUP, step.x, step.y, button);
            break;
        }
        case Step::Kind::Press: pushMouse(SDL_MOUSEBUTTONDOWN, step.x, step.y); break;
        case Step::Kind::Release: pushMouse(SDL_MOUSEBUTTONUP, step.x, step.y); break;
        case Step::Kind::Move: pushMouse(SDL_MOUSEMOTION, step.x, step.y); break;
        case Step::Kind::Tap: {
            const ui::Button* button = ButtonLocator::find(_stage, step.text);
            if (!button) {
                fail(_script.errorAt(step, "no visible button is captioned '" + StepText::shown(step.text) + "'")
                         .what());
                return false;
            }
            const platform::Point centre = ButtonLocator::centreOf(*button, _stage);
            // The move comes first, so the press lands where the pointer already is, as with a
            // real mouse.
            pushMouse(SDL_MOUSEMOTION, centre.x, centre.y);
            pushMouse(SDL_MOUSEBUTTONDOWN, centre.x, centre.y);
            pushMouse(SDL_MOUSEBUTTONUP, centre.x, centre.y);
            break;
        }
        case Step::Kind::Key:
        case Step::Kind::KeyDown:
        case Step::Kind::KeyUp: {
            const SDL_Keycode key = SdlKeyMap::sdlKey(step.keyCode);
            if (key == SDLK_UNKNOWN) {
                fail(_script.errorAt(step, "no key of this keyboard has the code " + std::to_string(step.keyCode))
                         .what());
                return false;
            }
            // Key passes both tests and gives a down and an up; KeyDown passes the first alone,
            // KeyUp the second.
            if (step.kind != Step::Kind::KeyUp) pushKey(SDL_KEYDOWN, key, step.repeat);
            if (step.kind != Step::Kind::KeyDown) pushKey(SDL_KEYUP, key);
            break;
        }
        case Step::Kind::Wheel: pushWheel(step.deltaY); break;
        case Step::Kind::Type: pushText(step.text); break;
        // The reload key, as the author presses it.
        case Step::Kind::Reload:
            pushKey(SDL_KEYDOWN, SDLK_F5);
            pushKey(SDL_KEYUP, SDLK_F5);
            break;
        // No event is queued here, so true lets the loop in onContinue() take the next step at
        // once.
        case Step::Kind::Resize: _window.resize(step.width, step.height); return true;
        case Step::Kind::Shot: try { _window.shot(step.text);
            } catch (const std::exception& error) {
                fail(_script.errorAt(step, "cannot write the picture '" + step.text + "': " + error.what()).what());
                return false;
            }
            return true;
        case Step::Kind::State: _out << _window.state() << std::endl; return true;
        case Step::Kind::Quit:
            // Steps written after quit are not run, even if onContinue() is called again.
            _finished = true;
            _window.quit(0);
            return false;
    }
    // The next step follows the events just queued.
    pushContinue();
    return false;
}

void DesktopScript::pushContinue() {
    SDL_Event event{};
    event.type = _window.continueEvent;
    event.user.windowID = _window.windowId;
    SDL_PushEvent(&event);
}

void DesktopScript::pushMouse(Uint32 type, double x, double y, Uint8 button) {
    SDL_Event event{};
    event.type = type;
    // SDL's mouse events carry whole pixels; halves round away from zero, so 10.5 becomes 11.
    const int ix = static_cast<int>(std::lround(x));
    const int iy = static_cast<int>(std::lround(y));
    // Motion and button events are different members of the SDL_Event union, so the type decides
    // which one is filled.
    if (type == SDL_MOUSEMOTION) {
        event.motion.windowID = _window.windowId;
        event.motion.x = ix;
        event.motion.y = iy;
    } else {
        event.button.windowID = _window.windowId;
        event.button.button = button;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = ix;
        event.button.y = iy;
    }
    SDL_PushEvent(&event);
}

void DesktopScript::pushKey(Uint32 type, SDL_Keycode key, bool repeat) {
    SDL_Event event{};
    event.type = type;
    event.key.repeat = repeat ? 1 : 0;
    event.key.windowID = _window.windowId;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&event);
}

void DesktopScript::pushWheel(double deltaY) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = _window.windowId;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    // The window's wheel counts positive away from the player, the steps positive towards.
    event.wheel.preciseY = static_cast<float>(-deltaY);
    // The whole-number count is rounded: a step of 3 gives -3 in both fields, a step of 0.4 gives
    // -0.4 in preciseY and 0 here.
    event.wheel.y = static_cast<Sint32>(std::lround(-deltaY));
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    event.wheel.mouseX = x;
    event.wheel.mouseY = y;
    SDL_PushEvent(&event);
}

void DesktopScript::pushText(const std::string& text) {
    // A text input event holds at most 31 bytes; the text is cut between UTF-8 sequences.
    constexpr size_t ROOM = sizeof(SDL_TextInputEvent::text) - 1;
    size_t begin = 0;
    while (begin < text.size()) {
        // Twelve three-byte characters make 36 bytes: the cut at 31 falls inside the eleventh, so
        // it moves back to 30, and a second event carries the last 6.
        size_t end = std::min(text.size(), begin + ROOM);
        while (end < text.size() && end > begin && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = _window.windowId;
        // The event was zeroed and its last byte is never written, so the text stays
        // null-terminated.
        std::memcpy(event.text.text, text.data() + begin, end - begin);
        SDL_PushEvent(&event);
        begin = end;
    }
}

void DesktopScript::fail(const std::string& message) {
    _err << "huaben: " << message << std::endl;
    _finished = true;
    _window.quit(1);
}

}  // namespace host
