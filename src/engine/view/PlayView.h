// The play screen: the elements that show a game and the story commands that change it.
//
// Three parts make it. The game itself (GameModel) holds what a saved game, a restore or a
// reload needs: the scene record, the user values, the backlog, the last choice, auto and skip,
// the lines read. This view shows that model and knows nothing of how it is saved. Its input
// (PlayInput) turns keys, the wheel and clicks into the player's actions, which the view carries
// out as the moment allows.
//
// Building registers the story document "assets/Main.xml" (from the bulk asset loader) with the
// program's one story runner and registers the commands of StoryCommands with its statement
// evaluator, so a play screen is ready as soon as it exists. The commands always act on the
// newest play screen: a later one registers again and replaces the earlier registrations.
//
// Saving writes the model with the runner's position into the record "default" of the
// persistent store. Restoring darkens the screen, reads the model back from that record and
// rebuilds the scene while the screen is black (500 ms after load()), runs the saved motion
// again, found again when the story was edited since, and then dispatches a bubbling GameEvent
// "load".
//
// The keys and the wheel move the story exactly where a click would (Enter, keypad Enter,
// PageDown, the wheel turned down), open the pause menu (Esc), the backlog (PageUp, the wheel
// turned up), and turn auto (A) and skip (Ctrl held, Tab) on and off. Auto and skip move the
// story on by themselves through the same rules as the next input, and never while a fade, a
// restore, the pause menu or the backlog holds it. Skip passes only lines read in any game, as
// the store's record "read" remembers them.
//
// Errors of a motion are not caught here: they reach whoever asked for the motion (a click, the
// choice panel, the fade overlay, the restore timer). Pictures and sounds that are not there are
// reported with their place in the story, and the story goes on. A saved game that is not what
// save() writes is restored as far as it can be read, and each damaged entry is reported as a
// warning.
#pragma once

#include "app/manager/SharedObjectProxy.h"
#include "engine/StoryOptions.h"
#include "engine/input/PlayInput.h"
#include "engine/model/GameModel.h"
#include "engine/model/Rollback.h"
#include "engine/utils/GameSettings.h"
#include "engine/utils/SaveSlots.h"
#include "engine/utils/ShakeManager.h"
#include "engine/view/BacklogView.h"
#include "engine/view/ButtonFocus.h"
#include "engine/view/CharacterStage.h"
#include "engine/view/ConfirmDialog.h"
#include "engine/view/ErrorPanel.h"
#include "engine/view/FadeView.h"
#include "engine/view/OptionsPanel.h"
#include "engine/view/PauseMenuView.h"
#include "engine/view/PictureDissolve.h"
#include "engine/view/QuickMenu.h"
#include "engine/view/SettingsScreen.h"
#include "engine/view/SlotScreen.h"
#include "platform/assets/PictureCache.h"
#include "platform/core/Value.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Shape.h"
#include "platform/system/Diagnostics.h"
#include "platform/time/EventLoop.h"
#include "ui/components/Button.h"
#include "ui/components/DisplayResizer.h"
#include "ui/components/Label.h"
#include "ui/components/Page.h"
#include "ui/components/TextArea.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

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
    // What the save tip says after a save, and after one that failed.
    static constexpr const char* SAVE_TIP_SAVED = "已保存!";
    static constexpr const char* SAVE_TIP_FAILED = "保存失败";
    // Passes of a piece of music, and of a sound effect.
    static constexpr int MUSIC_PASSES = 9999;
    static constexpr int SOUND_PASSES = 1;
    // The pause menu's entries.
    static constexpr const char* MENU_CONTINUE = "继续";
    static constexpr const char* MENU_SAVE = "保存";
    static constexpr const char* MENU_LOAD = "读取";
    static constexpr const char* MENU_SETTINGS = "设置";
    static constexpr const char* MENU_QUIT = "退出";
    // Auto waits this long after a line is fully shown, and AUTO_PAUSE_PER_CHAR_MS more per
    // character of the line, before it moves on.
    static constexpr double AUTO_PAUSE_MS = 1000;
    static constexpr double AUTO_PAUSE_PER_CHAR_MS = 50;
    // Skip passes one line in this time.
    static constexpr double SKIP_INTERVAL_MS = 50;
    static constexpr const char* AUTO_MARK = "自动";
    static constexpr const char* SKIP_MARK = "快进";

    // Makes every element; Component::create then builds the screen. Use Component::create.
    explicit PlayView(platform::MapPtr dataSource = nullptr);
    ~PlayView() override;

    // ---- elements, bottom to top as built ----

    const ui::DisplayResizerPtr bg;
    const ui::TextAreaPtr dialogText;
    const ui::DisplayResizerPtr charView;
    // The characters shown by name, on the same edge as the character view.
    const CharacterStagePtr characters;
    const ui::LabelPtr nameLable;
    const FadeViewPtr fadeView;
    const ui::DisplayResizerPtr picView;
    const ui::ButtonPtr pauseBtn;
    const ui::LabelPtr saveTipLabel;
    const OptionsPanelPtr optionsPanel;
    const PauseMenuViewPtr pauseMenuView;
    // Hidden until the player asks for them.
    const BacklogViewPtr backlogView;
    const ui::LabelPtr autoMark;
    const ui::LabelPtr skipMark;
    // Black around the screen, outside it, where a shake moves the screen away from the stage's
    // edges; shown while it shakes.
    const std::shared_ptr<platform::Shape> shakeBand = std::make_shared<platform::Shape>();
    // Not a child: it shakes the play screen itself.
    const ShakeManagerPtr shakeManager;

    // ---- the story commands (each also registered under its own name) ----

    // Shows a line: records it, shows the dialogue box, shows the name plate with `charName`
    // unless it is empty, sets the click-advance flag and types `content` at TALK_INTERVAL.
    // Throws std::invalid_argument, changing nothing, when the speaker is none (null or undefined).
    void talk(const platform::Value& charName = "", const platform::Value& content = "", bool clickNext = true);
    void hideTalk();
    // Shows the picture of `name` as the background; nothing, but still taking clicks, when the
    // loader has none. With `options.dissolve` (seconds) the old background dissolves into it.
    void changeBg(const platform::Value& name = "", const platform::Value& options = platform::Value());
    // A non-empty name replaces the character's picture; any name shows the character view.
    void showChar(const platform::Value& name = "");
    void hideChar();
    void showPic(const platform::Value& name = "", const platform::Value& options = platform::Value());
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

    // Shows the character `name` with `picture` at `place` (CharacterStage::fractionOf; undefined
    // keeps a shown character's place, a new one stands at the centre); "" keeps a shown
    // character's picture. `options.dissolve` dissolves the change. Throws std::invalid_argument,
    // changing nothing, for an empty name, a place that is none, bad options, or "" for a
    // character not shown.
    void show(const platform::Value& name, const platform::Value& picture = "",
              const platform::Value& place = platform::Value(), const platform::Value& options = platform::Value());
    void hide(const platform::Value& name, const platform::Value& options = platform::Value());
    // Plays `url` once as the line's voice, in place of the voice before; it stops when the story
    // moves on, and auto waits for it to end. "" only stops the voice.
    void voice(const platform::Value& url = "");
    // The voice playing; null when none is.
    platform::Value playingVoice() const;
    // Whether a dissolve runs (a click completes it).
    bool dissolving() const;

    // ---- the story ----

    // Runs motion 0 of the shipped document. Clears neither the record nor the user values.
    void start();
    // Where start() begins a new game: the motion with this key, or at this position when it is
    // a whole number; empty (the default) is the story's first motion. A key or position the
    // story does not have makes start() throw std::runtime_error naming it. For an author who
    // checks one scene; it lasts for the program run.
    static void setStartMotion(std::string keyOrNumber);
    void hideOptions();

    // The author's error panel: shown over the screen on each fault of the story when `shown`
    // (a build tree, --watch, --dev), with its reload button when `reload` is given. It lasts for
    // the program run.
    static void setErrorPanel(bool shown, std::function<void()> reload = {});
    // Whether the error panel is shown, and its reload (empty without one), as set last.
    static bool errorPanelShown();
    static const std::function<void()>& errorPanelReload();
    // The story's fault since the story last moved on: an error reported at a line of the story
    // while a motion ran, or a choice after which the story cannot move on; none without one.
    const std::optional<ErrorPanel::Fault>& storyFault() const { return _fault; }

    // The player's last choice on this play screen; null before the first. Writing it does not
    // change what motions read as `lastSelect` (the runner's context).
    const platform::Value& lastSelect() const { return _model.lastSelect(); }
    void setLastSelect(const platform::Value& text) { _model.setLastSelect(text); }
    const platform::Value& getLastSelect() const { return _model.lastSelect(); }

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
    const platform::MapPtr& statusData() const { return _model.scene().record(); }
    const platform::MapPtr& userValues() const { return _model.userValues(); }
    bool clickNext() const { return _model.clickNext(); }
    bool isFading() const { return _isFading; }
    bool isLoading() const { return _isLoading; }

    // ---- the pause menu ----

    void showPauseMenu();
    void hidePauseMenu();
    // The pause menu's choice: continue, save, restore or quit; any other text does nothing.
    void onPauseMenuView(const platform::Value& text);

    // ---- keys, the wheel, the backlog, auto and skip ----

    // A key from the stage, in the key codes of platform::KeyEvent; `repeat` for the repeats of a
    // held key, which only scroll the backlog and move the story on.
    void onKeyDown(uint32_t keyCode, bool repeat = false) { _input.keyDown(keyCode, repeat); }
    void onKeyUp(uint32_t keyCode) { _input.keyUp(keyCode); }
    // The wheel, in notches: negative up (the backlog), positive down (the next input, or
    // scrolling the backlog down and closing it at its end). Each turn of a whole notch or more
    // is one input; the backlog scrolls by the notches.
    void onWheel(double deltaY) { _input.wheel(deltaY); }
    // What a player's action does now (PlayInput).
    void perform(const PlayInput::Command& command);

    // The game this screen shows.
    const GameModel& model() const { return _model; }
    const ErrorPanelPtr& errorPanel() const { return _errorPanel; }

    // The lines of this game so far; a restore replaces it with the saved one.
    const Backlog& backlog() const { return _model.backlog(); }
    // Opens the backlog page at its newest line; nothing while the screen fades, restores or
    // quits, or while the pause menu is open.
    void showBacklog();
    void hideBacklog();
    bool backlogShown() const { return backlogView->visible(); }
    // H and the middle button hide the text box, the name plate, the choices, the pause button and
    // the marks, so that the picture shows alone; the next click or key brings them back and does
    // nothing else. Auto and skip wait meanwhile.
    void hideText();
    void showText();
    bool textHidden() const { return _textHidden; }
    // The caption of the button the keys focused, on the pause menu or among the choices.
    std::optional<std::string> focusedCaption() const;

    bool autoOn() const { return _model.autoOn(); }
    void setAuto(bool on);
    // Whether skip is on, held by Ctrl or turned on by Tab.
    bool skipping() const { return _model.skipping(); }

    // ---- saving and restoring ----

    // Writes the model at the runner's position, with the music's position, into the record
    // "default" in one step (GameModel::write), and shows the save tip. A save is all or nothing: when a copy, the encoding or the
    // write fails, the record in memory and on disk keeps the previous save, the failure is
    // reported and the tip says so.
    void save();
    // With slots: saves into slot `slot` (1 to N, or SaveSlots::QUICK) with the time, the line
    // and a picture of the screen; without, the one saved game whatever `slot` is.
    void saveTo(int slot);
    // Restores slot `slot` as load() restores the saved game.
    void loadFrom(int slot);
    // With autosave on: saves into the autosave slot, without a tip. Called at every choice
    // offered and when the player leaves the game (退出, the window closed, the program stopped).
    void autosave();
    // The story's own options, from its root element.
    const StoryOptions& options() const { return _options; }
    // What each slot 1 to N holds.
    std::vector<SaveSlots::Slot> slots();
    // The slot screen, while it is open; null otherwise.
    SlotScreenPtr slotScreen() const { return _slotScreen && _slotScreen->parent() ? _slotScreen : nullptr; }
    // The player's settings: the defaults in a story without settings="true".
    const GameSettings& settings() const { return _settings; }
    // The settings screen, while it is open; null otherwise.
    SettingsScreenPtr settingsScreen() const {
        return _settingsScreen && _settingsScreen->parent() ? _settingsScreen : nullptr;
    }
    // Opens the settings screen, in a story with settings="true".
    void openSettings();
    // The quick menu; null in a story without one.
    const QuickMenuPtr& quickMenu() const { return _quickMenu; }
    // The question asked, while it is asked; null otherwise.
    ConfirmDialogPtr question() const { return _confirm && _confirm->parent() ? _confirm : nullptr; }
    // Whether the slot screen, the settings screen or a question lies over the game and takes the keys.
    bool covered() const { return slotScreen() || settingsScreen() || question(); }
    // Without a saved game, or with another game's (which stays as it is): start(). Otherwise
    // fades out and in over 1 s and rebuilds the scene at the black moment. A second load()
    // before that moment takes the place of the first.
    void load();
    // Clears the scene, reads the model back from the saved game (GameModel::read), rebuilds the
    // scene from it, runs the saved motion again (where the edited story now has it, reported
    // when it moved) and dispatches "load".
    void loadScene();

    // With rollback on: shows the line before the one shown, restored as a saved game is, or the
    // next one along the lines stepped back over; false when there is no such line or the play
    // screen is busy (a fade, a restore, a menu, the backlog).
    bool rollBack();
    bool rollForward();
    // How many steps back are possible from the line shown.
    size_t rollbackSteps() const { return _rollback.stepsBack(); }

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
    // The steps of building: the scene's elements, the controls over them, the input's routes.
    void buildScene();
    void buildControls();
    void connectInput();
    void registerStoryDocument();
    void registerCommands();
    void startFade(void (FadeView::*fade)(double), double duration);
    void showSaveTip(const char* text);
    // The picture the loader holds under `name`; a transparent one (reported) when it holds none.
    platform::BitmapPtr pictureOf(const platform::Value& name) const;
    // Shows `url` on the sound library, reporting a sound that will not play.
    void playNamed(const platform::Value& url, double volume, double startMs, int passes);
    // Notes in the scene record where the music playing is now.
    void keepMusicTime();
    // The runner's position.
    static GameModel::Position position();
    void cancelLoadScene();
    // Holds the pictures of the lines a rollback step would show, so that the step finds them.
    void holdPicturesAround();
    // Holds the pictures a saved scene record shows (its background, character, picture and
    // characters by name).
    static std::vector<platform::PictureCache::Hold> holdScenePictures(const platform::Value& scene);
    void listenToStage();
    // The next input from a key or the wheel: what a click on the dialogue box does, when one
    // would reach it.
    void nextFromKeys();
    // Whether the story would move on by a click now, with the line fully shown; what auto
    // waits for.
    bool waitsForNext() const;
    // Whether the choice panel shows at least one choice.
    bool choiceShown() const;
    // Remembers that the player passed the current motion.
    void markRead();
    // The story moves on to its next motion: the voice stops, the motion is marked read and runs.
    void moveOn();
    void stopVoice();
    void completeDissolves();
    void armAuto();
    void onAutoTimer();
    void updateSkip();
    void stopSkip();
    void onSkipTick();
    platform::EventLoop::TimerId startTimer(platform::EventLoop::Callback fn, double delayMs);
    void clearTimer(platform::EventLoop::TimerId& timer);
    // Clears the scene and builds it again from `status`, which becomes the scene record; damaged
    // entries are reported as the diagnostic lines of `here`.
    void rebuildScene(platform::MapPtr status, std::source_location here);
    void drawShakeBand();
    // Stages the scene a player has on reaching motion `index` by the shortest path.
    void stageArrival(size_t index);
    void drawBackgroundHitArea();
    // The pause button, the save tip and the marks: sized from the stage's height, at building
    // and after each resize, as a program started at that size sizes them.
    void sizeFromStage();

    GameModel _model;
    PlayInput _input;
    // The arrows' focus over the choices and over the pause menu's entries.
    ButtonFocus _choiceFocus;
    ButtonFocus _menuFocus;
    // The home screen's picture, held decoded while the pause menu offers the way back to it.
    platform::PictureCache::Hold _homePicture;
    // The focus the arrows, Enter and the number keys work now; none outside a menu or a choice.
    ButtonFocus* focusTarget();
    bool _textHidden = false;
    StoryOptions _options;
    Rollback _rollback;
    // The game as a save would write it now, with the music's position.
    platform::MapPtr snapshot();
    // The motions of the document playing; none when it cannot be read.
    std::shared_ptr<const ScriptManager::MotionList> motionsPlaying() const;
    // Reads the model back from `saved`, rebuilds its scene and runs its motion again; what is
    // damaged in it is reported at `here`.
    void restore(const platform::Map& saved, std::source_location here);
    // Records the line the player moves on from, in a story with rollback on.
    void recordRollback(bool choice);
    bool canRoll() const;
    // Along the dialogue box's bottom edge, in a story with quickmenu="true".
    QuickMenuPtr _quickMenu;
    void buildQuickMenu();
    void onQuickMenu(const std::string& entry);
    void placeQuickMenu();
    GameSettings _settings;
    SettingsScreenPtr _settingsScreen;
    double _storyMusicVolume = 1;
    int typingInterval() const;
    void loadSettings();
    void closeSettings();
    void changeSettings(const GameSettings& next);
    // Brings to the window and the music what differs from `before`.
    void applySettings(const GameSettings& before);
    SlotScreenPtr _slotScreen;
    ConfirmDialogPtr _confirm;
    std::function<void()> _afterConfirm;
    std::shared_ptr<platform::PixelData> _pendingPicture;
    int _slotPage = 0;
    // The slot that load() and loadScene() restore.
    int _loadSlot = 1;
    // The saved scene's pictures, held decoded from the start of a load until the scene stands.
    std::vector<platform::PictureCache::Hold> _loadPictures;
    // Those of the lines a step back and a step forward would show, in a story with rollback.
    std::vector<platform::PictureCache::Hold> _picturesAround;
    std::shared_ptr<app::SharedObjectProxy> slotRecord(int slot);
    std::optional<int> newestSlot();
    std::shared_ptr<platform::PixelData> screenPicture() const;
    void openSlots(SlotScreen::Mode mode);
    void closeSlots();
    void onSlotChosen(int slot);
    void ask(const std::string& question, std::function<void()> then);
    void closeQuestion();
    std::vector<std::pair<platform::DisplayNodePtr, bool>> _hiddenNodes;
    std::unique_ptr<PictureDissolve> _bgDissolve;
    std::unique_ptr<PictureDissolve> _picDissolve;
    const ErrorPanelPtr _errorPanel;
    // The save tip's width as built; a longer tip widens it only while it is shown.
    double _saveTipWidth = 0;
    bool _isFading = false;
    bool _isLoading = false;
    bool _gameOver = false;  // quitting: the slide away has begun, the story is over here

    std::weak_ptr<platform::EventLoop> _loadSceneLoop;
    platform::EventLoop::TimerId _loadSceneTimer = 0;

    std::weak_ptr<platform::EventLoop> _timerLoop;
    platform::EventLoop::TimerId _autoTimer = 0;
    platform::EventLoop::TimerId _skipTimer = 0;

    void noteFault(const platform::Diagnostic& diagnostic);
    void clearFault();
    void showFault();
    void onErrorPanelSelect(const std::string& caption);
    // After a choice, the story cannot move on when nothing waits for the player.
    void checkMovesOnAfterChoice(const platform::Value& choice);
    std::optional<ErrorPanel::Fault> _fault;
    // Last: the sink goes first, before what it reaches.
    platform::Diagnostics::Sink _faultSink{[this](const platform::Diagnostic& d) { noteFault(d); }};
};

using PlayViewPtr = std::shared_ptr<PlayView>;

}  // namespace engine
