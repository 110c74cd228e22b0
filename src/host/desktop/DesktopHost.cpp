#include "host/desktop/DesktopHost.h"

#include "Main.h"
#include "app/manager/SingletonManager.h"
#include "engine/StoryReloader.h"
#include "host/desktop/DesktopScript.h"
#include "host/desktop/SdlAudioDevice.h"
#include "host/desktop/SdlKeyMap.h"
#include "host/session/AssetDirectory.h"
#include "host/session/AuthorTools.h"
#include "host/session/ErrorLog.h"
#include "host/session/FrameDriver.h"
#include "host/session/HostError.h"
#include "host/session/PlayRecorder.h"
#include "host/session/ProgramIcon.h"
#include "host/session/ProgramSession.h"
#include "host/session/StateReport.h"
#include "host/session/StepScript.h"
#include "host/session/TraceLog.h"
#include "platform/assets/BulkLoader.h"
#include "platform/codec/PngCodec.h"
#include "platform/core/Clock.h"
#include "platform/display/PixelData.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "platform/fs/DirectoryWatcher.h"
#include "platform/media/SilentAudioDevice.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/SystemInfo.h"
#include "platform/text/FontContext.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFormat.h"
#include "platform/time/EventLoop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

namespace {

// Our key code of either Alt key.
constexpr uint32_t ALT = 18;

// One deleter serves three kinds of handle: overloading picks the SDL call that matches the
// pointer. A unique_ptr does not call it for null, so a failed creation needs no extra check here.
struct SdlDelete {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    void operator()(SDL_Cursor* c) const { SDL_FreeCursor(c); }
};

// SDL's video and event subsystems for the length of the run.
class SdlVideo {
public:
    SdlVideo() {
        // The window's picture is drawn on the CPU and shown as it is: no GPU renderer behind it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0)
            throw HostError(std::string("cannot open a window: ") + SDL_GetError());
    }
    ~SdlVideo() { SDL_Quit(); }
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
};

// Reads the font configuration on a thread of its own while the window opens and the story loads;
// the first text laid out waits for it. Only once SDL is set up: its start may fork (the session
// bus's launcher), and a child forked while another thread allocates can stay stuck in the
// allocator of a sanitizer build.
void prepareFonts() { platform::FontContext::prepare(); }

// `icon` on the window's frame.
void showIcon(SDL_Window* window, const platform::PixelData& icon) {
    // SDL takes straight alpha; the picture keeps premultiplied pixels.
    std::vector<uint32_t> argb(static_cast<size_t>(icon.width()) * icon.height());
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) argb[static_cast<size_t>(y) * icon.width() + x] = icon.getPixel(x, y);
    std::unique_ptr<SDL_Surface, SdlDelete> surface(SDL_CreateRGBSurfaceWithFormatFrom(
        argb.data(), icon.width(), icon.height(), 32, icon.width() * 4, SDL_PIXELFORMAT_ARGB8888));
    if (surface) SDL_SetWindowIcon(window, surface.get());
}

// The window's own picture, which SDL shows without a renderer (no GL context); it is made
// again after each resize.
SDL_Surface* windowSurface(SDL_Window* window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) throw HostError(std::string("cannot draw into the window: ") + SDL_GetError());
    return surface;
}

// Waits for the next event, no longer than until the loop's next turn is due; false when the
// wait ended without one.
bool nextEvent(const FrameDriver& driver, SDL_Event& event) {
    const double ms = driver.msUntilNext();
    if (ms <= 0) return SDL_PollEvent(&event) != 0;
    // Nothing animates and no timer is set: asleep until an input or posted work.
    if (std::isinf(ms)) return SDL_WaitEvent(&event) != 0;
    const double timeout = std::min(std::ceil(ms), static_cast<double>(std::numeric_limits<int>::max()));
    return SDL_WaitEventTimeout(&event, static_cast<int>(timeout)) != 0;
}

// Copies the rectangles the last drawing repainted onto the window and shows just those.
void present(SDL_Window* window, const FrameDriver& driver) {
    const platform::PixelData& pixels = driver.framebuffer();
    SDL_Surface* target = windowSurface(window);
    // The frame is opaque, so its premultiplied pixels are the plain ones SDL expects. A
    // window without alpha (X11's usual 24-bit visual) takes them as they are, its unused
    // byte holding the opaque alpha: declared in the window's own format, the frame is then
    // shown by copying rows instead of converting each pixel.
    const Uint32 format =
        target->format->format == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    std::unique_ptr<SDL_Surface, SdlDelete> source(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(pixels.data()), pixels.width(), pixels.height(), 32, pixels.stride(), format));
    if (!source) throw HostError(std::string("cannot show the picture: ") + SDL_GetError());
    SDL_SetSurfaceBlendMode(source.get(), SDL_BLENDMODE_NONE);
    const int width = std::min(pixels.width(), target->w);
    const int height = std::min(pixels.height(), target->h);
    std::vector<SDL_Rect> areas;
    for (const platform::Rect& r : driver.repainted()) {
        SDL_Rect area{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                      static_cast<int>(r.height)};
        area.w = std::min(area.w, width - area.x);
        area.h = std::min(area.h, height - area.y);
        if (area.w <= 0 || area.h <= 0) continue;
        SDL_Rect to = area;
        if (SDL_BlitSurface(source.get(), &area, target, &to) != 0)
            throw HostError(std::string("cannot show the picture: ") + SDL_GetError());
        areas.push_back(area);
    }
    if (!areas.empty()) SDL_UpdateWindowSurfaceRects(window, areas.data(), static_cast<int>(areas.size()));
}

// Turns the loop, showing each new picture, and hands every event to `handle` until `running`
// turns false.
template <class Handle>
void runEvents(SDL_Window* window, FrameDriver& driver, const bool& running, Handle handle) {
    while (running) {
        if (driver.turn()) present(window, driver);
        SDL_Event event;
        if (!nextEvent(driver, event)) continue;
        handle(event);
        while (running && SDL_PollEvent(&event)) handle(event);
    }
}

// What the window shows once the stage is drawn now, read back from the window's picture.
void writeWindowPicture(SDL_Window* window, FrameDriver& driver, const std::string& path) {
    driver.drawNow();
    present(window, driver);
    std::unique_ptr<SDL_Surface, SdlDelete> shown(
        SDL_ConvertSurfaceFormat(windowSurface(window), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!shown) throw HostError(std::string("cannot read the window back: ") + SDL_GetError());
    const auto picture = platform::PixelData::make(shown->w, shown->h);
    for (int y = 0; y < shown->h; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(shown->pixels) + y * shown->pitch);
        // A window has no transparency, whatever its picture keeps in the alpha byte.
        for (int x = 0; x < shown->w; ++x) picture->data()[y * shown->w + x] = row[x] | 0xFF000000u;
    }
    picture->markChanged();
    platform::PngCodec::encodeFile(*picture, path);
}

class Desktop {
public:
    Desktop(const CommandLine& line, const AssetDirectory& assets, std::optional<StepScript> script,
            std::shared_ptr<PlayRecorder> recorder, std::ostream& out, std::ostream& err)
        : _recorder(std::move(recorder)) {
        prepareFonts();
        const Uint32 flags = SDL_WINDOW_RESIZABLE;
        _window.reset(SDL_CreateWindow(assets.storyTitle().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       line.width, line.height, flags));
        if (!_window) throw HostError(std::string("cannot open a window: ") + SDL_GetError());
        setIcon(assets);
        windowSurface(_window.get());
        _handCursor.reset(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND));
        _arrowCursor.reset(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW));

        _wakeEvent = SDL_RegisterEvents(2);
        if (_wakeEvent == static_cast<Uint32>(-1))
            throw HostError(std::string("cannot register events: ") + SDL_GetError());
        _continueEvent = _wakeEvent + 1;

        if (script) {
            _trace.emplace(&err);
        } else {
            // Diagnostics are for the author, on standard error as in the headless host.
            _errors.emplace(platform::Diagnostics::writeTo(err));
        }
        platform::Clock::setCurrent(_clock);
        _loop = std::make_unique<platform::EventLoop>(_clock);
        _loop->makeCurrent();
        const Uint32 wake = _wakeEvent;
        _loop->setWakeHandler([wake] {
            SDL_Event event{};
            event.type = wake;
            SDL_PushEvent(&event);
        });
        _loop->setErrorReporter([](const std::string& message) { AuthorTools::reportUncaught(message); });

        int width = 0, height = 0;
        SDL_GetWindowSize(_window.get(), &width, &height);
        width = std::max(width, 1);
        height = std::max(height, 1);
        platform::SystemInfo::setScreenResolution(width, height);
        _stage = platform::Stage::make(width, height);
        _stage->addEventListener(platform::Event::FULL_SCREEN, [this](platform::Event&) { followDisplayState(); });
        if (line.fullscreen) _stage->setDisplayState(platform::Stage::FULL_SCREEN);

        _session.emplace(
            *_loop, _stage, openAudio(),
            ProgramSession::Options{assets.applicationDirectory(), line.data, assets.gameId(), line.pictureBudget});
        _driver.emplace(*_loop, *_stage);
        _driver->setWholeRedraw(line.fullRedraw);
        followDisplayRate();
        SDL_StartTextInput();
        if (_recorder) startRecording(width, height);
        _reloader.emplace();
        // The panel's reload waits for the click that asked for it to be over.
        _errorLog = AuthorTools::reportStoryFaults(
            line, [this] { _loop->setTimeout([this] { _reloader->reload(_session->main()->arrivingView()); }, 0); });
        if (line.watch) {
            const std::string watched = assets.assetsDirectory();
            _watcher.emplace(
                *_loop, watched, [this] { scheduleReload(); },
                [watched] {
                    platform::Diagnostics::warning(
                        watched + ": the assets directory is gone; the story is no longer watched (F5 still reloads)");
                });
        }

        if (script) {
            _report.emplace(*_session->main(), *_trace);
            DesktopScript::Window hooks{
                SDL_GetWindowID(_window.get()),
                _continueEvent,
                [this](int w, int h) {
                    SDL_SetWindowSize(_window.get(), w, h);
                    resizeStage(w, h);
                },
                [this](const std::string& path) { writeWindowPicture(_window.get(), *_driver, path); },
                [this] { return _report->line(_loop->now()); },
                [this](int status) {
                    _status = status;
                    _running = false;
                },
            };
            _script.emplace(std::move(*script), *_loop, *_stage, std::move(hooks), out, err);
        }
    }

    ~Desktop() {
        for (SDL_GameController* pad : _pads) SDL_GameControllerClose(pad);
        _watcher.reset();
        SDL_StopTextInput();
        _script.reset();
        _driver.reset();
        _report.reset();
        _session.reset();
        _stage.reset();
        // No thread may wake a loop that is going.
        _loop->setWakeHandler({});
        _loop.reset();
        platform::Clock::setCurrent(std::make_shared<platform::SystemClock>());
    }

    // The callbacks given to the loop, the stage and the session capture `this`, so the object has
    // to stay where it was built.
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    int exec() {
        if (_script) _script->start();
        runEvents(_window.get(), *_driver, _running, [this](const SDL_Event& event) { handle(event); });
        if (_recorder) _recorder->finish(_loop->now());
        return _status;
    }

private:
    std::shared_ptr<platform::AudioDevice> openAudio() {
        try {
            return std::make_shared<SdlAudioDevice>();
        } catch (const HostError& error) {
            platform::Diagnostics::warning(std::string("huaben: ") + error.what() + "; playing without sound");
            return std::make_shared<platform::SilentAudioDevice>(*_loop);
        }
    }

    // The first resize gives the window's size; waits count from the end of the story's loading,
    // where a headless run's clock starts.
    void startRecording(int width, int height) {
        _recorder->resize(width, height, _loop->now());
        const std::shared_ptr<platform::BulkLoader> loader = app::SingletonManager::bulkLoader();
        if (loader->isLoaded()) {
            _recorder->startClock(_loop->now());
            return;
        }
        // The listener does not keep the recorder alive, and does nothing once it is gone.
        const std::weak_ptr<PlayRecorder> recorder = _recorder;
        platform::EventLoop* loop = _loop.get();
        loader->addEventListener(
            platform::BulkLoader::COMPLETE,
            [recorder, loop](platform::Event&) {
                if (const auto r = recorder.lock()) r->startClock(loop->now());
            },
            std::weak_ptr<void>(_recorder));
    }

    // Stamps the entry with the loop's time. Callers record before they deliver the input, so an
    // entry precedes whatever the input sets off. Without a recorder the function is not called.
    void record(const std::function<void(PlayRecorder&, double)>& what) {
        if (_recorder) what(*_recorder, _loop->now());
    }

    void handle(const SDL_Event& event) {
        platform::Stage& stage = *_stage;
        switch (event.type) {
            case SDL_QUIT: _running = false; return;
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        record([&](PlayRecorder& r, double now) {
                            r.resize(std::max(event.window.data1, 1), std::max(event.window.data2, 1), now);
                        });
                        resizeStage(event.window.data1, event.window.data2);
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                        _driver->setShown(true);
                        _driver->requestRedraw();
                        break;
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED: _driver->setShown(true); break;
                    case SDL_WINDOWEVENT_HIDDEN:
                    case SDL_WINDOWEVENT_MINIMIZED: _driver->setShown(false); break;
                    case SDL_WINDOWEVENT_DISPLAY_CHANGED: followDisplayRate(); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: input([&] { stage.activate(); }); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // The Alt key's release goes to the window that took the focus.
                        _altDown = false;
                        input([&] { stage.deactivate(); });
                        break;
                    default: break;
                }
                return;
            case SDL_MOUSEMOTION:
                record([&](PlayRecorder& r, double now) {
                    r.pointer(PlayRecorder::Pointer::Move, event.motion.x, event.motion.y, now);
                });
                input([&] { stage.pointerMove(event.motion.x, event.motion.y); });
                followCursor();
                return;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_RIGHT || event.button.button == SDL_BUTTON_MIDDLE) {
                    // The other buttons act as they are let go.
                    if (event.type != SDL_MOUSEBUTTONUP) return;
                    const bool right = event.button.button == SDL_BUTTON_RIGHT;
                    record([&](PlayRecorder& r, double now) {
                        r.pointer(right ? PlayRecorder::Pointer::RightClick : PlayRecorder::Pointer::MiddleClick,
                                  event.button.x, event.button.y, now);
                    });
                    input([&] {
                        stage.otherClick(event.button.x, event.button.y,
                                         right ? platform::Stage::Button::Right : platform::Stage::Button::Middle);
                    });
                    return;
                }
                if (event.button.button != SDL_BUTTON_LEFT) return;
                record([&](PlayRecorder& r, double now) {
                    r.pointer(event.type == SDL_MOUSEBUTTONDOWN ? PlayRecorder::Pointer::Press
                                                                : PlayRecorder::Pointer::Release,
                              event.button.x, event.button.y, now);
                });
                input([&] {
                    if (event.type == SDL_MOUSEBUTTONDOWN)
                        stage.pointerDown(event.button.x, event.button.y);
                    else
                        stage.pointerUp(event.button.x, event.button.y);
                });
                followCursor();
                return;
            case SDL_MOUSEWHEEL: {
                float turned = event.wheel.preciseY;
                if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) turned = -turned;
                if (turned == 0) return;
                // Positive away from the player in the window, positive towards on the stage.
                record([&](PlayRecorder& r, double now) { r.wheel(-turned, now); });
                input([&] { stage.wheel(event.wheel.mouseX, event.wheel.mouseY, -turned); });
                return;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // F5 belongs to the author: it reloads the story and never reaches the program.
                if (event.key.keysym.sym == SDLK_F5) {
                    if (event.type == SDL_KEYDOWN && event.key.repeat == 0) reload();
                    return;
                }
                const uint32_t code = SdlKeyMap::keyCode(event.key.keysym.sym);
                if (code == 0) return;
                if (code == ALT) _altDown = event.type == SDL_KEYDOWN;
                if (event.type == SDL_KEYDOWN && togglesFullScreen(event.key)) {
                    // The window's own key: the story never sees it, so Alt+Enter does not also
                    // move the story on.
                    if (event.key.repeat == 0) toggleFullScreen();
                    return;
                }
                const uint32_t charCode = SdlKeyMap::charCode(event.key.keysym.sym, event.key.keysym.mod);
                record([&](PlayRecorder& r, double now) {
                    if (event.type == SDL_KEYDOWN)
                        r.keyDown(code, event.key.repeat != 0, now);
                    else
                        r.keyUp(code, now);
                });
                input([&] {
                    if (event.type == SDL_KEYDOWN)
                        stage.keyDown(code, event.key.repeat != 0, charCode);
                    else
                        stage.keyUp(code, charCode);
                });
                return;
            }
            case SDL_CONTROLLERDEVICEADDED:
                // Any controller SDL's mapping knows; kept open while it is plugged in.
                if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) _pads.push_back(pad);
                return;
            case SDL_CONTROLLERDEVICEREMOVED:
                for (auto it = _pads.begin(); it != _pads.end(); ++it) {
                    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == event.cdevice.which) {
                        SDL_GameControllerClose(*it);
                        _pads.erase(it);
                        break;
                    }
                }
                return;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                // The pad's buttons are the keys they stand for, so the game (and a recording)
                // sees them as keys.
                const uint32_t code = padKey(event.cbutton.button);
                if (code == 0) return;
                const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
                record([&](PlayRecorder& r, double now) {
                    if (down)
                        r.keyDown(code, false, now);
                    else
                        r.keyUp(code, now);
                });
                input([&] {
                    if (down)
                        stage.keyDown(code);
                    else
                        stage.keyUp(code);
                });
                return;
            }
            case SDL_TEXTINPUT: {
                const std::string text = event.text.text;
                record([&](PlayRecorder& r, double now) { r.text(text, now); });
                input([&] { stage.textInput(text); });
                return;
            }
            default:
                // The wake event only ends the wait; the next turn runs the posted work.
                if (event.type == _continueEvent && _script) input([&] { _script->onContinue(); });
                return;
        }
    }

    // Stage calls made for an event run under the loop's guard. Failures of present, in contrast,
    // go straight through exec to run and end the program.
    void input(const platform::EventLoop::Callback& fn) { _loop->runGuarded(fn); }

    // A: Enter (moves on, takes the focused entry); B and Start: Esc (the pause menu, and back out
    // of it); the pad: the arrows (the focus). 0 for a button that does nothing.
    static uint32_t padKey(Uint8 button) {
        switch (button) {
            case SDL_CONTROLLER_BUTTON_A: return 13;
            case SDL_CONTROLLER_BUTTON_B:
            case SDL_CONTROLLER_BUTTON_START: return 27;
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return 37;
            case SDL_CONTROLLER_BUTTON_DPAD_UP: return 38;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return 39;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return 40;
            default: return 0;
        }
    }

    // Changes come in bursts (an editor writes a file in pieces, or several files at once): the
    // first one starts a short wait, and the changes during it join the same reload.
    void scheduleReload() {
        // A running wait is not extended, so steady writing cannot put the reload off forever.
        // Changes at 0, 50 and 180 ms share the reload due at 200 ms; one at 210 ms starts a new
        // wait.
        if (_reloadTimer != 0) return;
        _reloadTimer = _loop->setTimeout(
            [this] {
                // Cleared before reloading, so a change that arrives later starts a wait of its
                // own.
                _reloadTimer = 0;
                reload();
            },
            WATCH_SETTLE_MS);
    }

    // Recorded whether F5 or a watched change asked for it, so a replay reloads at the same moment.
    void reload() {
        record([&](PlayRecorder& r, double now) { r.reload(now); });
        input([&] { _reloader->reload(_session->main()->arrivingView()); });
        _driver->requestRedraw();
    }

    // Serves both the window's size event and the script's resize hook. A size of 0 by 0 becomes 1
    // by 1. The resolution is set first, so layout code run by the stage's resize reads the new
    // value.
    void resizeStage(int width, int height) {
        width = std::max(width, 1);
        height = std::max(height, 1);
        platform::SystemInfo::setScreenResolution(width, height);
        input([&] { _stage->resize(width, height); });
        _driver->requestRedraw();
    }

    bool togglesFullScreen(const SDL_KeyboardEvent& key) const {
        if (key.keysym.sym == SDLK_F11) return true;
        // Two sources for Alt: real key events carry it as a modifier, while synthetic ones leave
        // it to the followed state.
        const bool alt = _altDown || (key.keysym.mod & KMOD_ALT) != 0;
        return alt && (key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER);
    }

    // Changes the stage alone; the window follows through the stage's FULL_SCREEN event. A switch
    // made by the story's own code therefore takes the same path.
    void toggleFullScreen() {
        const bool full = _stage->displayState() != platform::Stage::NORMAL;
        input([&] { _stage->setDisplayState(full ? platform::Stage::NORMAL : platform::Stage::FULL_SCREEN); });
    }

    // The whole screen is a borderless window over the display's bounds, not a request to a window
    // manager: without one such a request is never answered, and the window would keep its size
    // while the game laid itself out for the screen. The stage follows the size the window then
    // really has, from its resize events; leaving gives back the window's place and size.
    void followDisplayState() {
        const bool full = _stage->displayState() != platform::Stage::NORMAL;
        if (full == _wholeScreen) return;
        SDL_Window* window = _window.get();
        if (full) {
            SDL_Rect bounds;
            if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &bounds) != 0) {
                platform::Diagnostics::warning(std::string("huaben: cannot fill the screen: ") + SDL_GetError());
                return;
            }
            SDL_GetWindowPosition(window, &_windowed.x, &_windowed.y);
            SDL_GetWindowSize(window, &_windowed.w, &_windowed.h);
            SDL_SetWindowBordered(window, SDL_FALSE);
            SDL_SetWindowPosition(window, bounds.x, bounds.y);
            SDL_SetWindowSize(window, bounds.w, bounds.h);
            SDL_RaiseWindow(window);
        } else {
            SDL_SetWindowBordered(window, SDL_TRUE);
            SDL_SetWindowSize(window, _windowed.w, _windowed.h);
            SDL_SetWindowPosition(window, _windowed.x, _windowed.y);
        }
        _wholeScreen = full;
    }

    // The refresh rate of the display the window is on (unknown on some, such as a virtual one).
    void followDisplayRate() {
        SDL_DisplayMode mode;
        const int display = SDL_GetWindowDisplayIndex(_window.get());
        _driver->setDisplayRate(display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0);
    }

    void followCursor() {
        const bool hand = _stage->showsHandCursor();
        // Called after each pointer event, so SDL is bothered just when the shape really changes.
        if (hand == _handShown) return;
        _handShown = hand;
        SDL_SetCursor(hand ? _handCursor.get() : _arrowCursor.get());
    }

    // The story's icon on the window, or the program's own when the story has none or its file
    // does not decode (reported).
    void setIcon(const AssetDirectory& assets) {
        std::shared_ptr<platform::PixelData> icon;
        try {
            const std::string bytes = ProgramIcon::forStory(assets.storyIdentity(), assets.assetsDirectory());
            icon = platform::PngCodec::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "icon");
        } catch (const std::exception& error) {
            platform::Diagnostics::warning(std::string("the story's icon is not used: ") + error.what());
            const std::string_view bytes = ProgramIcon::png();
            icon = platform::PngCodec::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "icon");
        }
        showIcon(_window.get(), *icon);
    }

    SdlVideo _video;
    std::unique_ptr<SDL_Window, SdlDelete> _window;
    std::unique_ptr<SDL_Cursor, SdlDelete> _handCursor;
    std::unique_ptr<SDL_Cursor, SdlDelete> _arrowCursor;
    bool _handShown = false;
    // Followed from the key events, as the synthetic ones of the test hook carry no modifiers.
    bool _altDown = false;
    std::vector<SDL_GameController*> _pads;
    bool _wholeScreen = false;
    // Where the window stood before it filled the screen.
    SDL_Rect _windowed{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720};
    Uint32 _wakeEvent = 0;
    Uint32 _continueEvent = 0;
    std::optional<TraceLog> _trace;
    std::optional<platform::Diagnostics::Sink> _errors;
    std::shared_ptr<platform::SystemClock> _clock = std::make_shared<platform::SystemClock>();
    std::unique_ptr<platform::EventLoop> _loop;
    std::shared_ptr<platform::Stage> _stage;
    std::optional<ProgramSession> _session;
    std::optional<FrameDriver> _driver;
    std::optional<StateReport> _report;
    std::optional<DesktopScript> _script;
    std::shared_ptr<PlayRecorder> _recorder;
    std::optional<engine::StoryReloader> _reloader;
    std::unique_ptr<ErrorLog> _errorLog;
    static constexpr double WATCH_SETTLE_MS = 200;
    std::optional<platform::DirectoryWatcher> _watcher;
    platform::EventLoop::TimerId _reloadTimer = 0;
    bool _running = true;
    int _status = 0;
};

// A window run whose story is not there says so in a window of its own, on a plain screen, until
// the player closes it (the window's close button, Esc or Enter): a game started from the desktop
// would otherwise end without a word. The test hook's script drives it as it drives the game's
// window; its "state" line holds the message as the "error".
class StoryMissingWindow {
public:
    StoryMissingWindow(const CommandLine& line, const std::string& message, std::optional<StepScript> script,
                       std::ostream& out, std::ostream& err)
        : _message(message) {
        _window.reset(SDL_CreateWindow(AssetDirectory::DEFAULT_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       line.width, line.height, SDL_WINDOW_RESIZABLE));
        if (!_window) throw HostError(std::string("cannot open a window: ") + SDL_GetError());
        const std::string_view png = ProgramIcon::png();
        showIcon(_window.get(),
                 *platform::PngCodec::decode(reinterpret_cast<const uint8_t*>(png.data()), png.size(), "icon"));
        windowSurface(_window.get());
        _wakeEvent = SDL_RegisterEvents(2);
        if (_wakeEvent == static_cast<Uint32>(-1))
            throw HostError(std::string("cannot register events: ") + SDL_GetError());
        _continueEvent = _wakeEvent + 1;

        platform::Clock::setCurrent(_clock);
        _loop = std::make_unique<platform::EventLoop>(_clock);
        _loop->makeCurrent();
        const Uint32 wake = _wakeEvent;
        _loop->setWakeHandler([wake] {
            SDL_Event event{};
            event.type = wake;
            SDL_PushEvent(&event);
        });
        int width = 0, height = 0;
        SDL_GetWindowSize(_window.get(), &width, &height);
        _stage = platform::Stage::make(std::max(width, 1), std::max(height, 1));
        platform::Stage* stage = _stage.get();
        _frames =
            _loop->addFrameHandler([stage] { stage->advanceFrame(); }, [stage] { return stage->renderRequested(); });
        _stage->addChild(_screen);
        _text->setWordWrap(true);
        _text->setMultiline(true);
        _text->setSelectable(false);
        _stage->addChild(_text);
        layout(width, height);
        _driver.emplace(*_loop, *_stage);

        if (script) {
            DesktopScript::Window hooks{
                SDL_GetWindowID(_window.get()),
                _continueEvent,
                [this](int w, int h) {
                    SDL_SetWindowSize(_window.get(), w, h);
                    resize(w, h);
                },
                [this](const std::string& path) { writeWindowPicture(_window.get(), *_driver, path); },
                [this] {
                    return platform::Value(
                               platform::Map::make({{"error", platform::Value(platform::Map::make(
                                                                  {{"message", platform::Value(_message)}}))}}))
                        .toJson();
                },
                [this](int) { _running = false; },
            };
            _script.emplace(std::move(*script), *_loop, *_stage, std::move(hooks), out, err);
        }
    }

    ~StoryMissingWindow() {
        _script.reset();
        _driver.reset();
        _loop->removeFrameHandler(_frames);
        _stage.reset();
        _loop->setWakeHandler({});
        _loop.reset();
        platform::Clock::setCurrent(std::make_shared<platform::SystemClock>());
    }

    StoryMissingWindow(const StoryMissingWindow&) = delete;
    StoryMissingWindow& operator=(const StoryMissingWindow&) = delete;

    // Until the window is closed.
    void exec() {
        if (_script) _script->start();
        runEvents(_window.get(), *_driver, _running, [this](const SDL_Event& event) { handle(event); });
    }

private:
    void handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT: _running = false; return;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    resize(event.window.data1, event.window.data2);
                else if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
                    _driver->requestRedraw();
                return;
            case SDL_KEYDOWN:
                if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_RETURN ||
                    event.key.keysym.sym == SDLK_KP_ENTER)
                    _running = false;
                return;
            default:
                if (event.type == _continueEvent && _script) _loop->runGuarded([&] { _script->onContinue(); });
                return;
        }
    }

    void resize(int width, int height) {
        width = std::max(width, 1);
        height = std::max(height, 1);
        _loop->runGuarded([&] {
            _stage->resize(width, height);
            layout(width, height);
        });
        _driver->requestRedraw();
    }

    // The plain screen in the error panel's colours, the message across it, sized from the height.
    void layout(int width, int height) {
        _screen->graphics().clear();
        _screen->graphics().beginFill(0x1A0000);
        _screen->graphics().drawRect(0, 0, width, height);
        _screen->graphics().endFill();
        const double size = std::max(12.0, std::round(height * 0.03));
        _text->setDefaultTextFormat(platform::TextFormat("", size, 0xFFFFFF));
        _text->setText(_message);
        _text->setX(width * 0.08);
        _text->setY(height * 0.4);
        _text->setWidth(width * 0.84);
        _text->setHeight(height * 0.5);
    }

    std::string _message;
    std::unique_ptr<SDL_Window, SdlDelete> _window;
    Uint32 _wakeEvent = 0;
    Uint32 _continueEvent = 0;
    std::shared_ptr<platform::SystemClock> _clock = std::make_shared<platform::SystemClock>();
    std::unique_ptr<platform::EventLoop> _loop;
    std::shared_ptr<platform::Stage> _stage;
    platform::EventLoop::FrameHandlerId _frames{};
    std::shared_ptr<platform::Shape> _screen = std::make_shared<platform::Shape>();
    std::shared_ptr<platform::TextField> _text = platform::TextField::make();
    std::optional<FrameDriver> _driver;
    std::optional<DesktopScript> _script;
    bool _running = true;
};

}  // namespace

int DesktopHost::run(const CommandLine& line, std::ostream& out, std::ostream& err) {
    try {
        std::optional<StepScript> script;
        if (const char* path = std::getenv(DesktopScript::ENVIRONMENT_VARIABLE); path && *path)
            script = StepScript::load(path);
        std::optional<AssetDirectory> found;
        try {
            found.emplace(line.assets);
        } catch (const AssetDirectory::StoryMissing& missing) {
            err << "huaben: " << missing.what() << std::endl;
            // Said in the window as well, for a player who started the game from the desktop. Where
            // no window can be seen (no display: SDL's offscreen or dummy driver) or none opens, the
            // line above has said it.
            try {
                const SdlVideo video;
                prepareFonts();
                const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
                if (driver != "offscreen" && driver != "dummy")
                    StoryMissingWindow(line, missing.what(), std::move(script), out, err).exec();
            } catch (const HostError&) {}
            return 1;
        }
        const AssetDirectory& assets = *found;
        AuthorTools::applyStartMotion(line, assets);
        // Refused before the window opens, so a player never plays a game that is not recorded.
        std::shared_ptr<PlayRecorder> recorder;
        if (!line.record.empty()) {
            recorder = std::make_shared<PlayRecorder>(
                line.record, assets.storyTitle(),
                PlayRecorder::storyFingerprint(assets.assetsDirectory() + "/" + AssetDirectory::STORY), err);
        }
        Desktop desktop(line, assets, std::move(script), std::move(recorder), out, err);
        return desktop.exec();
    } catch (const StepError& error) {
        err << "huaben: " << error.what() << std::endl;
    } catch (const HostError& error) {
        err << "huaben: " << error.what() << std::endl;
    } catch (const std::exception& error) {
        err << "huaben: the program stopped: " << error.what() << std::endl;
    }
    return 1;
}

}  // namespace host
