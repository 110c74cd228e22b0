// Sections: reading a saved scene, reflection, construction and building, the commands, the
// input rules, the pause menu, keys and the wheel, the backlog, auto and skip, saving and
// restoring, layout.
#include "engine/view/PlayView.h"

#include "app/events/GameEvent.h"
#include "app/manager/SingletonManager.h"
#include "app/utils/powerTrace.h"
#include "engine/StoryCommands.h"
#include "engine/StoryIdentity.h"
#include "engine/manager/Singleton.h"
#include "engine/manager/TextFieldCore.h"
#include "engine/utils/MotionLocator.h"
#include "engine/utils/SavedGameOwner.h"
#include "engine/utils/SavedMotion.h"
#include "engine/view/HomeView.h"
#include "platform/core/CycleCollector.h"
#include "platform/core/Utf16.h"
#include "platform/display/PixelData.h"
#include "platform/display/Stage.h"
#include "platform/events/KeyEvent.h"
#include "platform/events/PointerEvent.h"
#include "platform/events/WheelEvent.h"
#include "platform/media/SoundLibrary.h"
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
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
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

// The entries of a scene record read back from a saved game. Entries are absent until the first
// command that writes them, so an absent entry is normal; one of the wrong kind is damage, which
// is reported (as the restore's own diagnostic line) and read as the entry's command default.
class SavedScene {
public:
    SavedScene(MapPtr record, std::source_location where) : _record(std::move(record)), _where(where) {}

    bool flag(const char* key, bool absent) const {
        const Value v = _record->get(key);
        if (v.isBool()) return v.asBool();
        if (!v.isUndefined()) wrongType(key, v);
        return absent;
    }

    // `expected`: the entry belongs to a part of the scene that is shown, so it must be there.
    Value text(const char* key, bool expected) const {
        const Value v = _record->get(key);
        if (v.isString()) return v;
        if (!v.isUndefined())
            wrongType(key, v);
        else if (expected)
            platform::DiagnosticTrace::warning(platform::TraceArgument("the saved scene lacks:", _where), key);
        return Value("");
    }

    double number(const char* key) const {
        const Value v = _record->get(key);
        if (v.isNumber() && std::isfinite(v.asNumber())) return v.asNumber();
        if (!v.isUndefined()) wrongType(key, v);
        return 0;
    }

private:
    void wrongType(const char* key, const Value& v) const {
        platform::DiagnosticTrace::warning(platform::TraceArgument("the saved scene holds a wrong value:", _where), key,
                                           Value::typeName(v.type()));
    }

    MapPtr _record;
    std::source_location _where;
};

std::shared_ptr<ScriptManager> runner() { return Singleton::scriptManager(); }

// The id of the story being played, when it has one of the required form; "" otherwise, and so a
// story whose id is malformed keeps its saves as a story without one does.
std::string storyId() {
    const Value document = runner()->scriptDic()->get(PlayView::MAIN_XML);
    if (!document.isXml()) return "";
    const StoryIdentity identity = StoryIdentity::of(*document.asXml());
    return identity.hasValidId() ? identity.id : "";
}

// Marks a scene that is being built again from a record, whose lines the backlog holds already.
struct Replaying {
    bool& flag;
    explicit Replaying(bool& f) : flag(f) { flag = true; }
    ~Replaying() { flag = false; }
};

// An asset path as a story problem names it: quoted when it is a text.
std::string quotedPath(const Value& path) { return path.isString() ? "\"" + path.asString() + "\"" : path.toString(); }

// A story may make its values cyclic (a list holding itself); the cycles go with the record that
// holds them.
void dropStoryValues(MapPtr& values) {
    const Value dropped(std::move(values));
    platform::CycleCollector::release(dropped);
}

// The "text" of a panel's or the pause menu's "select"; undefined for an event without data.
Value selectedText(platform::Event& e) {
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
      shakeManager(std::make_shared<ShakeManager>()) {}

PlayView::~PlayView() {
    cancelLoadScene();
    clearTimer(_autoTimer);
    clearTimer(_skipTimer);
    stopListeningToStage();
    dropStoryValues(_statusData);
    dropStoryValues(_userValues);
}

void PlayView::sizeFromStage() {
    const double S = ui::ZuvelUI::stageHeight();
    pauseBtn->setWidth(0.16 * S + 10);
    pauseBtn->setHeight(0.08 * S);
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

void PlayView::createChildren() {
    ui::Page::createChildren();

    for (const platform::DisplayNodePtr& child : std::vector<platform::DisplayNodePtr>{
             bg, dialogText, charView, nameLable, fadeView, picView, pauseBtn, saveTipLabel, optionsPanel,
             pauseMenuView, backlogView, autoMark, skipMark, shakeBand})
        addChild(child);

    shakeManager->setTarget(sharedNode());
    shakeBand->setVisible(false);
    shakeBand->setMouseEnabled(false);
    shakeManager->addEventListener(
        ShakeManager::SHAKE_COMPLETE, [this](platform::Event&) { shakeBand->setVisible(false); }, weak_from_this());

    fadeView->setAlpha(0);
    fadeView->setPercentWidth(1);
    fadeView->setPercentHeight(1);

    // The anchor setters clear one another, so each element's order of assignment matters.
    dialogText->setLeft(10);
    dialogText->setRight(10);
    dialogText->setPercentHeight(0.3);
    dialogText->setBottom(10);
    dialogText->setText("文字测试\n文字测试");
    dialogText->setSelectable(false);
    dialogText->setType("dynamic");
    dialogText->setColor(0xFFFFFF);
    const platform::DisplayNodePtr dialogSkin = ui::ZuvelUI::getSkin(SKIN);
    dialogText->setBgSkin(dialogSkin);
    dialogSkin->setAlpha(0.7);

    bg->setPercentWidth(1);
    bg->setPercentHeight(1);
    bg->setContentScaleMode("fullFill");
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
    nameLable->setAlpha(0.8);

    optionsPanel->setCenterX(0);
    optionsPanel->setPercentCenterY(-0.15);
    optionsPanel->setPercentHeight(0.4);
    optionsPanel->setPercentWidth(0.6);
    // Listeners are tied to this screen's lifetime: an element kept elsewhere never calls into a
    // dead play screen.
    const std::weak_ptr<void> self = weak_from_this();
    optionsPanel->addEventListener(
        OptionsPanel::SELECT, [this](platform::Event& e) { onSelect(selectedText(e)); }, self);

    picView->setCenterX(0);
    picView->setPercentCenterY(-0.1);
    picView->setPercentWidth(0.4);
    picView->setPercentHeight(0.5);
    picView->setContentScaleMode("showAll");
    picView->setMouseChildren(false);
    picView->setMouseEnabled(false);

    pauseBtn->setRight(10);
    pauseBtn->setTop(10);
    pauseBtn->setText("菜单");
    pauseBtn->addEventListener(
        platform::PointerEvent::CLICK, [this](platform::Event&) { showPauseMenu(); }, self);

    pauseMenuView->setVisible(false);
    pauseMenuView->addEventListener(
        PauseMenuView::SELECT, [this](platform::Event& e) { onPauseMenuView(selectedText(e)); }, self);

    saveTipLabel->setText(SAVE_TIP_SAVED);
    saveTipLabel->setAlpha(0);
    saveTipLabel->setLeft(10);
    saveTipLabel->setTop(10);
    saveTipLabel->setColor(0xFFFFFF);
    saveTipLabel->setBgSkin(ui::ZuvelUI::getSkin(SKIN));

    backlogView->setPercentWidth(1);
    backlogView->setPercentHeight(1);
    backlogView->setVisible(false);
    backlogView->addEventListener(
        BacklogView::CLOSE, [this](platform::Event&) { hideBacklog(); }, self);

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
            platform::Event::RESIZE, [this](platform::Event&) { sizeFromStage(); }, self);

    addEventListener(
        platform::Event::ADDED_TO_STAGE,
        [this](platform::Event& e) {
            if (e.target() == this) listenToStage();
        },
        self);
    addEventListener(
        platform::Event::REMOVED_FROM_STAGE,
        [this](platform::Event& e) {
            if (e.target() == this) stopListeningToStage();
        },
        self);

    registerStoryDocument();
    fadeView->addEventListener(
        FadeView::FADE_COMPLETE, [this](platform::Event&) { onFadeComplete(); }, self);
    bg->addEventListener(
        platform::PointerEvent::CLICK, [this](platform::Event&) { onNext(); }, self);
    dialogText->addEventListener(
        platform::PointerEvent::CLICK, [this](platform::Event&) { onNext(); }, self);
    registerCommands();
}

void PlayView::registerStoryDocument() {
    platform::XmlDocumentPtr document = app::SingletonManager::bulkLoader()->getXml(MAIN_XML);
    if (!document) {
        // The runner keeps whatever it had; running the story then reports the missing document.
        app::powerTrace("the asset loader holds no story document:", MAIN_XML);
        return;
    }
    runner()->scriptDic()->set(MAIN_XML, Value(std::move(document)));
}

void PlayView::registerCommands() {
    using Body = std::function<Value(PlayView&, const ValueList&)>;
    struct Command {
        const char* name;
        Body body;
    };
    const auto none = [](void (PlayView::*command)()) {
        return [command](PlayView& view, const ValueList&) {
            (view.*command)();
            return Value();
        };
    };
    const auto oneText = [](void (PlayView::*command)(const Value&)) {
        return [command](PlayView& view, const ValueList& a) {
            (view.*command)(a[0]);
            return Value();
        };
    };
    const auto oneNumber = [](void (PlayView::*command)(double)) {
        return [command](PlayView& view, const ValueList& a) {
            (view.*command)(a[0].asNumber());
            return Value();
        };
    };

    // In this order, each under its own name, with the parameters of StoryCommands.
    const std::vector<Command> commands = {
        {"talk",
         [](PlayView& v, const ValueList& a) {
             v.talk(a[0], a[1], a[2].asBool());
             return Value();
         }},
        {"changeBg", oneText(&PlayView::changeBg)},
        {"showChar", oneText(&PlayView::showChar)},
        {"hideChar", none(&PlayView::hideChar)},
        {"showOptions",
         [](PlayView& v, const ValueList& a) {
             v.showOptions(a[0], a[1].asBool());
             return Value();
         }},
        {"hideTalk", none(&PlayView::hideTalk)},
        {"showPic", oneText(&PlayView::showPic)},
        {"hidePic", none(&PlayView::hidePic)},
        {"fadeIn", oneNumber(&PlayView::fadeIn)},
        {"fadeOut", oneNumber(&PlayView::fadeOut)},
        {"fadeOutIn", oneNumber(&PlayView::fadeOutIn)},
        {"startShake",
         [](PlayView& v, const ValueList& a) {
             v.startShake(a[0].asNumber(), a[1].asNumber(), a[2].asNumber());
             return Value();
         }},
        {"playMusic",
         [](PlayView& v, const ValueList& a) {
             v.playMusic(a[0], a[1].asNumber(), a[2].asNumber());
             return Value();
         }},
        {"playSound", oneText(&PlayView::playSound)},
        {"stopMusic", oneText(&PlayView::stopMusic)},
        {"stopAllSounds", none(&PlayView::stopAllSounds)},
        {"getValue", [](PlayView& v, const ValueList& a) { return v.getValue(a[0]); }},
        {"setValue",
         [](PlayView& v, const ValueList& a) {
             v.setValue(a[0], a[1]);
             return Value();
         }},
        {"gameOver", none(&PlayView::gameOver)},
    };

    const std::shared_ptr<platform::ScriptEngine> engine = Singleton::scriptEngine();
    const std::weak_ptr<PlayView> self = std::static_pointer_cast<PlayView>(sharedNode());
    for (const Command& command : commands) {
        const std::string name = command.name;
        engine->registerFunction(
            name,
            platform::ScriptEngine::makeCommand(
                name, StoryCommands::find(name)->params, [self, name, body = command.body](const ValueList& args) {
                    const std::shared_ptr<PlayView> view = self.lock();
                    if (!view) {
                        throw std::runtime_error(name + ": the play screen of this command is gone");
                    }
                    return body(*view, args);
                }));
    }
}

// ---- the commands ----

void PlayView::talk(const Value& charName, const Value& content, bool clickNext) {
    if (charName.isNullish())
        throw std::invalid_argument("talk: the speaker is " + charName.toString() + ", not a text");
    _statusData->set("talkName", charName);
    _statusData->set("talkContent", content);
    _statusData->set("talkClickNext", clickNext);
    _statusData->set("talkVisible", true);
    dialogText->setVisible(true);
    const std::string name = charName.toString();
    nameLable->setVisible(!name.empty());
    if (!name.empty()) nameLable->setText(name);
    _clickNext = clickNext;
    TextFieldCore::getAnimation(dialogText)
        ->reset(platform::Map::make({{"text", content}, {"interval", Value(TALK_INTERVAL)}}));
    if (!_replaying) _backlog.addLine(name, content.toString());
    armAuto();
}

void PlayView::hideTalk() {
    _statusData->set("talkVisible", false);
    dialogText->setVisible(false);
    nameLable->setVisible(false);
}

void PlayView::changeBg(const Value& name) {
    _statusData->set("bgUrl", name);
    bg->setContent(pictureOf(name));
    bg->redraw();
}

void PlayView::showChar(const Value& name) {
    if (!(name.isString() && name.asString().empty())) {
        _statusData->set("charUrl", name);
        charView->setContent(pictureOf(name));
        charView->redraw();
    }
    _statusData->set("charVisible", true);
    charView->setVisible(true);
}

void PlayView::hideChar() {
    _statusData->set("charVisible", false);
    charView->setVisible(false);
}

void PlayView::showPic(const Value& name) {
    _statusData->set("picUrl", name);
    _statusData->set("picVisible", true);
    picView->setContent(pictureOf(name));
    picView->redraw();
    picView->setVisible(true);
}

void PlayView::hidePic() {
    _statusData->set("picVisible", false);
    picView->setVisible(false);
}

void PlayView::showOptions(const Value& opts, bool clickNext) {
    optionsPanel->setVisible(true);
    optionsPanel->setDisabled(false);
    optionsPanel->showOptions(opts);
    _clickNext = clickNext;
    optionsPanel->resize();
}

void PlayView::fadeIn(double duration) { startFade(&FadeView::fadein, duration); }
void PlayView::fadeOut(double duration) { startFade(&FadeView::fadeout, duration); }
void PlayView::fadeOutIn(double duration) { startFade(&FadeView::fadeoutin, duration); }

void PlayView::startFade(void (FadeView::*fade)(double), double duration) {
    // Above every other element, the pause menu included, where it then stays.
    setChildIndex(fadeView.get(), numChildren() - 1);
    _isFading = true;
    // A new fade replaces a running one, whose completion then never comes. When the replaced
    // fade was the restore's (the saved motion fades on its own), the restore is over: the new
    // fade's completion moves the story on as it did when the game was saved.
    _isLoading = false;
    ((*fadeView).*fade)(duration);
}

void PlayView::startShake(double value, double delay, double repeatCount) {
    shakeManager->startShake(value, delay, repeatCount);
    shakeBand->setVisible(shakeManager->shaking());
    drawShakeBand();
}

void PlayView::drawShakeBand() {
    if (!shakeBand->visible()) return;
    // A band around the screen, outside it, as wide as the screen can move away from its place.
    const double w = width(), h = height();
    const double band = std::min(std::abs(shakeManager->amplitude()), std::max(w, h)) + 1;
    platform::Graphics& g = shakeBand->graphics();
    g.clear();
    g.beginFill(0x000000, 1);
    g.drawRect(-band, -band, w + 2 * band, band);
    g.drawRect(-band, h, w + 2 * band, band);
    g.drawRect(-band, 0, band, h);
    g.drawRect(w, 0, band, h);
    g.endFill();
}

void PlayView::playMusic(const Value& url, double volume, double startTime) {
    playNamed(url, volume, startTime, MUSIC_PASSES);
    _statusData->set("musicUrl", url);
    _statusData->set("musicPlay", true);
}

void PlayView::playSound(const Value& url) { playNamed(url, 1, 0, SOUND_PASSES); }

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
    _statusData->set("musicPlay", false);
    if (url.isString()) platform::SoundLibrary::instance().stop(url.asString());
}

void PlayView::stopAllSounds() {
    _statusData->set("musicPlay", false);
    platform::SoundLibrary::instance().stopAll();
}

Value PlayView::getValue(const Value& key) const {
    const std::string name = key.toString();
    return _userValues->has(name) ? _userValues->get(name) : Value::null();
}

void PlayView::setValue(const Value& key, const Value& value) { _userValues->set(key.toString(), value); }

void PlayView::gameOver() {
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

std::string& startMotion() {
    static std::string keyOrNumber;
    return keyOrNumber;
}

}  // namespace

void PlayView::setStartMotion(std::string keyOrNumber) { startMotion() = std::move(keyOrNumber); }

void PlayView::start() {
    if (startMotion().empty()) return runner()->runScript(Value(0), Value(MAIN_XML));
    const std::optional<size_t> index = ScriptManager::findMotion(*runner()->motionsOf(MAIN_XML), startMotion());
    if (!index) throw std::runtime_error("the story has no motion " + startMotion() + " to start from");
    runner()->runScript(Value(static_cast<double>(*index)), Value(MAIN_XML));
}

void PlayView::hideOptions() {
    optionsPanel->setVisible(false);
    optionsPanel->setDisabled(true);
}

void PlayView::onNext() {
    if (_isFading || _gameOver) return;
    const TextFieldAnimationPtr typewriter = TextFieldCore::getAnimation(dialogText);
    if (!typewriter->isFinished()) {
        typewriter->finish();
        // Auto's pause starts when the line is whole.
        armAuto();
        return;
    }
    if (!_clickNext) return;
    markRead();
    runner()->runScript();
}

void PlayView::onSelect(const Value& text) {
    if (_gameOver) return;
    hideOptions();
    markRead();
    _backlog.addChoice(text.toString());
    _lastSelect = text;
    runner()->setContext(Value(platform::Map::make({{"lastSelect", text}})));
    runner()->runScript();
}

void PlayView::onFadeComplete() {
    _isFading = false;
    if (_gameOver) return;
    if (_isLoading) {
        _isLoading = false;
        armAuto();
        return;
    }
    markRead();
    runner()->runScript();
    armAuto();
}

// ---- the pause menu ----

void PlayView::showPauseMenu() {
    stopSkip();
    pauseMenuView->setVisible(true);
    pauseMenuView->setDisabled(false);
}

void PlayView::hidePauseMenu() {
    pauseMenuView->setVisible(false);
    pauseMenuView->setDisabled(true);
    armAuto();
}

void PlayView::onPauseMenuView(const Value& text) {
    if (!text.isString()) return;
    const std::string& choice = text.asString();
    if (choice == MENU_CONTINUE) {
        hidePauseMenu();
    } else if (choice == MENU_SAVE) {
        hidePauseMenu();
        save();
    } else if (choice == MENU_LOAD) {
        hidePauseMenu();
        load();
    } else if (choice == MENU_QUIT) {
        hidePauseMenu();
        gameOver();
    }
}

// ---- keys and the wheel ----

namespace {

constexpr uint32_t KEY_TAB = 9;
constexpr uint32_t KEY_PAGE_UP = 33;
constexpr uint32_t KEY_PAGE_DOWN = 34;
constexpr uint32_t KEY_A = 65;
// Entries that PageUp and PageDown scroll the backlog by.
constexpr int BACKLOG_PAGE = 5;

}  // namespace

void PlayView::listenToStage() {
    platform::Stage* stage = this->stage();
    if (!stage) return;
    if (_keyStage.lock().get() == stage) return;
    stopListeningToStage();
    _keyStage = stage->sharedNode();
    const std::weak_ptr<void> self = weak_from_this();
    _stageListeners = {
        stage->addEventListener(
            platform::KeyEvent::KEY_DOWN,
            [this](platform::Event& e) {
                const auto& key = static_cast<const platform::KeyEvent&>(e);
                onKeyDown(key.keyCode(), key.repeat());
            },
            self),
        stage->addEventListener(
            platform::KeyEvent::KEY_UP,
            [this](platform::Event& e) { onKeyUp(static_cast<const platform::KeyEvent&>(e).keyCode()); }, self),
        stage->addEventListener(
            platform::WheelEvent::WHEEL,
            [this](platform::Event& e) { onWheel(static_cast<const platform::WheelEvent&>(e).deltaY()); }, self),
    };
}

void PlayView::stopListeningToStage() {
    if (const std::shared_ptr<platform::DisplayNode> stage = _keyStage.lock()) {
        for (const platform::ListenerId id : _stageListeners) stage->removeEventListener(id);
    }
    _stageListeners.clear();
    _keyStage.reset();
    // A key-up that goes elsewhere must not leave skip held.
    if (_skipHeld) {
        _skipHeld = false;
        updateSkip();
    }
}

void PlayView::onKeyDown(uint32_t keyCode, bool repeat) {
    if (_gameOver) return;
    switch (keyCode) {
        case platform::KeyEvent::ENTER:
            if (!backlogShown()) nextFromKeys();
            return;
        case KEY_PAGE_DOWN:
            if (backlogShown())
                backlogView->scrollBy(BACKLOG_PAGE);
            else
                nextFromKeys();
            return;
        case KEY_PAGE_UP:
            if (backlogShown())
                backlogView->scrollBy(-BACKLOG_PAGE);
            else if (!repeat)
                showBacklog();
            return;
        case platform::KeyEvent::UP:
        case platform::KeyEvent::DOWN:
            if (backlogShown()) backlogView->scrollBy(keyCode == platform::KeyEvent::UP ? -1 : 1);
            return;
        case platform::KeyEvent::ESCAPE:
            if (repeat || _isFading) return;
            if (backlogShown())
                hideBacklog();
            else if (pauseMenuView->visible())
                onPauseMenuView(Value(MENU_CONTINUE));
            else
                showPauseMenu();
            return;
        case KEY_A:
            if (!repeat) setAuto(!_auto);
            return;
        case KEY_TAB:
            if (repeat) return;
            _skipToggled = !_skipToggled;
            updateSkip();
            return;
        case platform::KeyEvent::CONTROL:
            if (repeat) return;
            _skipHeld = true;
            updateSkip();
            return;
        default: return;
    }
}

void PlayView::onKeyUp(uint32_t keyCode) {
    if (keyCode != platform::KeyEvent::CONTROL || !_skipHeld) return;
    _skipHeld = false;
    updateSkip();
}

void PlayView::onWheel(double deltaY) {
    if (_gameOver) return;
    const int notches = _wheel.turn(deltaY, platform::EventLoop::current().now());
    if (notches < 0) {
        if (backlogShown())
            backlogView->scrollBy(notches);
        else
            showBacklog();
    } else if (notches > 0) {
        if (!backlogShown()) {
            nextFromKeys();
        } else if (backlogView->atBottom()) {
            hideBacklog();
            // The rest of the flick that closed the backlog is not a next input.
            _wheel.endTurn();
        } else {
            backlogView->scrollBy(notches);
        }
    }
}

void PlayView::nextFromKeys() {
    // The pause menu covers the dialogue box: a click would not reach it.
    if (pauseMenuView->visible()) return;
    onNext();
}

// ---- the backlog ----

void PlayView::showBacklog() {
    if (_gameOver || _isFading || _isLoading || pauseMenuView->visible() || backlogShown()) return;
    backlogView->setVisible(true);
    backlogView->setDisabled(false);
    // Above the pause menu and the marks; a later fade still goes over it.
    setChildIndex(backlogView.get(), numChildren() - 1);
    backlogView->calcSize();
    backlogView->show(_backlog);
}

void PlayView::hideBacklog() {
    if (!backlogShown()) return;
    backlogView->setVisible(false);
    backlogView->setDisabled(true);
    armAuto();
}

// ---- auto and skip ----

void PlayView::setAuto(bool on) {
    _auto = on;
    autoMark->setVisible(on);
    if (on)
        armAuto();
    else
        clearTimer(_autoTimer);
}

bool PlayView::waitsForNext() const {
    return !_gameOver && !_isFading && !_isLoading && !pauseMenuView->visible() && !backlogShown() && !choiceShown() &&
           _clickNext && TextFieldCore::getAnimation(dialogText)->isFinished();
}

bool PlayView::choiceShown() const {
    if (!optionsPanel->visible()) return false;
    const auto& buttons = optionsPanel->btns();
    return std::any_of(buttons.begin(), buttons.end(),
                       [this](const ui::ButtonPtr& button) { return button->parent() == optionsPanel.get(); });
}

void PlayView::markRead() { _read.mark(runner()->xmlName(), runner()->count); }

void PlayView::armAuto() {
    clearTimer(_autoTimer);
    if (!_auto || _gameOver) return;
    const std::string line = _statusData->get("talkContent").toString();
    const double units = static_cast<double>(platform::Utf16::length(line));
    // A line still being typed is whole after its remaining characters.
    const double typing =
        std::max(0.0, units - static_cast<double>(platform::Utf16::length(dialogText->text()))) * TALK_INTERVAL;
    const std::weak_ptr<PlayView> self = std::static_pointer_cast<PlayView>(sharedNode());
    _autoTimer = startTimer(
        [self] {
            if (const std::shared_ptr<PlayView> view = self.lock()) view->onAutoTimer();
        },
        typing + AUTO_PAUSE_MS + AUTO_PAUSE_PER_CHAR_MS * units);
}

void PlayView::onAutoTimer() {
    _autoTimer = 0;
    // Whatever holds the story now (a fade, a menu, a choice) arms auto again when it lets go.
    if (!_auto || !waitsForNext()) {
        if (_auto && !_gameOver && !TextFieldCore::getAnimation(dialogText)->isFinished()) armAuto();
        return;
    }
    markRead();
    runner()->runScript();
}

void PlayView::updateSkip() {
    skipMark->setVisible(skipping());
    if (!skipping()) {
        clearTimer(_skipTimer);
        return;
    }
    if (_skipTimer != 0 || _gameOver) return;
    const std::weak_ptr<PlayView> self = std::static_pointer_cast<PlayView>(sharedNode());
    _skipTimer = startTimer(
        [self] {
            if (const std::shared_ptr<PlayView> view = self.lock()) view->onSkipTick();
        },
        SKIP_INTERVAL_MS);
}

void PlayView::stopSkip() {
    _skipHeld = false;
    _skipToggled = false;
    updateSkip();
}

void PlayView::onSkipTick() {
    _skipTimer = 0;
    if (_gameOver || pauseMenuView->visible() || choiceShown()) {
        stopSkip();
        return;
    }
    // The next tick is due whatever this one's motion does, as the next click would be.
    updateSkip();
    if (_isFading || _isLoading || backlogShown()) return;
    if (!_read.has(runner()->xmlName(), runner()->count)) {
        stopSkip();
        return;
    }
    const TextFieldAnimationPtr typewriter = TextFieldCore::getAnimation(dialogText);
    if (!typewriter->isFinished()) typewriter->finish();
    if (!_clickNext) return;
    markRead();
    runner()->runScript();
}

platform::EventLoop::TimerId PlayView::startTimer(platform::EventLoop::Callback fn, double delayMs) {
    platform::EventLoop& loop = platform::EventLoop::current();
    _timerLoop = loop.weakRef();
    return loop.setTimeout(std::move(fn), delayMs);
}

void PlayView::clearTimer(platform::EventLoop::TimerId& timer) {
    if (timer == 0) return;
    if (const std::shared_ptr<platform::EventLoop> loop = _timerLoop.lock()) loop->clearTimeout(timer);
    timer = 0;
}

// ---- saving and restoring ----

void PlayView::save() {
    const Value musicUrl = _statusData->get("musicUrl");
    const double musicTime =
        musicUrl.isString() ? platform::SoundLibrary::instance().positionMs(musicUrl.asString()) : 0;
    _statusData->set("musicTime", musicTime);

    const std::shared_ptr<ScriptManager> story = runner();
    std::shared_ptr<const ScriptManager::MotionList> motions;
    try {
        if (!story->xmlName().empty()) motions = story->motionsOf(story->xmlName());
    } catch (const std::runtime_error&) {
        // A document that cannot be read has no motion to describe; the number alone is saved.
    }
    try {
        // The new saved game is made whole on a copy of the record, which replaces the record
        // only once it is on disk.
        app::SingletonManager::sharedObject()->update([&](platform::Map& saved) {
            saved.set("count", Value(story->count));
            saved.set("xmlName", Value(story->xmlName()));
            saved.set("statusData", util::ObjectCore::clone(Value(_statusData)));
            saved.set("userValues", util::ObjectCore::clone(Value(_userValues)));
            saved.set("backlog", Value(_backlog.toValue()));
            SavedMotion::write(saved, motions.get(), story->count);
            SavedGameOwner::write(saved, storyId());
        });
    } catch (const std::exception& error) {
        platform::DiagnosticTrace::error("the game was not saved:", error.what());
        showSaveTip(SAVE_TIP_FAILED);
        return;
    }
    showSaveTip(SAVE_TIP_SAVED);
}

void PlayView::showSaveTip(const char* text) {
    // The tip is built to the size of "已保存!"; any other text gets the width it needs, since the
    // label cuts what does not fit.
    double width = _saveTipWidth;
    if (std::string_view(text) != SAVE_TIP_SAVED) {
        const platform::TextFieldPtr measure = platform::TextField::make();
        measure->setDefaultTextFormat(*saveTipLabel->format());
        measure->setText(text);
        width = std::max(width, std::ceil(measure->textWidth()) + TEXT_PADDING);
    }
    saveTipLabel->setWidth(width);
    saveTipLabel->setText(text);
    // A save during the tip of an earlier one starts the tip over.
    platform::Tween::killTweensOf(saveTipLabel.get());
    platform::Tween::to(saveTipLabel, SAVE_TIP_FADE_SEC, {.alpha = 1});
    platform::Tween::to(saveTipLabel, SAVE_TIP_FADE_SEC, {.alpha = 0, .delay = SAVE_TIP_HOLD_SEC});
}

void PlayView::load() {
    const MapPtr& saved = app::SingletonManager::sharedObject()->data();
    if (saved->get("count").isNullish() || isOtherGamesSave(*saved)) {
        start();
        return;
    }
    fadeOutIn();
    _isLoading = true;
    cancelLoadScene();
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

bool PlayView::isOtherGamesSave(const platform::Map& saved) const {
    std::shared_ptr<const ScriptManager::MotionList> motions;
    try {
        motions = runner()->motionsOf(MAIN_XML);
    } catch (const std::runtime_error&) {
        return false;  // a story that cannot be read has nothing to tell the save apart by
    }
    const std::optional<std::string> other = SavedGameOwner::otherGame(saved, storyId(), *motions);
    // Reported in every build: a player who expected the game to continue learns why it did not.
    if (other)
        platform::Diagnostics::warning("the saved game belongs to " + *other +
                                       "; it is not restored, and stays as it is");
    return other.has_value();
}

void PlayView::cancelLoadScene() {
    if (_loadSceneTimer == 0) return;
    if (const std::shared_ptr<platform::EventLoop> loop = _loadSceneLoop.lock()) loop->clearTimeout(_loadSceneTimer);
    _loadSceneTimer = 0;
}

void PlayView::rebuildScene(MapPtr status, std::source_location here) {
    hideOptions();
    hidePic();
    hideTalk();
    hideChar();
    stopAllSounds();
    dropStoryValues(_statusData);
    _statusData = std::move(status);

    // Read before the commands below write the record again.
    const SavedScene scene(_statusData, here);
    const bool picVisible = scene.flag("picVisible", false);
    const Value picUrl = scene.text("picUrl", picVisible);
    const Value bgUrl = scene.text("bgUrl", false);
    const bool charVisible = scene.flag("charVisible", false);
    const Value charUrl = scene.text("charUrl", false);
    const bool talkVisible = scene.flag("talkVisible", false);
    const Value talkName = scene.text("talkName", talkVisible);
    const Value talkContent = scene.text("talkContent", talkVisible);
    const bool talkClickNext = scene.flag("talkClickNext", true);
    const bool musicPlay = scene.flag("musicPlay", false);
    const Value musicUrl = scene.text("musicUrl", musicPlay);
    const double musicTime = scene.number("musicTime");

    if (picVisible) showPic(picUrl);
    if (!bgUrl.asString().empty()) changeBg(bgUrl);
    if (charVisible) showChar(charUrl);
    if (talkVisible) talk(talkName, talkContent, talkClickNext);
    if (musicPlay) playMusic(musicUrl, 1, musicTime);
}

void PlayView::loadScene() {
    const std::source_location here = std::source_location::current();
    const MapPtr& saved = app::SingletonManager::sharedObject()->data();
    const Value status = util::ObjectCore::clone(saved->get("statusData"));
    const Value values = util::ObjectCore::clone(saved->get("userValues"));
    if (!status.isMap())
        platform::DiagnosticTrace::warning("the saved scene is not a record:", Value::typeName(status.type()));
    if (!values.isMap())
        platform::DiagnosticTrace::warning("the saved user values are not a record:", Value::typeName(values.type()));
    dropStoryValues(_userValues);
    _userValues = values.isMap() ? values.asMap() : platform::Map::make();
    _backlog = Backlog::fromValue(saved->get("backlog"));
    // The saved backlog holds the line of the saved motion, which is shown again below.
    const Replaying replaying(_replaying);
    rebuildScene(status.isMap() ? status.asMap() : platform::Map::make(), here);

    Value count = saved->get("count");
    if (count.isNullish()) {
        count = Value(0);
    } else if (!count.isNumber() || !std::isfinite(count.asNumber()) || count.asNumber() < 0) {
        platform::DiagnosticTrace::warning("the saved position is not a motion number:", count.toString());
        count = Value(0);
    }
    Value xmlName = saved->get("xmlName");
    const Value registered = xmlName.isString() ? runner()->scriptDic()->get(xmlName.asString()) : Value();
    if (!registered.isXml()) {
        // The program saves only the shipped document; the saved position is kept for it.
        platform::DiagnosticTrace::warning("the saved story is not registered:", xmlName.toString(), "going on in",
                                           MAIN_XML);
        xmlName = Value(MAIN_XML);
    }
    const double number = count.asNumber();
    const int32_t savedPosition = number >= std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                                                : static_cast<int32_t>(number);
    const std::shared_ptr<const ScriptManager::MotionList> motions = runner()->motionsOf(xmlName.asString());
    runner()->runScript(Value(SavedMotion::locate(*saved, *motions, savedPosition, xmlName.asString())), xmlName);

    dispatchEvent(std::make_shared<app::GameEvent>(app::GameEvent::LOAD, Value::null(), true));
}

bool PlayView::reloadStory(const platform::XmlDocumentPtr& document) {
    const std::source_location here = std::source_location::current();
    const std::shared_ptr<ScriptManager> story = runner();
    const bool playing = story->xmlName() == MAIN_XML && !_isLoading && !_gameOver;
    const int32_t position = story->count;
    const MotionLocator::Mark mark =
        playing ? MotionLocator::markOf(*story->motionsOf(MAIN_XML), position) : MotionLocator::Mark{};
    const Value previous = story->scriptDic()->get(MAIN_XML);
    story->replaceDocument(MAIN_XML, document);
    if (!playing) return true;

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
    const Value musicUrl = _statusData->get("musicUrl");
    if (musicUrl.isString())
        _statusData->set("musicTime", platform::SoundLibrary::instance().positionMs(musicUrl.asString()));
    const MapPtr scene = util::ObjectCore::clone(Value(_statusData)).asMap();
    // The backlog holds the line of the motion that runs again.
    const Replaying replaying(_replaying);
    rebuildScene(util::ObjectCore::clone(Value(scene)).asMap(), here);
    try {
        story->runScript(Value(found.position));
        return true;
    } catch (const platform::ScriptError& error) {
        // Nothing of a motion that does not compile has run: the old story takes over again.
        if (!error.isSyntaxError() || !previous.isXml()) throw;
        platform::Diagnostics::error(std::string(MAIN_XML) + ":" + std::to_string(error.documentLine()) +
                                         ": error: " + error.message() + "; the story that was playing goes on",
                                     {MAIN_XML, error.documentLine()});
        story->replaceDocument(MAIN_XML, previous.asXml());
        rebuildScene(scene, here);
        story->runScript(Value(position));
        return false;
    }
}

// ---- layout ----

void PlayView::calcSize() {
    ui::Page::calcSize();
    dialogText->calcSize();
    nameLable->calcSize();
    nameLable->setY(dialogText->y() - nameLable->height());
    charView->calcSize();
    charView->setY(dialogText->y() - charView->height());
    drawShakeBand();
}

}  // namespace engine
