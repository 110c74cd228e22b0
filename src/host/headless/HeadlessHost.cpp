#include "host/headless/HeadlessHost.h"

#include "Main.h"
#include "app/manager/SingletonManager.h"
#include "engine/StoryReloader.h"
#include "host/headless/KeyCodes.h"
#include "host/session/AssetDirectory.h"
#include "host/session/AuthorTools.h"
#include "host/session/ButtonLocator.h"
#include "host/session/ErrorLog.h"
#include "host/session/FrameDriver.h"
#include "host/session/HostError.h"
#include "host/session/PlayRecorder.h"
#include "host/session/ProgramSession.h"
#include "host/session/StateReport.h"
#include "host/session/StepScript.h"
#include "host/session/StepText.h"
#include "host/session/TraceLog.h"
#include "platform/codec/PngCodec.h"
#include "platform/core/Clock.h"
#include "platform/display/Stage.h"
#include "platform/media/SilentAudioDevice.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/SystemInfo.h"
#include "platform/text/FontContext.h"
#include "platform/time/EventLoop.h"
#include "ui/components/Button.h"

#include <optional>

namespace host {

namespace {

// Installs the virtual clock and gives the program-wide clock and screen size back afterwards.
class VirtualTime {
public:
    // The screen size is read here, before Run sets its own, so that the destructor has the
    // earlier values to put back.
    VirtualTime()
        : clock(std::make_shared<platform::VirtualClock>()),
          _savedWidth(platform::SystemInfo::screenResolutionX()),
          _savedHeight(platform::SystemInfo::screenResolutionY()) {
        platform::Clock::setCurrent(clock);
    }
    ~VirtualTime() {
        platform::SystemInfo::setScreenResolution(_savedWidth, _savedHeight);
        // This installs a new SystemClock; the clock object that was current before is not kept.
        platform::Clock::setCurrent(std::make_shared<platform::SystemClock>());
    }
    VirtualTime(const VirtualTime&) = delete;
    VirtualTime& operator=(const VirtualTime&) = delete;

    // Run gives this same object to its event loop, so the loop and the program-wide clock show
    // the same time.
    const std::shared_ptr<platform::VirtualClock> clock;

private:
    int _savedWidth;
    int _savedHeight;
};

// The program and its surroundings for one headless run; members are made in this order and
// taken down in the reverse one.
class Run {
public:
    Run(const CommandLine& line, const AssetDirectory& assets, std::ostream& out, std::ostream& err)
        : _out(out), _trace(&err) {
        _loop = std::make_unique<platform::EventLoop>(_time.clock);
        _loop->makeCurrent();
        _loop->setBackgroundPolicy(platform::BackgroundPolicy::FinishBeforeClockMoves);
        _loop->setErrorReporter([](const std::string& message) { AuthorTools::reportUncaught(message); });
        // The stage is the whole display, as a window's area is.
        platform::SystemInfo::setScreenResolution(line.width, line.height);
        _stage = platform::Stage::make(line.width, line.height);
        _session.emplace(
            *_loop, _stage, std::make_shared<platform::SilentAudioDevice>(*_loop),
            ProgramSession::Options{assets.applicationDirectory(), line.data, assets.gameId(), line.pictureBudget});
        // After the session, which sets the application directory whose files it looks at.
        _reloader.emplace();
        // The panel's reload waits for the click that asked for it to be over.
        _errorLog = AuthorTools::reportStoryFaults(
            line, [this] { _loop->setTimeout([this] { _reloader->reload(_session->main()->arrivingView()); }, 0); });
        _report.emplace(*_session->main(), _trace);
        _driver.emplace(*_loop, *_stage);
        _pointer = {line.width / 2.0, line.height / 2.0};
        _driver->setWholeRedraw(line.fullRedraw);
        // The picture is kept up to date frame by frame, as a window keeps it.
        _loop->addFrameHandler([this] { _driver->drawIfDue(); });
    }

    // Carries out every step up to the end or a "quit"; throws StepError for a step that fails.
    void execute(const StepScript& script) {
        for (const Step& step : script.steps()) {
            // Steps after a quit are not run, and the run still counts as a success.
            if (step.kind == Step::Kind::Quit) return;
            perform(script, step);
        }
    }

private:
    void perform(const StepScript& script, const Step& step) {
        platform::Stage& stage = *_stage;
        switch (step.kind) {
            case Step::Kind::Wait: _loop->advance(step.ms); break;
            case Step::Kind::Click:
                if (step.button == Step::Button::Left) {
                    click(step.x, step.y);
                } else {
                    _pointer = {step.x, step.y};
                    const auto button = step.button == Step::Button::Right ? platform::Stage::Button::Right
                                                                           : platform::Stage::Button::Middle;
                    input([&] { _stage->otherClick(step.x, step.y, button); });
                }
                break;
            case Step::Kind::Press:
                _pointer = {step.x, step.y};
                input([&] { stage.pointerDown(step.x, step.y); });
                break;
            case Step::Kind::Release:
                _pointer = {step.x, step.y};
                input([&] { stage.pointerUp(step.x, step.y); });
                break;
            case Step::Kind::Move:
                _pointer = {step.x, step.y};
                input([&] { stage.pointerMove(step.x, step.y); });
                break;
            case Step::Kind::Tap: {
                const ui::Button* button = ButtonLocator::find(stage, step.text);
                if (!button)
                    throw script.errorAt(step, "no visible button is captioned '" + StepText::shown(step.text) + "'");
                const platform::Point centre = ButtonLocator::centreOf(*button, stage);
                click(centre.x, centre.y);
                break;
            }
            case Step::Kind::Key: {
                const uint32_t charCode = KeyCodes::charCodeOf(step.keyCode);
                input([&] { stage.keyDown(step.keyCode, false, charCode); });
                input([&] { stage.keyUp(step.keyCode, charCode); });
                break;
            }
            case Step::Kind::KeyDown:
                input([&] { stage.keyDown(step.keyCode, step.repeat, KeyCodes::charCodeOf(step.keyCode)); });
                break;
            case Step::Kind::KeyUp:
                input([&] { stage.keyUp(step.keyCode, KeyCodes::charCodeOf(step.keyCode)); });
                break;
            case Step::Kind::Wheel: input([&] { stage.wheel(_pointer.x, _pointer.y, step.deltaY); }); break;
            case Step::Kind::Type: input([&] { stage.textInput(step.text); }); break;
            case Step::Kind::Resize:
                platform::SystemInfo::setScreenResolution(step.width, step.height);
                input([&] { stage.resize(step.width, step.height); });
                break;
            case Step::Kind::Shot: try { platform::PngCodec::encodeFile(_driver->drawNow(), step.text);
                } catch (const std::exception& error) {
                    throw script.errorAt(step, "cannot write the picture '" + step.text + "': " + error.what());
                }
                break;
            case Step::Kind::State: _out << _report->line(_loop->now()) << std::endl; break;
            case Step::Kind::Reload: input([&] { _reloader->reload(_session->main()->arrivingView()); }); break;
            case Step::Kind::Quit: break;
        }
    }

    void click(double x, double y) {
        // The position is kept so that a later wheel step turns where this click was made.
        _pointer = {x, y};
        input([&] { _stage->pointerDown(x, y); });
        input([&] { _stage->pointerUp(x, y); });
    }
    // Input is handled as the loop handles it: an error that escapes is reported and the run goes on.
    void input(const platform::EventLoop::Callback& fn) { _loop->runGuarded(fn); }

    std::ostream& _out;
    VirtualTime _time;
    TraceLog _trace;
    std::unique_ptr<platform::EventLoop> _loop;
    std::shared_ptr<platform::Stage> _stage;
    std::optional<ProgramSession> _session;
    std::optional<StateReport> _report;
    std::optional<FrameDriver> _driver;
    // Where the last pointer step left the pointer, which the wheel turns at; the stage's
    // centre before any.
    platform::Point _pointer;
    std::optional<engine::StoryReloader> _reloader;
    std::unique_ptr<ErrorLog> _errorLog;
};

}  // namespace

int HeadlessHost::run(const CommandLine& line, std::ostream& out, std::ostream& err) {
    try {
        // Read while the story and its files load; the first text laid out waits for it.
        platform::FontContext::prepare();
        const StepScript script = StepScript::load(line.steps);
        const AssetDirectory assets(line.assets);
        AuthorTools::applyStartMotion(line, assets);
        PlayRecorder::checkStory(line.steps, assets.assetsDirectory() + "/" + AssetDirectory::STORY, err);
        Run run(line, assets, out, err);
        run.execute(script);
        return 0;
    } catch (const StepError& error) {
        err << "huaben: " << error.what() << std::endl;
    } catch (const HostError& error) {
        err << "huaben: " << error.what() << std::endl;
    } catch (const std::exception& error) {
        err << "huaben: the run stopped: " << error.what() << std::endl;
    }
    return 1;
}

}  // namespace host
