// The boot view: a page that fills the stage, lives for the whole run and holds the current
// screen. Every screen switch puts the new screen into the old one's parent, so the loading
// screen, each home screen and each play screen are its children in turn, and the events they
// bubble (a restore's "load") reach it.
//
// Building adds the loading screen and starts loading every file under the application
// directory's "assets/": files whose extension is exactly "mp3", "ogg" or "opus" are registered
// with the sound library under their asset key, every other file is added to the bulk loader, which loads one
// file after another. When the loader reports "complete" the loading screen gives way to a new
// home screen. For the whole run it has the pictures of the coming motions decoded ahead.
#pragma once

#include "engine/utils/PictureLookahead.h"
#include "engine/view/LoadingView.h"
#include "platform/assets/BulkLoader.h"
#include "platform/core/Value.h"
#include "platform/events/Event.h"
#include "platform/events/ScopedListener.h"
#include "ui/components/Page.h"

#include <array>
#include <memory>
#include <string_view>

namespace engine {

class GameView : public ui::Page {
public:
    // The directory under the application directory whose files are loaded at start.
    static constexpr const char* ASSETS_DIR = "assets";
    // The extensions, compared exactly, of the files that are sounds.
    static constexpr std::array<std::string_view, 3> SOUND_EXTENSIONS{"mp3", "ogg", "opus"};
    // Whether the asset `key` goes to the sound manager rather than the bulk loader: the one rule
    // for the boot, a reload and the story check.
    static bool isSoundKey(std::string_view key);
    static constexpr int LOADER_CONNECTIONS = 1;

    // Use Component::create.
    explicit GameView(platform::MapPtr dataSource = nullptr);
    ~GameView() override;

    // Made in createChildren; it leaves the view when the home screen has slid in.
    LoadingViewPtr loadingView;

    // The bulk loader's notifications: progress is ignored; completion switches to the home screen.
    void onProgress(platform::Event& event);
    void onComplete(platform::Event& event);

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();

protected:
    void createChildren() override;
    void initialize() override;

private:
    // Registers every file under the assets directory with the sound library or the loader.
    void registerAssets();
    void unsubscribeLoader();

    std::weak_ptr<platform::BulkLoader> _loader;
    platform::ScopedListener _progressListener;
    platform::ScopedListener _completeListener;
    // Decodes the pictures of the coming motions while the story runs.
    std::unique_ptr<PictureLookahead> _lookahead;
};

using GameViewPtr = std::shared_ptr<GameView>;

}  // namespace engine
