// Sections: reflection, construction and building, the commands, the input rules, the pause
// menu, the player's actions, the backlog, auto and skip, saving and restoring, layout.
#include "engine/view/PlayView.h"

#include "app/application/ApplicationManager.h"

#include "app/events/DataEvent.h"
#include "app/events/GameEvent.h"
#include "app/manager/SingletonManager.h"
#include "app/utils/powerTrace.h"
#include "engine/StoryCommands.h"
#include "engine/StoryIdentity.h"
#include "engine/StoryReloader.h"
#include "engine/check/StoryReading.h"
#include "engine/manager/Singleton.h"
#include "engine/manager/TextFieldCore.h"
#include "engine/utils/ArrivalScene.h"
#include "engine/utils/MotionLocator.h"
#include "engine/utils/SavedMotion.h"
#include "engine/view/HomeView.h"
#include "platform/core/Utf16.h"
#include "platform/display/PixelData.h"
#include "platform/display/Stage.h"
#include "platform/media/SoundLibrary.h"
#include "platform/render/Renderer.h"
#include "platform/script/ScriptEngine.h"
#include "platform/script/ScriptError.h"
#include "platform/system/DiagnosticTrace.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/TraceFormat.h"
#include "platform/text/TextField.h"
#include "platform/tween/Tween.h"
#include "ui/ZuvelUI.h"
#include "ui/tween/AnimationCore.h"
#include "util/ObjectCore.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

using platform::MapPtr;
using platform::Value;
using platform::ValueList;

namespace {

const char* const SKIN = "darkBlueRoundFlatSkin";
// A label's field shows its text 4 pixels in from each side.
constexpr double TEXT_PADDING = 8;

// Asked for at each use instead of being held by the screen, so the helpers and members below work
// on the runner whose script dictionary registerStoryDocument fills.
std::shared_ptr<ScriptManager> runner() { return Singleton::scriptManager(); }

// The id of the story being played, when it has one of the required form; "" otherwise, and so a
// story whose id is malformed keeps its saves as a story without one does.
std::string storyId() {
    // Read from the runner's dictionary, the entry registerStoryDocument sets, and not from the
    // asset loader. While that entry holds no XML the id is empty.
    const Value document = runner()->scriptDic()->get(PlayView::MAIN_XML);
    if (!document.isXml()) return "";
    const StoryIdentity identity = StoryIdentity::of(*document.asXml());
    return identity.hasValidId() ? identity.id : "";
}

// An asset path as a story problem names it: quoted when it is a text.
std::string quotedPath(const Value& path) { return path.isString() ? "\"" + path.asString() + "\"" : path.toString(); }

// The "text" of a panel's or the pause menu's "select"; undefined for an event without data.
Value selectedText(platform::Event& e) {
    // An event of another type makes the cast fail, and the undefined result is then ignored by
    // onPauseMenuView, which accepts texts only.
    const auto* event = dynamic_cast<const app::DataEvent*>(&e);
    return event ? event->data().get("text") : Value();
}

}  // namespace

// ---- reflection ----

const platform::ClassInfo& PlayView::staticClassInfo() {
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo i("engine.view::PlayView", &ui::Page::staticClassInfo());
        i.property<PlayView>(
            "lastSelect", [](const PlayView& view) { return view.lastSelect(); },
            [](PlayView& view, const Value& v) { view.setLastSelect(v); });
        platform::ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

// ---- construction and building ----

PlayView::PlayView(platform::MapPtr dataSource)
    : ui::Page(std::move(dataSource)),
      bg(ui::Component::create<ui::DisplayResizer>()),
      dialogText(ui::Component::create<ui::TextArea>()),
      charView(ui::Component::create<ui::DisplayResizer>()),
      characters(ui::Component::create<CharacterStage>()),
      nameLable(ui::Component::create<ui::Label>()),
      fadeView(ui::Component::create<FadeView>()),
      picView(ui::Component::create<ui::DisplayResizer>()),
      pauseBtn(ui::Component::create<ui::Button>()),
      saveTipLabel(ui::Component::create<ui::Label>()),
      optionsPanel(ui::Component::create<OptionsPanel>()),
      pauseMenuView(ui::Component::create<PauseMenuView>()),
      backlogView(ui::Component::create<BacklogView>()),
      autoMark(ui::Component::create<ui::Label>()),
      skipMark(ui::Component::create<ui::Label>()),
      shakeManager(std::make_shared<ShakeManager>()),
      _input([this](const PlayInput::Command& command) { perform(command); }),
      _bgDissolve(std::make_unique<PictureDissolve>(*bg)),
      _picDissolve(std::make_unique<PictureDissolve>(*picView)),
      _errorPanel(ui::Component::create<ErrorPanel>()) {}

// The timers' callbacks hold the screen weakly, so a late one would find nothing to do; cancelling
// takes them off the loop at once. Both helpers reach the loop through a weak reference, so a
// screen that outlives its loop can still be destroyed.
PlayView::~PlayView() {
    cancelLoadScene();
    clearTimer(_autoTimer);
    clearTimer(_skipTimer);
}

// Sets the sizes that follow the stage's height, once while building and again on each resize.
// With a stage 1000 high the pause button is 170 by 80, the two marks are 60 high, and their tops
// are at 100 and 170.
void PlayView::sizeFromStage() {
    const double S = ui::ZuvelUI::stageHeight();
    pauseBtn->setWidth(0.16 * S + 10);
    pauseBtn->setHeight(0.08 * S);
    // Kept apart from the label because showSaveTip may widen the label for one message and needs
    // the plain width to start from for the next.
    _saveTipWidth = 0.16 * S + 10;
    saveTipLabel->setWidth(_saveTipWidth);
    saveTipLabel->setHeight(0.08 * S);
    // Below the pause button, one under the other.
    const double markHeight = 0.06 * S;
    const double firstMarkTop = 10 + 0.08 * S + 10;
    for (const auto& [mark, row] : {std::pair{autoMark, 0}, std::pair{skipMark, 1}}) {
        mark->setWidth(0.16 * S + 10);
        mark->setHeight(markHeight);
        mark->setTop(firstMarkTop + row * (markHeight + 10));
    }
}

// Builds in a fixed order: the children, their layout, the listeners, the story's options with
// what depends on them, and the script commands. The document has to be registered before the
// settings and the quick menu are considered, since _options is read from it.
void PlayView::createChildren() {
    ui::Page::createChildren();
    // The list is the stacking order, back to front: the fade covers the text and the characters,
    // while the picture, the menus and the marks lie above it. startFade and showBacklog later
    // raise their own element, and buildQuickMenu inserts its row relative to nameLable.
    for (const platform::DisplayNodePtr& child : std::vector<platform::DisplayNodePtr>{
             bg, dialogText, charView, characters, nameLable, fadeView, picView, pauseBtn, saveTipLabel, optionsPanel,
             pauseMenuView, backlogView, autoMark, skipMark, shakeBand})
        addChild(child);
    shakeManager->setTarget(sharedNode());
    // Hidden until startShake shows it and hidden again when the shake completes. It takes no
    // mouse input of its own, as it is there to be seen only.
    shakeBand->setVisible(false);
    shakeBand->setMouseEnabled(false);
    shakeManager->addEventListener(
        ShakeManager::SHAKE_COMPLETE, [this](platform::Event&) { shakeBand->setVisible(false); }, weak_from_this());
    buildScene();
    buildControls();
    connectInput();
    registerStoryDocument();
    // Just with settings in the story does the pause menu get these five entries. Otherwise it
    // keeps the ones it was built with, and _settings stays as constructed.
    if (_options.settings) {
        loadSettings();
        pauseMenuView->optionsPanel()->showOptions(
            platform::Array::make({MENU_CONTINUE, MENU_SAVE, MENU_LOAD, MENU_SETTINGS, MENU_QUIT}));
    }
    if (_options.quickMenu) buildQuickMenu();
    registerCommands();
    // The story goes on at the same motion in the new wording; refused, the old story goes on.
    addEventListener(
        StoryReloader::STORY_RELOADED,
        [this](platform::Event& event) {
            // Calling preventDefault is the one sign of a refusal given to the sender. An
            // exception from reloadStory, which stands for a fault other than a syntax error, is
            // not caught here.
            const auto* reloaded = dynamic_cast<const app::DataEvent*>(&event);
            if (reloaded && reloaded->data().isXml() && !reloadStory(reloaded->data().asXml())) event.preventDefault();
        },
        weak_from_this());
    // A refused reload's fault is the one to mend now, over any shown before it.
    addEventListener(
        StoryReloader::STORY_REFUSED,
        [this](platform::Event& event) {
            const auto* refused = dynamic_cast<const app::DataEvent*>(&event);
            // A screen already leaving for the home screen takes up no fault, as in noteFault.
            // Unlike there, a fault held before is overwritten.
            if (!refused || _gameOver) return;
            _fault = ErrorPanel::Fault::of(refused->data());
            showFault();
        },
        weak_from_this());
}

// Lays out the story's elements as fractions of the page with margins of 10 pixels. What stands on
// another element, such as the name above the dialogue box, gets its vertical place in calcSize.
void PlayView::buildScene() {
    fadeView->setAlpha(0);
    fadeView->setPercentWidth(1);
    fadeView->setPercentHeight(1);

    // The anchor setters clear one another, so each element's order of assignment matters.
    dialogText->setLeft(10);
    dialogText->setRight(10);
    // On a page 1000 high the box is 300 high and, with 10 left free below it, reaches from 690 to
    // 990.
    dialogText->setPercentHeight(0.3);
    dialogText->setBottom(10);
    dialogText->setText("文字测试\n文字测试");
    dialogText->setSelectable(false);
    dialogText->setType("dynamic");
    dialogText->setColor(0xFFFFFF);
    const platform::DisplayNodePtr dialogSkin = ui::ZuvelUI::getSkin(SKIN);
    dialogText->setBgSkin(dialogSkin);
    // The opacity is set on the skin and not on the box, so the background lets the scene through
    // while the text stays opaque.
    dialogSkin->setAlpha(0.7);

    bg->setPercentWidth(1);
    bg->setPercentHeight(1);
    bg->setContentScaleMode("fullFill");
    // connectInput binds a click on the background to the next line, so it has to take the mouse.
    // charView and picView are set not to, so that a click over them can reach the background.
    bg->setMouseEnabled(true);

    charView->setLeft(10);
    charView->setPercentHeight(0.5);
    charView->setPercentWidth(0.4);
    charView->setContentScaleMode("showAll");
    charView->setContentAlign("BL");
    charView->setMouseChildren(false);
    charView->setMouseEnabled(false);

    nameLable->setLeft(10);
    nameLable->setPercentWidth(0.2);
    nameLable->setPercentHeight(0.08);
    nameLable->setColor(0xFFFFFF);
    nameLable->setAlign("C");
    nameLable->setBgSkin(ui::ZuvelUI::getSkin(SKIN));
    // Here the whole label is made translucent, its text included, unlike the dialogue box.
    nameLable->setAlpha(0.8);

    picView->setCenterX(0);
    // The centre lies a tenth of the height above the middle. On a page 1000 high the box is
    // centred at 400 and reaches from 150 to 650, which keeps it clear of the dialogue box
    // starting at 690.
    picView->setPercentCenterY(-0.1);
    picView->setPercentWidth(0.4);
    picView->setPercentHeight(0.5);
    picView->setContentScaleMode("showAll");
    picView->setMouseChildren(false);
    picView->setMouseEnabled(false);
}

void PlayView::buildControls() {
    // The same place as the pause menu's own panel: 0.4 of the height, centred 0.15 above the
    // middle, puts the top at 0.5 - 0.15 - 0.2 = 0.15 of the page.
    optionsPanel->setCenterX(0);
    optionsPanel->setPercentCenterY(-0.15);
    optionsPanel->setPercentHeight(0.4);
    optionsPanel->setPercentWidth(0.6);

    pauseBtn->setRight(10);
    pauseBtn->setTop(10);
    pauseBtn->setText("菜单");

    pauseMenuView->setVisible(false);

    saveTipLabel->setText(SAVE_TIP_SAVED);
    // The tip is hidden by its opacity and not by its visibility, since showSaveTip animates
    // nothing but the opacity.
    saveTipLabel->setAlpha(0);
    saveTipLabel->setLeft(10);
    saveTipLabel->setTop(10);
    saveTipLabel->setColor(0xFFFFFF);
    saveTipLabel->setBgSkin(ui::ZuvelUI::getSkin(SKIN));

    backlogView->setPercentWidth(1);
    backlogView->setPercentHeight(1);
    backlogView->setVisible(false);

    // Both marks start hidden; setAuto and updateSkip show them. They take no mouse input, so a
    // click on a mark is not held up there.
    for (const auto& [mark, text] : {std::pair{autoMark, AUTO_MARK}, std::pair{skipMark, SKIP_MARK}}) {
        mark->setText(text);
        mark->setRight(10);
        mark->setColor(0xFFFFFF);
        mark->setAlign("C");
        mark->setBgSkin(ui::ZuvelUI::getSkin(SKIN));
        mark->setMouseEnabled(false);
        mark->setMouseChildren(false);
        mark->setVisible(false);
    }

    sizeFromStage();
    // The toolkit's metrics are new by then: it listens from before any screen was made.
    if (const auto& stage = ui::ZuvelUI::stage())
        stage->addEventListener(
            platform::Event::RESIZE, [this](platform::Event&) { sizeFromStage(); }, weak_from_this());
}

// Joins each part's events to their handler and turns clicks into PlayInput commands, so that
// mouse and keys both end in perform().
void PlayView::connectInput() {
    // Listeners are tied to this screen's lifetime: an element kept elsewhere never calls into a
    // dead play screen.
    const std::weak_ptr<void> self = weak_from_this();
    // OptionsPanel keeps the same buttons for its whole life and only attaches or removes them, so
    // handing the lists over once is enough.
    _choiceFocus.setButtons(optionsPanel->btns());
    _menuFocus.setButtons(pauseMenuView->optionsPanel()->btns());
    optionsPanel->addEventListener(
        OptionsPanel::SELECT, [this](platform::Event& e) { onSelect(selectedText(e)); }, self);
    pauseMenuView->addEventListener(
        PauseMenuView::SELECT, [this](platform::Event& e) { onPauseMenuView(selectedText(e)); }, self);
    backlogView->addEventListener(
        BacklogView::CLOSE, [this](platform::Event&) { hideBacklog(); }, self);
    _errorPanel->addEventListener(
        ErrorPanel::SELECT, [this](platform::Event& e) { onErrorPanelSelect(selectedText(e).toString()); }, self);
    fadeView->addEventListener(
        FadeView::FADE_COMPLETE, [this](platform::Event&) { onFadeComplete(); }, self);
    _input.bindClick(*pauseBtn, PlayInput::Action::PauseMenu, self);
    // The background and the dialogue box send the same command. Whether it completes the line or
    // moves the story on is decided in onNext.
    _input.bindClick(*bg, PlayInput::Action::Next, self);
    _input.bindClick(*dialogText, PlayInput::Action::Next, self);

    addEventListener(
        platform::Event::ADDED_TO_STAGE,
        [this](platform::Event& e) {
            // The target is compared so that an event that comes from a child does not start the
            // stage input again.
            if (e.target() == this) listenToStage();
        },
        self);
    addEventListener(
        platform::Event::REMOVED_FROM_STAGE,
        [this](platform::Event& e) {
            // Listening ends as the screen leaves the stage, so that keys no longer drive a screen
            // that is gone from view.
            if (e.target() == this) _input.stopListening();
        },
        self);
}

// Hands the loader's document to the runner and takes the story's options from it. Without a
// document the options keep their initial values and the screen is still built.
void PlayView::registerStoryDocument() {
    platform::XmlDocumentPtr document = app::SingletonManager::bulkLoader()->getXml(MAIN_XML);
    if (!document) {
        // The runner keeps whatever it had; running the story then reports the missing document.
        app::powerTrace("the asset loader holds no story document:", MAIN_XML);
        return;
    }
    // Has to come before the next line, which moves the document pointer into the dictionary.
    _options = StoryOptions::of(*document);
    runner()->scriptDic()->set(MAIN_XML, Value(std::move(document)));
}

// Gives the script engine one function for each entry of the command table. The engine is not
// owned by the screen, so a function holds the screen weakly and locks it for the length of one
// call; a call after the screen's end throws.
void PlayView::registerCommands() {
    const std::shared_ptr<platform::ScriptEngine> engine = Singleton::scriptEngine();
    const std::weak_ptr<PlayView> self = std::static_pointer_cast<PlayView>(sharedNode());
    // The function made below keeps a reference to this entry, so the table returned by
    // StoryCommands::all() has to outlive the registered functions.
    for (const StoryCommands::Signature& command : StoryCommands::all()) {
        engine->registerFunction(
            command.name,
            platform::ScriptEngine::makeCommand(command.name, command.params, [self, &command](const ValueList& args) {
                const std::shared_ptr<PlayView> view = self.lock();
                if (!view) throw std::runtime_error(command.name + ": the play screen of this command is gone");
                try {
                    return command.body(*view, args);
                } catch (const platform::ScriptError&) {
                    throw;  // a motion run from within, reported at its own line
                } catch (const std::invalid_argument& error) {
                    // The exception's type is kept and only its message is put into the story's
                    // terms, so a caller can still tell a bad argument from a failure while
                    // running.
                    throw std::invalid_argument(StoryCommands::inStoryWords(command.name, args, error.what()));
                } catch (const std::runtime_error& error) {
                    throw std::runtime_error(StoryCommands::inStoryWords(command.name, args, error.what()));
                }
            }));
    }
}

// ---- the commands ----

void PlayView::talk(const Value& charName, const Value& content, bool clickNext) {
    // Null and undefined are refused before the record or the screen changes. An empty text is a
    // valid speaker: the line is shown with the name label hidden.
    if (charName.isNullish())
        throw std::invalid_argument("talk: the speaker is " + charName.toString() + ", not a text");
    _model.scene().showTalk(charName, content, clickNext);
    dialogText->setVisible(true);
    const std::string name = charName.toString();
    nameLable->setVisible(!name.empty());
    if (!name.empty()) nameLable->setText(name);
    _model.setClickNext(clickNext);
    TextFieldCore::getAnimation(dialogText)
        ->reset(platform::Map::make({{"text", content}, {"interval", Value(typingInterval())}}));
    // The typewriter is started for an instant line too, so that its target and isFinished() are
    // right for onNext and reloadStory; finish() then shows the line whole.
    if (_settings.textSpeed == GameSettings::INSTANT) TextFieldCore::getAnimation(dialogText)->finish();
    _model.recordLine(name, content.toString());
    // Comes last because the wait is worked out from the line just recorded and from what the
    // dialogue box already shows.
    armAuto();
}

// Leaves the typewriter and the model's click flag alone, so a line that was not finished when it
// was hidden still uses up the next input.
void PlayView::hideTalk() {
    _model.scene().hideTalk();
    dialogText->setVisible(false);
    nameLable->setVisible(false);
}

namespace {

// The seconds of `options.dissolve` for `command`: 0 without options or without the entry.
double dissolveOf(const char* command, const Value& options) {
    // Null, undefined and a record without the entry give 0, and {dissolve: 0.5} gives 0.5.
    // Anything that is not a record throws, as does a negative, infinite or NaN number. The
    // commands call this before they change the scene, so bad options leave it as it was.
    if (options.isNullish()) return 0;
    const Value seconds = options.isMap() ? options.asMap()->get("dissolve") : Value();
    if (!options.isMap() || !(seconds.isUndefined() || seconds.isNumber()))
        throw std::invalid_argument(std::string(command) + ": options must be a record like {dissolve: 0.5}");
    if (seconds.isUndefined()) return 0;
    if (!std::isfinite(seconds.asNumber()) || seconds.asNumber() < 0)
        throw std::invalid_argument(std::string(command) + ": options.dissolve must be seconds, 0 or more");
    return seconds.asNumber();
}

}  // namespace

void PlayView::changeBg(const Value& name, const Value& options) {
    const double dissolve = dissolveOf("changeBg", options);
    // A running dissolve is completed even when the new picture comes at once. That path goes
    // around PictureDissolve, and the old picture could otherwise stay beneath the new content
    // until the fade ended.
    _bgDissolve->complete();
    // The name is recorded before the picture is looked up, so the record keeps what the story
    // asked for even when pictureOf finds nothing.
    _model.scene().setBackground(name);
    if (dissolve > 0) return _bgDissolve->change(pictureOf(name), dissolve, PictureDissolve::Mode::Cover);
    bg->setContent(pictureOf(name));
    bg->redraw();
}

void PlayView::showChar(const Value& name) {
    _model.scene().showChar(name);
    // An empty name brings the view back with the picture it already has, for instance after
    // hideChar, which leaves the content in place.
    if (!(name.isString() && name.asString().empty())) {
        charView->setContent(pictureOf(name));
        charView->redraw();
    }
    charView->setVisible(true);
}

void PlayView::hideChar() {
    _model.scene().hideChar();
    charView->setVisible(false);
}

void PlayView::showPic(const Value& name, const Value& options) {
    const double dissolve = dissolveOf("showPic", options);
    // Ended before the record and the view change, for the same reason as in changeBg.
    _picDissolve->complete();
    _model.scene().showPic(name);
    if (dissolve > 0) {
        _picDissolve->change(pictureOf(name), dissolve, PictureDissolve::Mode::Cover);
    } else {
        picView->setContent(pictureOf(name));
        picView->redraw();
    }
    // Set after change(), which looks at the view's visibility to decide whether there is an old
    // picture to dissolve from.
    picView->setVisible(true);
}

void PlayView::hidePic() {
    // Completed first, so that the dissolve lets go of both its pictures and has no later step to
    // take on the emptied view.
    _picDissolve->complete();
    _model.scene().hidePic();
    picView->setVisible(false);
    // A hidden picture is never shown again (showPic always gives one, and dissolves from
    // nothing), so its pixels go now.
    picView->setContent(nullptr);
}

// Each argument is checked before the record or the stage changes, so a refused command leaves
// both as they were.
void PlayView::show(const Value& name, const Value& picture, const Value& place, const Value& options) {
    if (!name.isString() || name.asString().empty()) throw std::invalid_argument("show: the character needs a name");
    // A place left out gives an empty fraction, and the stage then decides where the character
    // stands. A place that was given but has no fraction is refused.
    const std::optional<double> fraction = place.isUndefined() ? std::nullopt : CharacterStage::fractionOf(place);
    if (!place.isUndefined() && !fraction)
        throw std::invalid_argument(
            "show: the place is \"left\", \"center\", \"right\" or a fraction from 0 to 1, not " + place.toString());
    const double dissolve = dissolveOf("show", options);
    const std::string& who = name.asString();
    // An empty picture means that the character keeps its own, so show("A", "", "left") moves A
    // without changing how it looks. That needs A to be in the record already, and its picture is
    // looked up before the record is written.
    const bool keepsPicture = picture.isString() && picture.asString().empty();
    const std::optional<CharacterRecord::Entry> shown = _model.scene().character(who);
    if (keepsPicture && !shown)
        throw std::invalid_argument("show: \"" + who + "\" is not shown, so it needs a picture");
    const Value shownPicture = keepsPicture ? shown->picture : picture;
    // The record is given the arguments as written, an empty picture included, while the stage
    // gets the picture resolved above.
    _model.scene().showCharacter(who, picture, place);
    characters->show(who, pictureOf(shownPicture), fraction, dissolve);
}

void PlayView::hide(const Value& name, const Value& options) {
    const double dissolve = dissolveOf("hide", options);
    if (!name.isString()) throw std::invalid_argument("hide: the character needs a name");
    _model.scene().hideCharacter(name.asString());
    characters->hide(name.asString(), dissolve);
}

void PlayView::voice(const Value& url) {
    // One voice at a time: the earlier one is stopped first, so an empty url is the way to silence
    // it without starting another. The name goes into the record, which lets armAuto wait for the
    // voice and moveOn stop it.
    stopVoice();
    if (url.isString() && url.asString().empty()) return;
    _model.scene().setVoice(url);
    playNamed(url, 1, 0, SOUND_PASSES);
}

void PlayView::stopVoice() {
    // The name has to be read before the record is cleared. With no voice recorded, the library is
    // left alone.
    const Value playing = _model.scene().voice();
    if (playing.isString()) platform::SoundLibrary::instance().stop(playing.asString());
    _model.scene().setVoice(Value::null());
}

Value PlayView::playingVoice() const {
    // The record still names a voice whose sound has run out, so the library is asked as well, and
    // an ended voice gives null.
    const Value playing = _model.scene().voice();
    return playing.isString() && platform::SoundLibrary::instance().isPlaying(playing.asString()) ? playing
                                                                                                  : Value::null();
}

// Looks at the same three places that completeDissolves() ends. A new place needs to go into both,
// or onNext would spend the player's input on a dissolve it does not complete.
bool PlayView::dissolving() const {
    return _bgDissolve->running() || _picDissolve->running() || characters->dissolving();
}

void PlayView::completeDissolves() {
    _bgDissolve->complete();
    _picDissolve->complete();
    characters->completeDissolves();
}

void PlayView::showOptions(const Value& opts, bool clickNext) {
    optionsPanel->setVisible(true);
    optionsPanel->setDisabled(false);
    // An empty list leaves a visible panel without buttons; choiceShown() tells that apart from a
    // choice on offer.
    optionsPanel->showOptions(opts);
    _model.setClickNext(clickNext);
    optionsPanel->resize();
    // Removes a frame left by an earlier choice, so that the keys do not start on a button nobody
    // picked in this list.
    _choiceFocus.clear();
    // A choice offered is kept, unless it is the restore's own replay of one.
    autosave();
}

void PlayView::fadeIn(double duration) { startFade(&FadeView::fadein, duration); }
void PlayView::fadeOut(double duration) { startFade(&FadeView::fadeout, duration); }
void PlayView::fadeOutIn(double duration) { startFade(&FadeView::fadeoutin, duration); }

// The common part of the three fades, with the member pointer choosing which one runs. While
// _isFading is set, onNext and most player actions do nothing; onFadeComplete clears it and moves
// the story on.
void PlayView::startFade(void (FadeView::*fade)(double), double duration) {
    // Above every other element, the pause menu included, where it then stays.
    setChildIndex(fadeView.get(), numChildren() - 1);
    // Set before the fade is started, so that even a completion sent at once would find the flag
    // and clear it.
    _isFading = true;
    // A new fade replaces a running one, whose completion then never comes. When the replaced
    // fade was the restore's (the saved motion fades on its own), the restore is over: the new
    // fade's completion moves the story on as it did when the game was saved.
    _isLoading = false;
    ((*fadeView).*fade)(duration);
}

void PlayView::startShake(double value, double delay, double repeatCount) {
    shakeManager->startShake(value, delay, repeatCount);
    // Follows what the manager reports, so arguments that start no shake leave the band hidden. It
    // has to be set before drawShakeBand, which returns early for a hidden band.
    shakeBand->setVisible(shakeManager->shaking());
    drawShakeBand();
}

void PlayView::drawShakeBand() {
    if (!shakeBand->visible()) return;
    // A band around the screen, outside it, as wide as the screen can move away from its place.
    const double w = width(), h = height();
    // An amplitude of 20 on a 1280 by 720 page gives a band 21 wide, one pixel more than the
    // movement. The page's longer side limits it, so an amplitude of -2000 gives 1281.
    const double band = std::min(std::abs(shakeManager->amplitude()), std::max(w, h)) + 1;
    platform::Graphics& g = shakeBand->graphics();
    g.clear();
    g.beginFill(0x000000, 1);
    // The upper and lower strips run across the corners, here 1280 + 2 × 21 = 1322 wide, so the
    // side strips need only the page's height.
    g.drawRect(-band, -band, w + 2 * band, band);
    g.drawRect(-band, h, w + 2 * band, band);
    g.drawRect(-band, 0, band, h);
    g.drawRect(w, 0, band, h);
    g.endFill();
}

void PlayView::playMusic(const Value& url, double volume, double startTime) {
    // The story's volume is kept apart from the player's, so that applySettings can multiply again
    // when the setting changes: 0.8 from the story and 0.5 from the settings play at 0.4.
    _storyMusicVolume = volume;
    playNamed(url, volume * _settings.musicVolume, startTime, MUSIC_PASSES);
    _model.scene().playMusic(url);
}

void PlayView::playSound(const Value& url) { playNamed(url, _settings.soundVolume, 0, SOUND_PASSES); }

// Returns as soon as the library gives a channel and reports a story problem otherwise. An error
// text kept for the name means the sound was found but cannot play; without one, nothing is loaded
// under that name. A url that is not a text counts as an empty name and is not tried.
void PlayView::playNamed(const Value& url, double volume, double startMs, int passes) {
    platform::SoundLibrary& sounds = platform::SoundLibrary::instance();
    const std::string name = url.isString() ? url.asString() : std::string();
    if (!name.empty() && sounds.play(name, volume, startMs, passes) != platform::SoundLibrary::NO_CHANNEL) return;
    const std::string problem = sounds.errorOf(name);
    if (problem.empty()) {
        runner()->reportStoryProblem("no sound is loaded for " + quotedPath(url));
    } else {
        runner()->reportStoryProblem("the sound " + quotedPath(url) + " cannot play: " + problem);
    }
}

void PlayView::stopMusic(const Value& url) {
    _model.scene().stopMusic();
    if (url.isString()) platform::SoundLibrary::instance().stop(url.asString());
}

void PlayView::stopAllSounds() {
    // Effects and voices stop too, but only the music leaves the record. The voice's name stays
    // there, which playingVoice allows for by asking the library.
    _model.scene().stopMusic();
    platform::SoundLibrary::instance().stopAll();
}

Value PlayView::getValue(const Value& key) const { return _model.value(key); }

void PlayView::setValue(const Value& key, const Value& value) { _model.setValue(key, value); }

void PlayView::gameOver() {
    // A second call, for instance from a story command during the slide, must not open a second
    // home screen. The flag is not taken back, so playing again needs a new play screen.
    if (_gameOver) return;
    // The screen lives on through the half-second slide to the home screen; a pending restore or
    // a fade that ends meanwhile must not run the story (or its music) on top of the menu.
    _gameOver = true;
    cancelLoadScene();
    _isLoading = false;
    clearTimer(_autoTimer);
    stopSkip();
    stopAllSounds();
    ui::AnimationCore::switchView(sharedNode(), ui::Component::create<HomeView>());
}

// Does not return null, so the commands can hand the result straight to a view or a dissolve.
platform::BitmapPtr PlayView::pictureOf(const Value& name) const {
    if (name.isString()) {
        if (platform::BitmapPtr picture = app::SingletonManager::bulkLoader()->getBitmap(name.asString()))
            return picture;
    }
    runner()->reportStoryProblem("no picture is loaded for " + quotedPath(name));
    // A transparent stand-in: the view shows nothing, yet the background still covers the screen
    // and takes the clicks that move the story on.
    return std::make_shared<platform::Bitmap>(platform::PixelData::make(1, 1, 0x00000000));
}

// ---- the story and the input rules ----

namespace {

// A static shared by the play screens, so the start can be set before one exists. Empty means the
// first motion.
std::string& startMotion() {
    static std::string keyOrNumber;
    return keyOrNumber;
}

}  // namespace

void PlayView::setStartMotion(std::string keyOrNumber) { startMotion() = std::move(keyOrNumber); }

void PlayView::start() {
    // The lines and pictures kept for stepping back belong to the game that ends here.
    _rollback.clear();
    _picturesAround.clear();
    if (startMotion().empty()) return runner()->runScript(Value(0), Value(MAIN_XML));
    // The text may be a motion's key or its number. One that matches no motion throws instead of
    // starting from the beginning.
    const std::optional<size_t> index = ScriptManager::findMotion(*runner()->motionsOf(MAIN_XML), startMotion());
    if (!index) throw std::runtime_error("the story has no motion " + startMotion() + " to start from");
    // Has to precede the run, since the motion builds on the scene, the values and the last choice
    // put in place here.
    stageArrival(*index);
    runner()->runScript(Value(static_cast<double>(*index)), Value(MAIN_XML));
}

// Works out what a player would bring along to this motion and shows it, by reading the story
// instead of playing it. An unreachable motion and problems on the way give warnings only.
void PlayView::stageArrival(size_t index) {
    const Value document = runner()->scriptDic()->get(MAIN_XML);
    if (!document.isXml()) return;
    // An engine of its own keeps whatever the reading evaluates out of the one the game runs on.
    platform::ScriptEngine evaluator;
    const StoryReading reading = StoryReading::read(MAIN_XML, document.asXml()->markup, evaluator);
    const ArrivalScene::Result arrival = ArrivalScene::reach(reading, index);
    const std::string from = "--from " + startMotion();
    if (!arrival.reachable) {
        platform::Diagnostics::warning(from +
                                       ": no path from the first motion reaches it; it starts on an empty scene");
    }
    for (const std::string& problem : arrival.problems)
        platform::Diagnostics::warning(from + ": on the way, " + problem);
    // Staged as a restore builds a saved scene, from a record of the same form.
    const std::source_location here = std::source_location::current();
    const MapPtr staged =
        platform::Map::make({{"statusData", Value(arrival.scene)}, {"userValues", Value(arrival.values)}});
    rebuildScene(_model.read(*staged, here).scene, here);
    // The choice goes to the model and to the runner's context, as in onSelect, so that a motion
    // branching on lastSelect follows the path that was reached.
    if (!arrival.lastSelect.isNull()) {
        _model.setLastSelect(arrival.lastSelect);
        runner()->setContext(Value(platform::Map::make({{"lastSelect", arrival.lastSelect}})));
    }
}

namespace {

// One setting for the play screens, off until setErrorPanel is called. The reload function may be
// empty, so showFault tells the panel whether it exists and onErrorPanelSelect checks it before
// the call.
struct ErrorPanelSetting {
    bool shown = false;
    std::function<void()> reload;
};

ErrorPanelSetting& errorPanelSetting() {
    static ErrorPanelSetting setting;
    return setting;
}

}  // namespace

void PlayView::setErrorPanel(bool shown, std::function<void()> reload) {
    errorPanelSetting() = {shown, std::move(reload)};
}

bool PlayView::errorPanelShown() { return errorPanelSetting().shown; }

const std::function<void()>& PlayView::errorPanelReload() { return errorPanelSetting().reload; }

// Takes up an error as the fault to show. Warnings, errors about a file that the runner does not
// hold as XML, and errors after the game's end are passed over.
void PlayView::noteFault(const platform::Diagnostic& diagnostic) {
    if (diagnostic.severity != platform::Severity::Error || _gameOver) return;
    const Value document = runner()->scriptDic()->get(diagnostic.where.file);
    if (!document.isXml()) return;  // not about a story this screen plays
    ErrorPanel::Fault fault{diagnostic.where.file, diagnostic.where.line, diagnostic.where.column, diagnostic.text, {}};
    const std::string placed = platform::Diagnostics::placed(diagnostic.where, "");
    // The place is already held in the fault's own fields, so the same prefix is cut from the
    // message where it stands there.
    if (fault.message.starts_with(placed)) fault.message.erase(0, placed.size());
    // The source text is copied now, from the document the error belongs to, before a reload can
    // replace that document.
    fault.source = ErrorPanel::sourceOf(document.asXml()->markup, fault.line);
    // The first fault of a motion is the one to mend; what follows from it is not shown over it.
    if (_fault) return;
    _fault = std::move(fault);
    showFault();
}

void PlayView::showFault() {
    // With the panel switched off the fault is still held, and checkMovesOnAfterChoice sees it
    // there and adds no second error.
    if (!_fault || !errorPanelSetting().shown) return;
    // On top, above an overlay that a fade moved up.
    addChild(_errorPanel);
    _errorPanel->setPercentWidth(1);
    _errorPanel->setPercentHeight(1);
    _errorPanel->show(*_fault, static_cast<bool>(errorPanelSetting().reload));
}

void PlayView::clearFault() {
    _fault.reset();
    // The panel may not have been added, since showFault leaves it off when the setting is off.
    if (_errorPanel->parent() == this) removeChild(_errorPanel);
}

void PlayView::onErrorPanelSelect(const std::string& caption) {
    if (caption == ErrorPanel::RELOAD && errorPanelSetting().reload) {
        // Cleared before the reload, because noteFault passes over errors while a fault is held
        // and would miss what the reload finds.
        clearFault();
        return errorPanelSetting().reload();
    }
    // Go on as a player would want: the next motion, whatever the line or panel was waiting for.
    hideOptions();
    // moveOn does not ask for this flag. It is set so that later inputs are not held back if the
    // next motion leaves the flag alone.
    _model.setClickNext(true);
    moveOn();
}

// Looks for a dead end after a choice has run. The story can still go on through a fade, a load, a
// line that takes a click or another choice; with none of these, and no fault already held, the
// player would be stuck and an error is raised.
void PlayView::checkMovesOnAfterChoice(const Value& choice) {
    if (_gameOver || _fault || _isFading || _isLoading || _model.clickNext() || optionsPanel->visible()) return;
    const ScriptManager::Position at = runner()->currentPosition();
    const std::shared_ptr<const ScriptManager::MotionList> motions = runner()->motionsOf(runner()->xmlName());
    const int count = runner()->count;
    // Uses the line of the motion the runner stands at, or the runner's own position when the
    // number is out of range. The test for a negative comes first because -1 cast to size_t would
    // be a huge index.
    const int line = count >= 0 && static_cast<size_t>(count) < motions->size() ? (*motions)[count].line : at.line;
    const platform::SourcePosition where{runner()->xmlName(), line};
    platform::Diagnostics::error(
        platform::Diagnostics::placed(where, "after the choice \"" + choice.toString() +
                                                 "\" the story cannot move on: this motion shows no line, choice or "
                                                 "fade and jumps nowhere (does a case of its switch handle \"" +
                                                 choice.toString() + "\"?)"),
        where);
}

void PlayView::hideOptions() {
    // The buttons stay attached to the hidden panel, which is why choiceShown looks at the panel's
    // visibility first.
    optionsPanel->setVisible(false);
    optionsPanel->setDisabled(true);
    _choiceFocus.clear();
}

void PlayView::onNext() {
    if (_isFading || _gameOver) return;
    const TextFieldAnimationPtr typewriter = TextFieldCore::getAnimation(dialogText);
    // One input does one thing: while the line is being typed or a picture dissolves, it completes
    // them all and stops there, and it takes another to move on.
    if (!typewriter->isFinished() || dissolving()) {
        typewriter->finish();
        completeDissolves();
        // Auto's pause starts when the line is whole.
        armAuto();
        return;
    }
    // The motion waits for something other than a click, such as a choice.
    if (!_model.clickNext()) return;
    moveOn();
}

// The order matters. The rollback record and the read mark both take the runner's position, which
// runScript changes, so they come before it. The old fault is cleared before the run too, so that
// an error of the next motion can be taken up.
void PlayView::moveOn() {
    recordRollback(false);
    stopVoice();
    markRead();
    clearFault();
    runner()->runScript();
}

void PlayView::onSelect(const Value& text) {
    if (_gameOver) return;
    // Taken before the choice is recorded or the panel hidden, so that stepping back returns to
    // the moment before the player chose.
    recordRollback(true);
    hideOptions();
    stopVoice();
    markRead();
    _model.recordChoice(text.toString());
    _model.setLastSelect(text);
    // The motion that runs next reads the choice from this context; the model's copy is for the
    // saved game and the view's own lastSelect.
    runner()->setContext(Value(platform::Map::make({{"lastSelect", text}})));
    clearFault();
    runner()->runScript();
    checkMovesOnAfterChoice(text);
}

void PlayView::onFadeComplete() {
    _isFading = false;
    if (_gameOver) return;
    // After a load the restored motion already stands on the screen, and running the script here
    // would pass over it. Auto is armed and the story stays where it is.
    if (_isLoading) {
        _isLoading = false;
        armAuto();
        return;
    }
    // The end of an ordinary fade moves the story on without going through moveOn, so the motion
    // is marked as read here.
    markRead();
    runner()->runScript();
    armAuto();
}

// ---- the pause menu ----

void PlayView::showPauseMenu() {
    // Skip ends here, but auto stays switched on: waitsForNext holds it back while the menu is
    // visible, and hidePauseMenu arms it again.
    stopSkip();
    pauseMenuView->setVisible(true);
    pauseMenuView->setDisabled(false);
    // "退出" goes straight to the home screen, whose picture is then ready.
    _homePicture = app::SingletonManager::bulkLoader()->pictures().hold(HomeView::MENU_BG);
}

void PlayView::hidePauseMenu() {
    pauseMenuView->setVisible(false);
    pauseMenuView->setDisabled(true);
    _homePicture.reset();
    _menuFocus.clear();
    armAuto();
}

void PlayView::onPauseMenuView(const Value& text) {
    // A text that matches no entry, or the settings entry in a story without settings, does
    // nothing and leaves the menu open.
    if (!text.isString()) return;
    const std::string& choice = text.asString();
    if (choice == MENU_CONTINUE) {
        hidePauseMenu();
    } else if (choice == MENU_SAVE) {
        hidePauseMenu();
        // With slots the player picks one on the slot screen; without them the story's single
        // record is used directly.
        if (_options.hasSlots())
            openSlots(SlotScreen::Mode::SAVE);
        else
            save();
    } else if (choice == MENU_LOAD) {
        hidePauseMenu();
        if (_options.hasSlots())
            openSlots(SlotScreen::Mode::LOAD);
        else
            load();
    } else if (choice == MENU_SETTINGS && _options.settings) {
        hidePauseMenu();
        openSettings();
    } else if (choice == MENU_QUIT) {
        hidePauseMenu();
        // Has to come before gameOver, which sets the flag that makes autosave return and stops
        // the music whose position is saved.
        autosave();
        gameOver();
    }
}

// ---- the player's actions ----

namespace {

// Entries that PageUp and PageDown scroll the backlog by.
constexpr int BACKLOG_PAGE = 5;

}  // namespace

void PlayView::listenToStage() {
    if (platform::Stage* stage = this->stage()) _input.listenTo(*stage, weak_from_this());
}

// The commands of _input arrive here. The first switch takes those handled even after the game's
// end, and its default passes the others on to the second, which that end shuts off.
void PlayView::perform(const PlayInput::Command& command) {
    using Action = PlayInput::Action;
    // With the text box hidden, the next click or key only brings it back.
    if (_textHidden && command.action != Action::ReleaseSkip && command.action != Action::HoldSkip) {
        showText();
        return;
    }
    switch (command.action) {
        case Action::Next: onNext(); return;
        case Action::PauseMenu: showPauseMenu(); return;
        case Action::ReleaseSkip:
            // Dealt with ahead of the check for the game's end and while the text is hidden, since
            // a release that was passed over would leave the hold set.
            if (!_model.skipHeld()) return;
            _model.setSkipHeld(false);
            updateSkip();
            return;
        default: break;
    }
    if (_gameOver) return;
    switch (command.action) {
        case Action::Advance:
            if (backlogShown()) return;
            // A framed button takes the key before the story does; when activate() reports that
            // nothing was taken, the key counts as a next input.
            if (ButtonFocus* focus = focusTarget(); focus && focus->activate()) return;
            nextFromKeys();
            return;
        case Action::PageForward:
            // The key has three meanings, tried in this order: scroll the open backlog, return
            // through lines stepped back over, or go on with the story.
            if (backlogShown())
                backlogView->scrollBy(BACKLOG_PAGE);
            else if (_options.rollback && _rollback.rolledBack())
                rollForward();
            else
                nextFromKeys();
            return;
        case Action::PageBack:
            // Repeats of a held key go on scrolling the backlog or stepping back, but do not open
            // the backlog.
            if (backlogShown())
                backlogView->scrollBy(-BACKLOG_PAGE);
            else if (_options.rollback)
                rollBack();
            else if (!command.repeat)
                showBacklog();
            return;
        case Action::LineBack:
        case Action::LineForward:
        case Action::FocusBack:
        case Action::FocusForward: {
            // The line keys scroll an open backlog and the focus keys do nothing there; with the
            // backlog closed, both kinds move the frame.
            const bool back = command.action == Action::LineBack || command.action == Action::FocusBack;
            if (backlogShown()) {
                if (command.action == Action::LineBack || command.action == Action::LineForward)
                    backlogView->scrollBy(back ? -1 : 1);
            } else if (ButtonFocus* focus = focusTarget()) {
                focus->move(back ? -1 : 1);
            }
            return;
        }
        case Action::Choose:
            if (backlogShown()) return;
            // When focus() refuses the index, because no such button can be framed, nothing is
            // activated.
            if (ButtonFocus* focus = focusTarget(); focus && focus->focus(command.index)) focus->activate();
            return;
        // Not beneath a screen that covers the game: it would load a game under the screen still
        // open, or hide a text the player does not see, so that the next key only showed it again.
        case Action::QuickSave:
            if (_options.hasSlots() && !_isFading && !_isLoading && !covered()) saveTo(SaveSlots::QUICK);
            return;
        case Action::QuickLoad:
            // The slot is tested first because loadFrom starts a new game for a record without
            // one, and this key should then leave the game alone.
            if (_options.hasSlots() && !_isFading && !_isLoading && !covered() &&
                SaveSlots::holdsGame(*slotRecord(SaveSlots::QUICK)->data())) {
                // As 读取 of the pause menu, the menu goes when the game is loaded.
                if (pauseMenuView->visible()) hidePauseMenu();
                loadFrom(SaveSlots::QUICK);
            }
            return;
        case Action::HideText:
            if (!_isFading && !_isLoading && !pauseMenuView->visible() && !backlogShown() && !covered()) hideText();
            return;
        case Action::Back:
            if (_isFading) return;
            // Closes one thing at a time, the topmost first: the question lies over the slot
            // screen, and both lie over the game. With nothing open the same key opens the pause
            // menu.
            if (question())
                closeQuestion();
            else if (slotScreen())
                closeSlots();
            else if (settingsScreen())
                closeSettings();
            else if (backlogShown())
                hideBacklog();
            else if (pauseMenuView->visible())
                onPauseMenuView(Value(MENU_CONTINUE));
            else
                showPauseMenu();
            return;
        case Action::ToggleAuto: setAuto(!_model.autoOn()); return;
        // Skip would pass lines beneath the screen, unseen.
        case Action::ToggleSkip:
            if (covered()) return;
            _model.toggleSkip();
            updateSkip();
            return;
        case Action::HoldSkip:
            if (covered()) return;
            _model.setSkipHeld(true);
            updateSkip();
            return;
        case Action::WheelBack:
            if (backlogShown())
                backlogView->scrollBy(-command.notches);
            else if (_options.rollback)
                for (int n = 0; n < command.notches; ++n) {
                    // A turn of three notches steps back up to three lines and ends early once a
                    // step is refused.
                    if (!rollBack()) break;
                }
            else
                showBacklog();
            return;
        case Action::WheelForward:
            if (!backlogShown() && _options.rollback && _rollback.rolledBack()) {
                for (int n = 0; n < command.notches; ++n) {
                    if (!rollForward()) break;
                }
            } else if (!backlogShown()) {
                // Counts as one next input however many notches came, so that a quick turn does
                // not run past several lines.
                nextFromKeys();
            } else if (backlogView->atBottom()) {
                hideBacklog();
                // The rest of the flick that closed the backlog is not a next input.
                _input.endWheelTurn();
            } else {
                backlogView->scrollBy(command.notches);
            }
            return;
        default: return;
    }
}

// Asks from the topmost screen down, so the keys reach the buttons in front. The result is null
// when none of these is open. The backlog is not among them, as perform tests it before asking.
ButtonFocus* PlayView::focusTarget() {
    if (question()) return &_confirm->focus();
    if (slotScreen()) return &_slotScreen->focus();
    if (settingsScreen()) return &_settingsScreen->focus();
    if (pauseMenuView->visible()) return &_menuFocus;
    if (choiceShown()) return &_choiceFocus;
    return nullptr;
}

std::optional<std::string> PlayView::focusedCaption() const {
    // focusTarget is not const because its result lets the frame be moved; here the frame is only
    // read.
    ButtonFocus* focus = const_cast<PlayView*>(this)->focusTarget();
    const ui::ButtonPtr button = focus ? focus->focusedButton() : nullptr;
    if (!button) return std::nullopt;
    return button->text();
}

void PlayView::hideText() {
    // Stopped before the visibilities are noted, so that the skip mark is noted as hidden and does
    // not come back with the text.
    stopSkip();
    _textHidden = true;
    _hiddenNodes.clear();
    std::vector<platform::DisplayNodePtr> over = {dialogText,   nameLable, pauseBtn, saveTipLabel,
                                                  optionsPanel, autoMark,  skipMark};
    if (_quickMenu) over.push_back(_quickMenu);
    for (const platform::DisplayNodePtr& node : over) {
        // Each element's own state is kept, so showText brings back just what was visible: a
        // hidden name label or choice panel stays hidden.
        _hiddenNodes.emplace_back(node, node->visible());
        node->setVisible(false);
    }
}

void PlayView::showText() {
    _textHidden = false;
    for (const auto& [node, visible] : _hiddenNodes) node->setVisible(visible);
    _hiddenNodes.clear();
    // waitsForNext refuses while the text is hidden, so auto's wait has to start again here.
    armAuto();
}

void PlayView::nextFromKeys() {
    // The pause menu covers the dialogue box: a click would not reach it.
    if (pauseMenuView->visible() || covered()) return;
    onNext();
}

// ---- the backlog ----

void PlayView::showBacklog() {
    if (_gameOver || _isFading || _isLoading || pauseMenuView->visible() || covered() || backlogShown()) return;
    backlogView->setVisible(true);
    backlogView->setDisabled(false);
    // Above the pause menu and the marks; a later fade still goes over it.
    setChildIndex(backlogView.get(), numChildren() - 1);
    backlogView->calcSize();
    backlogView->show(_model.backlog());
}

void PlayView::hideBacklog() {
    // Without an open backlog the call ends here and does not start auto's pause over.
    if (!backlogShown()) return;
    backlogView->setVisible(false);
    backlogView->setDisabled(true);
    armAuto();
}

// ---- auto and skip ----

void PlayView::setAuto(bool on) {
    // The model, the quick menu's light and the mark are set together so that they agree.
    // Switching on starts the wait for the line already shown.
    _model.setAuto(on);
    if (_quickMenu) _quickMenu->setLit(QuickMenu::AUTO, on);
    autoMark->setVisible(on);
    if (on)
        armAuto();
    else
        clearTimer(_autoTimer);
}

// Tells whether auto may stand in for a click: the line is whole and nothing else holds the story.
// Whatever is added to these conditions has to call armAuto when it lets go, or auto would stop
// there.
bool PlayView::waitsForNext() const {
    return !_gameOver && !_isFading && !_isLoading && !_textHidden && !pauseMenuView->visible() && !slotScreen() &&
           !settingsScreen() && !question() && !backlogShown() && !choiceShown() && _model.clickNext() &&
           TextFieldCore::getAnimation(dialogText)->isFinished() && !dissolving();
}

bool PlayView::choiceShown() const {
    // Visibility is not enough, since an empty list also shows the panel. Buttons taken off stay
    // in btns(), so the parent tells which ones are on offer.
    if (!optionsPanel->visible()) return false;
    const auto& buttons = optionsPanel->btns();
    return std::any_of(buttons.begin(), buttons.end(),
                       [this](const ui::ButtonPtr& button) { return button->parent() == optionsPanel.get(); });
}

// Gives the runner's position at this moment, so whoever wants the motion being left has to ask
// before runScript.
GameModel::Position PlayView::position() { return {runner()->count, runner()->xmlName()}; }

void PlayView::markRead() { _model.markRead(position()); }

void PlayView::armAuto() {
    // The earlier wait is dropped first, so there is at most one auto timer and each call starts
    // the pause over.
    clearTimer(_autoTimer);
    if (!_model.autoOn() || _gameOver) return;
    const std::string line = _model.scene().talkContent();
    // Both lengths count UTF-16 units, so their difference is what is left to type. It is held at
    // 0 or more, since the box may contain a longer text than the recorded line.
    const double units = static_cast<double>(platform::Utf16::length(line));
    // A line still being typed is whole after its remaining characters.
    const double typing =
        std::max(0.0, units - static_cast<double>(platform::Utf16::length(dialogText->text()))) * typingInterval();
    // A voice is heard to its end before auto moves on.
    double voiceLeft = 0;
    if (const Value playing = playingVoice(); playing.isString()) {
        platform::SoundLibrary& sounds = platform::SoundLibrary::instance();
        voiceLeft = std::max(0.0, sounds.durationMs(playing.asString()) - sounds.positionMs(playing.asString()));
    }
    const std::weak_ptr<PlayView> self = std::static_pointer_cast<PlayView>(sharedNode());
    // With 5 characters left at 40 ms each and a reading pause of 1500 ms, the wait is 1700 ms; a
    // voice with 3000 ms left makes it 3000, as the longer of the two counts. The player's
    // autoWait scales the pause and not the typing.
    _autoTimer = startTimer(
        [self] {
            if (const std::shared_ptr<PlayView> view = self.lock()) view->onAutoTimer();
        },
        std::max(typing + _settings.autoWait * (AUTO_PAUSE_MS + AUTO_PAUSE_PER_CHAR_MS * units), voiceLeft));
}

void PlayView::onAutoTimer() {
    // The timer has fired, so its id is dropped before armAuto could try to cancel it.
    _autoTimer = 0;
    // Whatever holds the story now (a fade, a menu, a choice) arms auto again when it lets go.
    if (!_model.autoOn() || !waitsForNext()) {
        // Typing and dissolves end without a call to armAuto, so the wait is renewed here for
        // them.
        if (_model.autoOn() && !_gameOver && (!TextFieldCore::getAnimation(dialogText)->isFinished() || dissolving()))
            armAuto();
        return;
    }
    moveOn();
}

// Brings the quick menu's light, the mark and the timer in line with the model, and so is called
// after each change of the skip state.
void PlayView::updateSkip() {
    if (_quickMenu) _quickMenu->setLit(QuickMenu::SKIP, _model.skipping());
    skipMark->setVisible(skipping());
    if (!skipping()) {
        clearTimer(_skipTimer);
        return;
    }
    // A tick already pending is left as it is, so repeated hold commands do not set off a second
    // timer or push the next tick back.
    if (_skipTimer != 0 || _gameOver) return;
    const std::weak_ptr<PlayView> self = std::static_pointer_cast<PlayView>(sharedNode());
    _skipTimer = startTimer(
        [self] {
            if (const std::shared_ptr<PlayView> view = self.lock()) view->onSkipTick();
        },
        SKIP_INTERVAL_MS);
}

void PlayView::stopSkip() {
    _model.stopSkip();
    updateSkip();
}

void PlayView::onSkipTick() {
    _skipTimer = 0;
    // These end skip for good, since the player has to act. A fade, a load or an open backlog
    // further down merely makes this tick pass.
    if (_gameOver || _textHidden || pauseMenuView->visible() || choiceShown()) {
        stopSkip();
        return;
    }
    // The next tick is due whatever this one's motion does, as the next click would be.
    updateSkip();
    if (_isFading || _isLoading || backlogShown()) return;
    // The line tested is the one now on screen, so skip halts at the first unread line and leaves
    // it there to be read, unless the settings allow skipping unread text.
    if (!_settings.skipUnread && !_model.hasRead(position())) {
        stopSkip();
        return;
    }
    const TextFieldAnimationPtr typewriter = TextFieldCore::getAnimation(dialogText);
    // Unlike onNext, a tick completes the line and moves on in one go.
    if (!typewriter->isFinished()) typewriter->finish();
    completeDissolves();
    if (!_model.clickNext()) return;
    moveOn();
}

platform::EventLoop::TimerId PlayView::startTimer(platform::EventLoop::Callback fn, double delayMs) {
    platform::EventLoop& loop = platform::EventLoop::current();
    // Remembered so that clearTimer cancels on the loop that owns the timer, and weakly, so that
    // the screen does not keep the loop alive. Auto and skip share this field, so both have to be
    // started on the same loop.
    _timerLoop = loop.weakRef();
    return loop.setTimeout(std::move(fn), delayMs);
}

// An id of 0 stands for no timer. The id is taken by reference and reset even when its loop is
// gone.
void PlayView::clearTimer(platform::EventLoop::TimerId& timer) {
    if (timer == 0) return;
    if (const std::shared_ptr<platform::EventLoop> loop = _timerLoop.lock()) loop->clearTimeout(timer);
    timer = 0;
}

// ---- saving and restoring ----

void PlayView::keepMusicTime() {
    // The record does not follow the music as it plays, so the position is written just before a
    // save, a rollback record or a reload reads it. Without music it is 0.
    const Value musicUrl = _model.scene().musicUrl();
    _model.scene().setMusicTime(musicUrl.isString() ? platform::SoundLibrary::instance().positionMs(musicUrl.asString())
                                                    : 0);
}

std::shared_ptr<const ScriptManager::MotionList> PlayView::motionsPlaying() const {
    const std::shared_ptr<ScriptManager> story = runner();
    try {
        if (!story->xmlName().empty()) return story->motionsOf(story->xmlName());
    } catch (const std::runtime_error&) {
        // A document that cannot be read has no motion to describe; the number alone is saved.
    }
    return nullptr;
}

// Slot 1 is the record that a story without slots uses; slotRecord maps it to the shared object.
void PlayView::save() { saveTo(1); }

void PlayView::saveTo(int slot) {
    keepMusicTime();

    const std::shared_ptr<const ScriptManager::MotionList> motions = motionsPlaying();
    // The saved game is gathered here, whole; the disk is written on a worker, so a slow disk
    // holds up no frame, and the tip tells the outcome when it arrives.
    const std::weak_ptr<PlayView> self = std::static_pointer_cast<PlayView>(sharedNode());
    // May run when the screen is already gone, so the error is logged before the screen is looked
    // for. A successful autosave shows no tip, but a failed one does.
    const auto outcome = [self, slot](const std::string& error) {
        if (!error.empty()) platform::DiagnosticTrace::error("the game was not saved:", error);
        const std::shared_ptr<PlayView> view = self.lock();
        if (!view) return;
        if (!error.empty()) {
            view->showSaveTip(SAVE_TIP_FAILED);
        } else if (slot != SaveSlots::AUTO) {
            view->showSaveTip(SAVE_TIP_SAVED);
        }
    };
    try {
        // Takes the locals by reference, which holds because the record is filled during the call
        // below and not on the worker.
        const auto fill = [&](platform::Map& saved) { _model.write(saved, position(), motions.get(), storyId()); };
        // A story without slots writes the game alone to its single record. The other branch,
        // which autosaves also take, adds the time, the line shown and a picture of the screen.
        if (slot == 1 && !_options.hasSlots()) {
            app::SingletonManager::sharedObject()->updateInBackground(fill, outcome);
        } else {
            // The slot screen took the picture before it covered the play screen.
            const std::shared_ptr<platform::PixelData> screen = _pendingPicture ? _pendingPicture : screenPicture();
            const double now = static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                       std::chrono::system_clock::now().time_since_epoch())
                                                       .count());
            slotRecord(slot)->updateInBackground(
                [&](platform::Map& next) {
                    SaveSlots::write(next, fill, now, _model.scene().talkContent(), screen.get());
                },
                outcome);
        }
    } catch (const std::exception& error) {
        // A failure while the game is gathered takes the same way as a failed write, so it gives
        // the same log entry and tip.
        outcome(error.what());
    }
}

void PlayView::autosave() {
    // An empty document name means that no story has run yet. _isLoading is still set when
    // loadScene runs the saved motion, so a choice shown again by a load is not saved once more.
    if (!_options.autosave || _gameOver || _isLoading || !runner() || runner()->xmlName().empty()) return;
    saveTo(SaveSlots::AUTO);
}

void PlayView::showSaveTip(const char* text) {
    // The tip is built to the size of "已保存!"; any other text gets the width it needs, since the
    // label cuts what does not fit.
    double width = _saveTipWidth;
    if (std::string_view(text) != SAVE_TIP_SAVED) {
        const platform::TextFieldPtr measure = platform::TextField::make();
        measure->setDefaultTextFormat(*saveTipLabel->format());
        measure->setText(text);
        // The width is rounded up so that the last character is not cut: a text 101.3 wide needs
        // 102 + 8 = 110. A base width of 170 would then still win.
        width = std::max(width, std::ceil(measure->textWidth()) + TEXT_PADDING);
    }
    saveTipLabel->setWidth(width);
    saveTipLabel->setText(text);
    // A save during the tip of an earlier one starts the tip over.
    platform::Tween::killTweensOf(saveTipLabel.get());
    platform::Tween::to(saveTipLabel, SAVE_TIP_FADE_SEC, {.alpha = 1});
    // The delay counts from now and not from the end of the fade-in, so the hold time includes the
    // time taken to appear.
    platform::Tween::to(saveTipLabel, SAVE_TIP_FADE_SEC, {.alpha = 0, .delay = SAVE_TIP_HOLD_SEC});
}

void PlayView::load() {
    // With slots or autosave the newest of those games is continued, and a new game starts when
    // there is none. Otherwise the single record is used, and loadFrom decides whether it holds a
    // game.
    if (_options.hasSlots() || _options.autosave) {
        const std::optional<int> newest = newestSlot();
        if (!newest) {
            start();
            return;
        }
        _loadSlot = *newest;
    } else {
        _loadSlot = 1;
    }
    loadFrom(_loadSlot);
}

void PlayView::loadFrom(int slot) {
    _loadSlot = slot;
    const std::shared_ptr<app::SharedObjectProxy> record = slotRecord(slot);
    const MapPtr& saved = record->data();
    std::shared_ptr<const ScriptManager::MotionList> motions;
    try {
        motions = runner()->motionsOf(MAIN_XML);
    } catch (const std::runtime_error&) {
        // A story that cannot be read has nothing to tell a save apart by.
    }
    // A record that is empty or belongs to another story starts a new game instead of being
    // restored. The motions may be null here, when the story could not be read.
    if (!GameModel::holdsOwnGame(*saved, storyId(), motions.get())) {
        start();
        return;
    }
    fadeOutIn();
    // Set after the fade has been started, because startFade clears this flag. With the flag set,
    // onFadeComplete leaves the restored motion standing.
    _isLoading = true;
    // A second load replaces a pending one. It has to come before the new holds are taken, since
    // it empties _loadPictures.
    cancelLoadScene();
    // Decoded while the screen fades out, so that the saved scene stands at once.
    _loadPictures = holdScenePictures(saved->get("statusData"));
    platform::EventLoop& loop = platform::EventLoop::current();
    const std::weak_ptr<PlayView> self = std::static_pointer_cast<PlayView>(sharedNode());
    _loadSceneLoop = loop.weakRef();
    _loadSceneTimer = loop.setTimeout(
        [self] {
            if (const std::shared_ptr<PlayView> view = self.lock()) {
                view->_loadSceneTimer = 0;
                view->loadScene();
            }
        },
        LOAD_SCENE_DELAY_MS);
}

// Collects holds on the pictures a recorded scene names: the background, the single character, the
// picture and the named characters. They last as long as the returned list. A scene that is not a
// map gives none, and names for which the cache gives no hold are left out.
std::vector<platform::PictureCache::Hold> PlayView::holdScenePictures(const Value& scene) {
    std::vector<platform::PictureCache::Hold> holds;
    if (!scene.isMap()) return holds;
    platform::PictureCache& pictures = app::SingletonManager::bulkLoader()->pictures();
    const auto hold = [&](const Value& name) {
        if (!name.isString()) return;
        if (platform::PictureCache::Hold held = pictures.hold(name.asString())) holds.push_back(std::move(held));
    };
    for (const char* key : {"bgUrl", "charUrl", "picUrl"}) hold(scene.asMap()->get(key));
    const Value characters = scene.asMap()->get(CharacterRecord::KEY);
    if (characters.isArray()) {
        for (const Value& entry : characters.asArray()->elements) {
            if (entry.isMap()) hold(entry.asMap()->get("picture"));
        }
    }
    return holds;
}

void PlayView::cancelLoadScene() {
    // The holds go even when no timer is pending, so a call also frees pictures left from a load
    // that has ended.
    _loadPictures.clear();
    if (_loadSceneTimer == 0) return;
    if (const std::shared_ptr<platform::EventLoop> loop = _loadSceneLoop.lock()) loop->clearTimeout(_loadSceneTimer);
    _loadSceneTimer = 0;
}

// Empties the screen and shows a recorded scene again through the commands a story uses, so that
// the display and the record are written together.
void PlayView::rebuildScene(MapPtr status, std::source_location here) {
    // Alive until the scene stands again, so that the same picture shown again is not decoded anew.
    const platform::DisplayNodePtr shownPicture = picView->content();
    hideOptions();
    hidePic();
    hideTalk();
    hideChar();
    completeDissolves();
    characters->clear();
    stopAllSounds();
    // Comes after the hide commands, because they write to the record too and would undo parts of
    // the scene just put in.
    _model.scene().replace(std::move(status));

    // Read before the commands below write the record again.
    const SceneRecord::State scene = SceneRecord::read(*_model.scene().record(), here);
    if (scene.picVisible) showPic(scene.picUrl);
    if (!scene.bgUrl.asString().empty()) changeBg(scene.bgUrl);
    if (scene.charVisible) showChar(scene.charUrl);
    if (scene.talkVisible) talk(scene.talkName, scene.talkContent, scene.talkClickNext);
    if (scene.musicPlay) playMusic(scene.musicUrl, 1, scene.musicTime);
    // The voice belonged to the moment recorded; the motion run again plays it anew.
    _model.scene().setVoice(Value::null());
    // Back to front, so the front one is shown last.
    _model.scene().clearCharacters();
    // The record lists the front character first, hence the reverse order: for A, B the loop shows
    // B and then A, which ends up in front.
    for (auto c = scene.characters.rbegin(); c != scene.characters.rend(); ++c) {
        _model.scene().showCharacter(c->name, c->picture, c->place);
        characters->show(c->name, pictureOf(c->picture), CharacterStage::fractionOf(c->place));
    }
}

void PlayView::loadScene() {
    // _loadSlot carries the choice of record across the delay set in loadFrom.
    const std::shared_ptr<app::SharedObjectProxy> record = slotRecord(_loadSlot);
    // The lines behind belong to the game left.
    _rollback.clear();
    _picturesAround.clear();
    restore(*record->data(), std::source_location::current());
    // Released only after the restore has put the pictures on the screen, so that they need not be
    // decoded a second time.
    _loadPictures.clear();
    dispatchEvent(std::make_shared<app::GameEvent>(app::GameEvent::LOAD, Value::null(), true));
}

// Puts a record back, whether it comes from a slot or from rollback: the model first, then the
// scene, then the saved motion run again. The replaying guard lasts to the end of the method and
// so covers both the line shown by rebuildScene and the one shown by the motion.
void PlayView::restore(const platform::Map& saved, std::source_location here) {
    GameModel::Restored restored = _model.read(saved, here);
    // The saved backlog holds the line of the saved motion, which is shown again below.
    const GameModel::Replaying replaying(_model);
    rebuildScene(std::move(restored.scene), here);

    const GameModel::Position at = GameModel::savedPosition(
        saved, [](const std::string& name) { return runner()->scriptDic()->get(name).isXml(); }, MAIN_XML, here);
    const std::shared_ptr<const ScriptManager::MotionList> motions = runner()->motionsOf(at.xmlName);
    // The story may have been edited since the save, so the number is worked out from the record
    // and the motions as they are now, and not taken over as it stands.
    runner()->runScript(Value(SavedMotion::locate(saved, *motions, at.count, at.xmlName)), Value(at.xmlName));
}

// ---- rollback ----

MapPtr PlayView::snapshot() {
    // Writes the same kind of record as a save, but into a map in memory, which is why rollBack
    // and rollForward can pass it to restore().
    keepMusicTime();
    const MapPtr saved = platform::Map::make();
    const std::shared_ptr<const ScriptManager::MotionList> motions = motionsPlaying();
    _model.write(*saved, position(), motions.get(), storyId());
    return saved;
}

void PlayView::recordRollback(bool choice) {
    // Called just before the story leaves a line. Without rollback in the story, nothing is
    // gathered.
    if (!_options.rollback || _gameOver || runner()->xmlName().empty()) return;
    try {
        _rollback.record(snapshot(), choice);
    } catch (const std::exception& error) {
        // The game goes on; only this line cannot be stepped back to.
        platform::DiagnosticTrace::warning("the line is not kept for rollback:", error.what());
    }
    holdPicturesAround();
}

void PlayView::holdPicturesAround() {
    // Taken before the old holds go, so that a picture shown on both sides stays decoded throughout.
    std::vector<platform::PictureCache::Hold> holds;
    // Just the nearest line on each side is held: one step either way finds its pictures decoded,
    // and the memory used does not grow with the history.
    for (const MapPtr& line : {_rollback.previous(), _rollback.following()}) {
        if (!line) continue;
        std::vector<platform::PictureCache::Hold> more = holdScenePictures(line->get("statusData"));
        holds.insert(holds.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    _picturesAround = std::move(holds);
}

bool PlayView::canRoll() const {
    // A step during a fade would restore a motion that the fade's completion then moves past, and
    // one during a load would be overwritten by the loaded game.
    return _options.rollback && !_gameOver && !_isFading && !_isLoading && !pauseMenuView->visible() &&
           !backlogShown() && !covered();
}

bool PlayView::rollBack() {
    if (!canRoll() || _rollback.stepsBack() == 0) return false;
    // The first step back passes along the line being left, so that rollForward can return to it.
    // Once rolled back, that line is already in the history and null is passed.
    const MapPtr saved = _rollback.back(_rollback.rolledBack() ? nullptr : snapshot());
    // Otherwise the next skip tick would run the story forward again from the line just restored.
    stopSkip();
    clearFault();
    restore(*saved, std::source_location::current());
    holdPicturesAround();
    return true;
}

bool PlayView::rollForward() {
    if (!canRoll() || !_rollback.canStepForward()) return false;
    // No snapshot is needed here, as the lines ahead were recorded on the way. The result tells
    // perform when to end its loop over the wheel's notches.
    const MapPtr saved = _rollback.forward();
    clearFault();
    restore(*saved, std::source_location::current());
    holdPicturesAround();
    return true;
}

// ---- the quick menu ----

void PlayView::buildQuickMenu() {
    // The entries for stepping back and for the settings depend on the story's options. The row is
    // inserted just above the name label and so lies below the fade, which covers it with the rest
    // of the text.
    _quickMenu = ui::Component::create<QuickMenu>();
    std::vector<std::string> entries;
    if (_options.rollback) entries.push_back(QuickMenu::BACK);
    entries.insert(entries.end(),
                   {QuickMenu::HISTORY, QuickMenu::AUTO, QuickMenu::SKIP, QuickMenu::SAVE, QuickMenu::LOAD});
    if (_options.settings) entries.push_back(QuickMenu::SETTINGS);
    _quickMenu->setEntries(entries);
    // On the dialogue box, below the choices and the menus.
    addChildAt(_quickMenu, getChildIndex(nameLable.get()) + 1);
    _quickMenu->addEventListener(
        QuickMenu::SELECT, [this](platform::Event& e) { onQuickMenu(selectedText(e).toString()); }, weak_from_this());
}

void PlayView::onQuickMenu(const std::string& entry) {
    if (_gameOver || _isFading || _isLoading) return;
    if (entry == QuickMenu::BACK) {
        rollBack();
    } else if (entry == QuickMenu::HISTORY) {
        showBacklog();
    } else if (entry == QuickMenu::AUTO) {
        setAuto(!_model.autoOn());
    } else if (entry == QuickMenu::SKIP) {
        _model.toggleSkip();
        updateSkip();
    } else if (entry == QuickMenu::SAVE || entry == QuickMenu::LOAD) {
        // Goes through the pause menu's handler even though that menu is closed, so that both
        // menus choose in the same way between the slot screen and the single record.
        onPauseMenuView(Value(entry == QuickMenu::SAVE ? MENU_SAVE : MENU_LOAD));
    } else if (entry == QuickMenu::SETTINGS) {
        openSettings();
    }
}

void PlayView::placeQuickMenu() {
    if (!_quickMenu) return;
    // The row has to be laid out first, as its width and height are used below. With the box at x
    // 10 and 1260 wide, a row 400 wide starts at 10 + 1260 - 400 - 10 = 860.
    _quickMenu->layoutRow();
    _quickMenu->setX(dialogText->x() + dialogText->width() - _quickMenu->width() - 10);
    _quickMenu->setY(dialogText->y() + dialogText->height() - _quickMenu->height() - 6);
}

// ---- the settings ----

int PlayView::typingInterval() const {
    // 0 would read as the typewriter's own default; an instant line is finished at once instead.
    return _settings.textSpeed == GameSettings::INSTANT ? TALK_INTERVAL : static_cast<int>(_settings.charIntervalMs());
}

void PlayView::loadSettings() {
    // Just the display part needs applying. The text speed and the volumes are read when the next
    // line or sound starts.
    _settings = GameSettings::kept();
    _settings.applyDisplay();
}

void PlayView::openSettings() {
    // A second request while the screen is open is ignored, so it is not added or filled again
    // over the player's changes.
    if (!_options.settings || settingsScreen()) return;
    stopSkip();
    if (!_settingsScreen)
        _settingsScreen = SettingsScreen::createFor([this] { changeSettings(_settingsScreen->settings()); },
                                                    [this] { closeSettings(); }, weak_from_this());
    addChild(_settingsScreen);
    _settingsScreen->calcSize();
    // F11 may have switched the display since.
    _settings.fullScreen = app::ApplicationManager::fullScreen();
    _settingsScreen->show(_settings);
}

void PlayView::closeSettings() {
    if (!settingsScreen()) return;
    removeChild(_settingsScreen);
    armAuto();
}

void PlayView::changeSettings(const GameSettings& next) {
    // Copied before the new values come in, so that applySettings can tell which of them changed.
    const GameSettings before = _settings;
    _settings = next;
    _settings.keep();
    applySettings(before);
}

void PlayView::applySettings(const GameSettings& before) {
    // The display is touched only by a real change, so moving a volume does not switch it again.
    if (_settings.fullScreen != before.fullScreen) _settings.applyDisplay();
    // The music already playing goes on where it is at the new volume.
    const Value music = _model.scene().musicUrl();
    platform::SoundLibrary& sounds = platform::SoundLibrary::instance();
    if (_settings.musicVolume != before.musicVolume && music.isString())
        sounds.setVolume(music.asString(), _storyMusicVolume * _settings.musicVolume);
}

// ---- save slots ----

std::shared_ptr<app::SharedObjectProxy> PlayView::slotRecord(int slot) {
    // Slot 1 is the same record that a story without slots saves to, so a game saved there appears
    // as the first slot once the story has slots. Other slots get a new proxy on each call, which
    // the caller has to hold while using its data.
    if (slot == 1) return app::SingletonManager::sharedObject();
    return std::make_shared<app::SharedObjectProxy>(SaveSlots::recordName(slot), app::SingletonManager::store());
}

std::vector<SaveSlots::Slot> PlayView::slots() {
    std::vector<SaveSlots::Slot> all;
    // Lists the numbered slots only. The quick save and the autosave are left out here, though
    // newestSlot counts them.
    for (int n = 1; n <= _options.slots; ++n) all.push_back(SaveSlots::summary(n, *slotRecord(n)->data()));
    return all;
}

std::optional<int> PlayView::newestSlot() {
    // Keeps the proxies alive, because the candidates hold plain pointers into their data until
    // mostRecent has compared them.
    std::vector<std::shared_ptr<app::SharedObjectProxy>> records;
    std::vector<std::pair<int, const platform::Map*>> candidates;
    std::vector<int> numbers;
    for (int n = 1; n <= _options.slots; ++n) numbers.push_back(n);
    if (_options.hasSlots()) numbers.push_back(SaveSlots::QUICK);
    if (_options.autosave) numbers.push_back(SaveSlots::AUTO);
    for (const int n : numbers) {
        records.push_back(slotRecord(n));
        candidates.emplace_back(n, records.back()->data().get());
    }
    return SaveSlots::mostRecent(candidates);
}

std::shared_ptr<platform::PixelData> PlayView::screenPicture() const {
    const platform::Stage* on = stage();
    // Without a stage, or with one of no size, there is nothing to draw, and the save goes on with
    // no picture.
    if (!on || on->stageWidth() <= 0 || on->stageHeight() <= 0) return nullptr;
    return platform::Renderer().drawToPixels(*on, on->stageWidth(), on->stageHeight(), 0xFF000000);
}

void PlayView::openSlots(SlotScreen::Mode mode) {
    // The slot screen and its question dialog are made together on first use. ask() uses the
    // dialog without a check, so it relies on this method having run.
    if (!_slotScreen) {
        _slotScreen = ui::Component::create<SlotScreen>();
        // Taken off and put back each time it is used, so never destroyed on the way.
        _slotScreen->destroyOnRemove = false;
        _slotScreen->setPercentWidth(1);
        _slotScreen->setPercentHeight(1);
        const std::weak_ptr<void> self = weak_from_this();
        _slotScreen->addEventListener(
            SlotScreen::SELECT,
            [this](platform::Event& e) { onSlotChosen(static_cast<app::GameEvent&>(e).data().get("slot").toInt32()); },
            self);
        _slotScreen->addEventListener(
            SlotScreen::CLOSE, [this](platform::Event&) { closeSlots(); }, self);
        _confirm = ui::Component::create<ConfirmDialog>();
        _confirm->destroyOnRemove = false;
        _confirm->setPercentWidth(1);
        _confirm->setPercentHeight(1);
        _confirm->addEventListener(
            ConfirmDialog::CONFIRM,
            [this](platform::Event&) {
                closeQuestion();
                // The action is taken out before it runs, so it cannot run twice and may itself
                // ask a new question.
                if (_afterConfirm) std::exchange(_afterConfirm, nullptr)();
            },
            self);
        _confirm->addEventListener(
            ConfirmDialog::CANCEL, [this](platform::Event&) { closeQuestion(); }, self);
    }
    stopSkip();
    // The picture is taken before the slot screen covers the play screen.
    _pendingPicture = mode == SlotScreen::Mode::SAVE ? screenPicture() : nullptr;
    // Added before it is sized, because its width and height are fractions of its parent.
    addChild(_slotScreen);
    _slotScreen->calcSize();
    _slotScreen->show(mode, slots(), _slotPage);
}

void PlayView::closeSlots() {
    if (!_slotScreen || !_slotScreen->parent()) return;
    // The page is remembered for the next opening. The picture is dropped below, so that a later
    // save from outside the slot screen takes a fresh one.
    _slotPage = _slotScreen->page();
    removeChild(_slotScreen);
    _pendingPicture = nullptr;
    armAuto();
}

void PlayView::ask(const std::string& question, std::function<void()> then) {
    // Replaces an action left from a question that was cancelled, since closing the question does
    // not clear it.
    _afterConfirm = std::move(then);
    addChild(_confirm);
    _confirm->calcSize();
    _confirm->ask(question);
}

void PlayView::closeQuestion() {
    if (_confirm && _confirm->parent()) removeChild(_confirm);
}

void PlayView::onSlotChosen(int slot) {
    const bool used = SaveSlots::holdsGame(*slotRecord(slot)->data());
    const std::string name = "存档 " + SaveSlots::label(slot);
    if (_slotScreen->mode() == SlotScreen::Mode::SAVE) {
        const auto saveHere = [this, slot] {
            // The save comes before the slot screen closes, because closeSlots drops the picture
            // that saveTo uses.
            saveTo(slot);
            closeSlots();
        };
        // An empty slot is written at once; one that holds a game is overwritten only after the
        // question is confirmed.
        if (used)
            ask("覆盖" + name + "？", saveHere);
        else
            saveHere();
    } else {
        ask("读取" + name + "？现在的进度没有保存的部分会失去。", [this, slot] {
            // Closed before the load, so that the fade and the restored scene do not start beneath
            // the slot screen.
            closeSlots();
            loadFrom(slot);
        });
    }
}

// Exchanges the story's document under the running game and stays at the same motion. Returns
// false when the motion does not compile in the new wording and the old story was put back; other
// errors are thrown on.
bool PlayView::reloadStory(const platform::XmlDocumentPtr& document) {
    const std::source_location here = std::source_location::current();
    const std::shared_ptr<ScriptManager> story = runner();
    // During a load, after the game's end or while another document plays, just the document is
    // replaced and nothing is shown again.
    const bool playing = story->xmlName() == MAIN_XML && !_isLoading && !_gameOver;
    const int32_t position = story->count;
    // The mark describes the motion as the old document has it, so it has to be taken before the
    // document is replaced.
    const MotionLocator::Mark mark =
        playing ? MotionLocator::markOf(*story->motionsOf(MAIN_XML), position) : MotionLocator::Mark{};
    const Value previous = story->scriptDic()->get(MAIN_XML);
    story->replaceDocument(MAIN_XML, document);
    if (!playing) return true;

    // Two motions inserted ahead of motion 12 make it motion 14, provided its text or key is found
    // again.
    const MotionLocator::Result found = MotionLocator::locate(*story->motionsOf(MAIN_XML), mark, position);
    const std::string at = std::string(MAIN_XML) + ": reloaded; motion " + std::to_string(position);
    switch (found.found) {
        case MotionLocator::Found::Unchanged: platform::Diagnostics::note(at + " goes on"); break;
        case MotionLocator::Found::ByText:
        case MotionLocator::Found::ByKey:
            platform::Diagnostics::note(at + " is now motion " + std::to_string(found.position) + ", found " +
                                        MotionLocator::describe(found.found));
            break;
        case MotionLocator::Found::NotFound:
            platform::Diagnostics::warning(at + " was edited or removed; going on at motion " +
                                           std::to_string(position));
            break;
    }

    // The scene as saving would record it, so the music goes on from where it is.
    if (_model.scene().musicUrl().isString()) keepMusicTime();
    // A copy, because rebuildScene writes to the live record while it shows the scene.
    const MapPtr scene = util::ObjectCore::clone(Value(statusData())).asMap();
    // The backlog holds the line of the motion that runs again.
    const GameModel::Replaying replaying(_model);
    const TextFieldAnimationPtr typing = TextFieldCore::getAnimation(dialogText);
    // The line and the typed length are read before rebuildScene, whose talk() starts the
    // typewriter afresh.
    const std::optional<std::string> line = typing->target();
    const size_t typed = typing->typedUnits();
    // Given a copy of the copy, so that `scene` stays untouched for the way back when the new
    // story is refused.
    rebuildScene(util::ObjectCore::clone(Value(scene)).asMap(), here);
    try {
        story->runScript(Value(found.position));
        // The same line again: its typing goes on where it was instead of starting over.
        if (line && typing->target() == line) typing->resumeAt(typed);
        return true;
    } catch (const platform::ScriptError& error) {
        // Nothing of a motion that does not compile has run: the old story takes over again.
        if (!error.isSyntaxError() || !previous.isXml()) throw;
        // The newest fault is the one to mend: it takes the place of one shown before.
        _fault.reset();
        platform::Diagnostics::error(std::string(MAIN_XML) + ":" + std::to_string(error.documentLine()) +
                                         ": error: " + error.message() + "; the story that was playing goes on",
                                     {MAIN_XML, error.documentLine()});
        // The old document goes back first, so that the old motion number is valid again; then the
        // scene is rebuilt and the motion run on it.
        story->replaceDocument(MAIN_XML, previous.asXml());
        rebuildScene(scene, here);
        story->runScript(Value(position));
        return false;
    }
}

// ---- layout ----

void PlayView::calcSize() {
    ui::Page::calcSize();
    // The name and the characters stand on the box's top edge, so the box has to be sized before
    // their places are worked out. With the box at 690 and a name label 80 high, the label's y is
    // 610.
    dialogText->calcSize();
    nameLable->calcSize();
    nameLable->setY(dialogText->y() - nameLable->height());
    charView->calcSize();
    charView->setY(dialogText->y() - charView->height());
    placeQuickMenu();
    // The character view's height, across the whole page.
    characters->setX(0);
    characters->setWidth(width());
    // Repeats the 0.5 given to charView in buildScene; the two need to change together for both
    // kinds of character to have the same height.
    characters->setHeight(height() * 0.5);
    characters->setY(dialogText->y() - characters->height());
    // The band and the click area are drawn from the page's width and height, so each new layout
    // has to draw them again.
    drawShakeBand();
    drawBackgroundHitArea();
}

void PlayView::drawBackgroundHitArea() {
    // A click on the background moves the story on even before the background shows a picture,
    // so the background takes clicks over the whole screen through a fill no one sees.
    platform::Graphics& g = bg->graphics();
    // Drawing adds to what is there, so without this each layout would lay another rectangle over
    // the last.
    g.clear();
    g.beginFill(0x000000, 0);
    g.drawRect(0, 0, width(), height());
    g.endFill();
}

}  // namespace engine
