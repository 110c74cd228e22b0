// The play screen: at once the scene that the player sees and the command set that the story
// drives.
//
// Sections: construction and elements, the 19 story commands, the input rules that move the
// story on, the pause menu, saving and restoring, layout.
//
// Building registers the story document "assets/Main.xml" (from the bulk asset loader) with the
// program's one story runner and registers the commands with its statement evaluator, so a play
// screen is ready as soon as it exists. The commands always act on the newest play screen: a
// later one registers again and replaces the earlier registrations.
//
// The commands keep the scene record (statusData) up to date, which saving copies into the
// record "default" of the persistent store together with the runner's position and document, what
// identifies the motion (SavedMotion) and the user values. Restoring darkens the screen, rebuilds
// the scene from a copy of the saved record while the screen is black (500 ms after load()), runs
// the saved motion again, found again when the story was edited since, and then dispatches a
// bubbling GameEvent "load".
//
// Errors of a motion are not caught here: they reach whoever asked for the motion (a click, the
// choice panel, the fade overlay, the restore timer). Pictures and sounds that are not there,
// and saved games that are not what save() writes, are reported as diagnostic lines and the
// story goes on.
#pragma once

#include "engine/utils/ShakeManager.h"
#include "engine/view/FadeView.h"
#include "engine/view/OptionsPanel.h"
#include "engine/view/PauseMenuView.h"
#include "platform/core/Value.h"
#include "platform/display/Bitmap.h"
#include "platform/time/EventLoop.h"
#include "ui/components/Button.h"
#include "ui/components/DisplayResizer.h"
#include "ui/components/Label.h"
#include "ui/components/Page.h"
#include "ui/components/TextArea.h"

#include <memory>
#include <source_location>
#include <string>

namespace engine {

class PlayView : public ui::Page {
public:
    // The story document, registered with the runner under its asset key.
    static constexpr const char* MAIN_XML = "assets/Main.xml";
    // Milliseconds per typed character of a line.
    static constexpr int TALK_INTERVAL = 50;
    // How long after load() the scene is rebuilt: the moment the restore's fade is black.
    static constexpr double LOAD_SCENE_DELAY_MS = 500;
    static constexpr double SAVE_TIP_FADE_SEC = 0.5;
    static constexpr double SAVE_TIP_HOLD_SEC = 1;
    // Passes of a piece of music, and of a sound effect.
    static constexpr int MUSIC_PASSES = 9999;
    static constexpr int SOUND_PASSES = 1;
    // The pause menu's entries.
    static constexpr const char* MENU_CONTINUE = "继续";
    static constexpr const char* MENU_SAVE = "保存";
    static constexpr const char* MENU_LOAD = "读取";
    static constexpr const char* MENU_QUIT = "退出";

    // Makes every element; Component::create then builds the screen. Use Component::create.
    explicit PlayView(platform::MapPtr dataSource = nullptr);
    ~PlayView() override;

    // ---- elements, bottom to top as built ----

    const ui::DisplayResizerPtr bg;
    const ui::TextAreaPtr dialogText;
    const ui::DisplayResizerPtr charView;
    const ui::LabelPtr nameLable;
    const FadeViewPtr fadeView;
    const ui::DisplayResizerPtr picView;
    const ui::ButtonPtr pauseBtn;
    const ui::LabelPtr saveTipLabel;
    const OptionsPanelPtr optionsPanel;
    const PauseMenuViewPtr pauseMenuView;
    // Not a child: it shakes the play screen itself.
    const ShakeManagerPtr shakeManager;

    // ---- the story commands (each also registered under its own name) ----

    // Shows a line: records it, shows the dialogue box, shows the name plate with `charName`
    // unless it is empty, sets the click-advance flag and types `content` at TALK_INTERVAL.
    // Throws std::invalid_argument, changing nothing, when the speaker is none (null or undefined).
    void talk(const platform::Value& charName = "", const platform::Value& content = "", bool clickNext = true);
    void hideTalk();
    // Shows the picture of `name` as the background; nothing, but still taking clicks, when the
    // loader has none.
    void changeBg(const platform::Value& name = "");
    // A non-empty name replaces the character's picture; any name shows the character view.
    void showChar(const platform::Value& name = "");
    void hideChar();
    void showPic(const platform::Value& name = "");
    void hidePic();
    // Shows and enables the choice panel, gives it the list (which must be an array: otherwise
    // the panel's std::invalid_argument comes through, with the panel shown and its old buttons
    // kept), then sets the click-advance flag.
    void showOptions(const platform::Value& opts = platform::Value(), bool clickNext = false);
    // Fades in seconds; each lifts the overlay to the top and ignores next inputs until it ends.
    void fadeIn(double duration = 0.5);
    void fadeOut(double duration = 0.5);
    void fadeOutIn(double duration = 1);
    // Amplitude in pixels, delay in milliseconds, number of jumps.
    void startShake(double value = 10, double delay = 50, double repeatCount = 5);
    // Plays `url` at `volume` from `startTime` ms, looping; other sounds go on playing.
    void playMusic(const platform::Value& url = "", double volume = 1, double startTime = 0);
    void playSound(const platform::Value& url = "");
    // Records the music as stopped whatever `url` is, and stops `url`.
    void stopMusic(const platform::Value& url = "");
    void stopAllSounds();
    // The user value under `key`; null when there is none.
    platform::Value getValue(const platform::Value& key) const;
    void setValue(const platform::Value& key, const platform::Value& value);
    // Stops every sound and switches to a new home screen.
    void gameOver();

    // ---- the story ----

    // Runs motion 0 of the shipped document. Clears neither the record nor the user values.
    void start();
    void hideOptions();

    // The player's last choice on this play screen; null before the first. Writing it does not
    // change what motions read as `lastSelect` (the runner's context).
    const platform::Value& lastSelect() const { return _lastSelect; }
    void setLastSelect(const platform::Value& text) { _lastSelect = text; }
    const platform::Value& getLastSelect() const { return _lastSelect; }

    // The next input (a click on the background or the dialogue box): ignored while a fade
    // runs; completes a line being typed; otherwise runs the next motion when the click-advance
    // flag allows.
    void onNext();
    // The choice input: hides the panel, remembers the choice, gives the runner a new context
    // holding only "lastSelect" and runs the next motion. Counts during fades and typing.
    void onSelect(const platform::Value& text);
    // The end of a fade: runs the next motion, unless the fade was a restore's.
    void onFadeComplete();

    // The live scene record and user values.
    const platform::MapPtr& statusData() const { return _statusData; }
    const platform::MapPtr& userValues() const { return _userValues; }
    bool clickNext() const { return _clickNext; }
    bool isFading() const { return _isFading; }
    bool isLoading() const { return _isLoading; }

    // ---- the pause menu ----

    void showPauseMenu();
    void hidePauseMenu();
    // The pause menu's choice: continue, save, restore or quit; any other text does nothing.
    void onPauseMenuView(const platform::Value& text);

    // ---- saving and restoring ----

    // Writes the position, the document name, what identifies the motion, and copies of the
    // record (with the music's position) and of the user values into the record "default", flushes it once and shows the
    // save tip. A store that cannot write is reported and no tip is shown.
    void save();
    // Without a saved game: start(). Otherwise fades out and in over 1 s and rebuilds the scene
    // at the black moment. A second load() before that moment takes the place of the first.
    void load();
    // Clears the scene, restores copies of the saved record and user values, rebuilds the scene
    // from them, runs the saved motion again (where the edited story now has it, reported when it
    // moved) and dispatches "load".
    void loadScene();

    // Puts the edited story `document` in place of the one playing and continues at the same
    // motion, found again as a saved game's is (MotionLocator; a move is reported): the scene is
    // rebuilt from the live record, with the music where it is, the user values and lastSelect
    // stay, and no fade runs. Before the story started, or while a restore is under way (which
    // then runs the new story), only the document is replaced. Throws std::runtime_error,
    // changing nothing, for a document that is not a well-formed story. When the motion to run
    // again does not compile, it is reported at its line of the story file, the story that was
    // playing is put back and goes on, and false is given.
    bool reloadStory(const platform::XmlDocumentPtr& document);

    // ---- layout ----

    // The page's layout, then the dialogue box at once, and the name plate and the character
    // view standing on its top edge.
    void calcSize() override;

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();

protected:
    void createChildren() override;

private:
    void registerStoryDocument();
    void registerCommands();
    void startFade(void (FadeView::*fade)(double), double duration);
    void showSaveTip();
    // The picture the loader holds under `name`; a transparent one (reported) when it holds none.
    platform::BitmapPtr pictureOf(const platform::Value& name,
                                  std::source_location where = std::source_location::current()) const;
    // Shows `url` on the sound library, reporting a sound that will not play.
    void playNamed(const platform::Value& url, double volume, double startMs, int passes,
                   std::source_location where = std::source_location::current());
    void cancelLoadScene();
    // Clears the scene and builds it again from `status`, which becomes the scene record; damaged
    // entries are reported as the diagnostic lines of `here`.
    void rebuildScene(platform::MapPtr status, std::source_location here);

    platform::MapPtr _statusData = platform::Map::make();
    platform::MapPtr _userValues = platform::Map::make();
    platform::Value _lastSelect = platform::Value::null();
    bool _clickNext = true;
    bool _isFading = false;
    bool _isLoading = false;
    bool _gameOver = false;  // quitting: the slide away has begun, the story is over here

    std::weak_ptr<platform::EventLoop> _loadSceneLoop;
    platform::EventLoop::TimerId _loadSceneTimer = 0;
};

using PlayViewPtr = std::shared_ptr<PlayView>;

}  // namespace engine
