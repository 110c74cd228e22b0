#include "engine/GameView.h"

#include "app/manager/SingletonManager.h"
#include "engine/manager/Singleton.h"
#include "engine/view/HomeView.h"
#include "platform/assets/BulkLoader.h"
#include "platform/assets/ProgressEvent.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/FileTree.h"
#include "platform/media/SoundLibrary.h"
#include "platform/system/Diagnostics.h"
#include "ui/components/Component.h"
#include "ui/tween/AnimationCore.h"

#include <string>
#include <utility>
#include <vector>

namespace engine {

const platform::ClassInfo& GameView::staticClassInfo() {
    // Runs once, on first use; the inner static keeps the registered object alive for the
    // registry.
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo i("engine::GameView", &ui::Page::staticClassInfo());
        platform::ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

GameView::GameView(platform::MapPtr dataSource) : ui::Page(std::move(dataSource)) {}

GameView::~GameView() { unsubscribeLoader(); }

// The loader usually outlives the boot view; a boot view that goes first leaves nothing behind.
void GameView::unsubscribeLoader() {
    _progressListener.reset();
    _completeListener.reset();
}

void GameView::createChildren() {
    ui::Page::createChildren();
    loadingView = ui::Component::create<LoadingView>();
    addChild(loadingView);
}

void GameView::initialize() {
    ui::Page::initialize();
    registerAssets();
    const std::shared_ptr<platform::BulkLoader> loader = app::SingletonManager::bulkLoader();
    const std::weak_ptr<void> self = weak_from_this();
    _progressListener = platform::ScopedListener(
        loader, platform::ProgressEvent::PROGRESS, [this](platform::Event& e) { onProgress(e); }, self);
    _completeListener = platform::ScopedListener(
        loader, platform::BulkLoader::COMPLETE, [this](platform::Event& e) { onComplete(e); }, self);
    // The home screen comes as soon as the story has loaded: its picture is decoded meanwhile,
    // begun before the files so that a worker takes it first.
    loader->decodeEarly(HomeView::MENU_BG);
    loader->start(LOADER_CONNECTIONS);
    // The story's end goes back to the home screen.
    _lookahead = std::make_unique<PictureLookahead>(Singleton::scriptManager(), loader,
                                                    std::vector<std::string>{HomeView::MENU_BG});
}

bool GameView::isSoundKey(std::string_view key) {
    const size_t dot = key.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view extension = key.substr(dot + 1);
    return std::find(SOUND_EXTENSIONS.begin(), SOUND_EXTENSIONS.end(), extension) != SOUND_EXTENSIONS.end();
}

void GameView::registerAssets() {
    const std::string assets = platform::FileSystem::applicationDirectory() + "/" + ASSETS_DIR;
    const std::shared_ptr<platform::BulkLoader> loader = app::SingletonManager::bulkLoader();
    platform::SoundLibrary& sounds = platform::SoundLibrary::instance();
    const auto skipped = [](const std::string& path, const std::string& reason) {
        const platform::SourcePosition where{path};
        platform::Diagnostics::warning(platform::Diagnostics::placed(where, reason + "; not read"), where);
    };
    for (const platform::FileTree::File& file : platform::FileTree::regularFiles(assets, skipped)) {
        const std::string key = std::string(ASSETS_DIR) + "/" + file.relative;
        if (isSoundKey(key)) {
            sounds.registerExternal(key, key);
        } else {
            loader->add(key);
        }
    }
}

void GameView::onProgress(platform::Event&) {}

void GameView::onComplete(platform::Event&) {
    // The home screen comes once: a later load on the shared loader is someone else's.
    unsubscribeLoader();
    ui::AnimationCore::switchView(loadingView, ui::Component::create<HomeView>());
}

}  // namespace engine
