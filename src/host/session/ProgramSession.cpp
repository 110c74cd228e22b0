#include "host/session/ProgramSession.h"

#include "Main.h"
#include "app/application/ApplicationManager.h"
#include "app/manager/KeyboardManager.h"
#include "app/manager/SingletonManager.h"
#include "app/utils/AdmobManager.h"
#include "engine/manager/Singleton.h"
#include "engine/view/PlayView.h"
#include "host/session/HostError.h"
#include "platform/assets/BulkLoader.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/AudioDevice.h"
#include "platform/media/SoundLibrary.h"
#include "platform/system/Diagnostics.h"
#include "platform/tween/TweenEngine.h"
#include "ui/ZuvelUI.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace host {

std::string ProgramSession::gameDataDirectory(const std::string& dataOption, const std::string& gameId) {
    if (!dataOption.empty()) return dataOption;
    const std::string shared = platform::FileSystem::storageDirectory();
    return gameId.empty() ? shared : (std::filesystem::path(shared) / gameId).string();
}

void ProgramSession::requireDirectory(const std::string& directory) {
    try {
        platform::FileSystem::createDirectories(directory);
    } catch (const platform::FileError& error) {
        throw HostError("the data directory cannot be used: " + std::string(error.what()));
    }
}

ProgramSession::ProgramSession(platform::EventLoop& loop, std::shared_ptr<platform::Stage> stage,
                               std::shared_ptr<platform::AudioDevice> device, Options options)
    : _stage(std::move(stage)),
      _directories(options),
      _frames(loop, *_stage),
      _sound(std::move(device)),
      _loader(options.pictureBudget),
      _program(loop, *_stage) {}

ProgramSession::~ProgramSession() = default;

ProgramSession::Directories::Directories(const Options& options) {
    if (!options.dataDirectory.empty()) {
        requireDirectory(options.dataDirectory);
        app::SingletonManager::setStoreDirectory(options.dataDirectory);
    } else if (!options.gameId.empty()) {
        // Made by the store when it first opens; one that cannot be is reported there and the game
        // plays without saving, as in the shared directory.
        try {
            app::SingletonManager::setStoreDirectory(gameDataDirectory("", options.gameId));
        } catch (const platform::FileError&) {
            // No user data directory at all: the store reports it when it opens.
        }
    }
    platform::FileSystem::setApplicationDirectory(options.applicationDirectory);
}

// The store's directory goes back to its default with the registries.
ProgramSession::Directories::~Directories() { platform::FileSystem::setApplicationDirectory(""); }

ProgramSession::Registries::~Registries() {
    app::KeyboardManager::stopListen();
    app::KeyboardManager::unregAllFunction();
    app::AdmobManager::reset();
    try {
        app::SingletonManager::shutdown();
    } catch (const std::exception& error) {
        platform::Diagnostics::error(std::string("the store did not close cleanly: ") + error.what());
    }
    engine::Singleton::shutdown();
    app::ApplicationManager::reset();
    ui::ZuvelUI::reset();
}

ProgramSession::StageFrames::StageFrames(platform::EventLoop& loop, platform::Stage& stage) : _loop(loop) {
    platform::TweenEngine::instance().attach(_loop);
    platform::Stage* s = &stage;
    // The stage needs frames only while something listens to them or a render pass is asked for.
    _handler = _loop.addFrameHandler(
        [s] { s->advanceFrame(); },
        [s] { return s->renderRequested() || s->hasEventListener(platform::Event::ENTER_FRAME); });
}

ProgramSession::StageFrames::~StageFrames() { _loop.removeFrameHandler(_handler); }

ProgramSession::SoundOutput::SoundOutput(std::shared_ptr<platform::AudioDevice> device) {
    platform::SoundLibrary& sounds = platform::SoundLibrary::instance();
    sounds.setRoot("");
    sounds.setReporter([](const std::string& problem) { platform::Diagnostics::error(problem); });
    sounds.setAudioDevice(std::move(device));
}

ProgramSession::SoundOutput::~SoundOutput() {
    platform::SoundLibrary& sounds = platform::SoundLibrary::instance();
    sounds.setAudioDevice(nullptr);
    sounds.setReporter({});
}

// The loader itself goes with the registries.
ProgramSession::LoaderSettings::LoaderSettings(uint64_t pictureBudget) {
    const std::shared_ptr<platform::BulkLoader> loader = app::SingletonManager::bulkLoader();
    loader->setReporter([](const std::string& problem) {
        // The home screen reports a story document that cannot be used, at its place in the
        // words of the story check.
        if (problem.starts_with(std::string(engine::PlayView::MAIN_XML) + ": ")) return;
        platform::Diagnostics::error(problem);
    });
    if (pictureBudget > 0) loader->setPictureBudget(pictureBudget);
}

ProgramSession::Program::Program(platform::EventLoop& loop, platform::Stage& stage) : _loop(loop), _stage(stage) {
    try {
        main = huaben::Main::create(_stage);
    } catch (...) {
        end();
        throw;
    }
}

ProgramSession::Program::~Program() { end(); }

void ProgramSession::Program::end() noexcept {
    // Leaving the program leaves the game: a story with autosave keeps where the player was.
    if (main) {
        if (const auto play = std::dynamic_pointer_cast<engine::PlayView>(main->currentView()))
            _loop.runGuarded([&] { play->autosave(); });
    }
    // Files not yet begun are dropped, so a window closed while loading goes at once.
    app::SingletonManager::bulkLoader()->shutdown();
    platform::SoundLibrary::instance().stopAll();
    _loop.waitForBackgroundWork();
    main.reset();
    _stage.removeChildren();
}

}  // namespace host
