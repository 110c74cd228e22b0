// Sections: reading a saved scene, reflection, construction and building, the commands, the
// input rules, the pause menu, saving and restoring, layout.
#include "engine/view/PlayView.h"

#include "app/events/GameEvent.h"
#include "app/manager/SingletonManager.h"
#include "app/utils/TraceFormat.h"
#include "app/utils/powerTrace.h"
#include "engine/manager/Singleton.h"
#include "engine/manager/TextFieldCore.h"
#include "engine/view/HomeView.h"
#include "platform/core/CycleCollector.h"
#include "platform/display/PixelData.h"
#include "platform/events/PointerEvent.h"
#include "platform/media/SoundLibrary.h"
#include "platform/script/CommandParameter.h"
#include "platform/script/ScriptEngine.h"
#include "platform/store/StoreError.h"
#include "platform/tween/Tween.h"
#include "ui/ZuvelUI.h"
#include "ui/tween/AnimationCore.h"
#include "util/ObjectCore.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace engine {

using platform::MapPtr;
using platform::CommandParameter;
using platform::ParamType;
using platform::Value;
using platform::ValueList;

namespace {

const char* const SKIN = "darkBlueRoundFlatSkin";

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
            app::powerTrace(app::TraceArgument("the saved scene lacks:", _where), key);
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
        app::powerTrace(app::TraceArgument("the saved scene holds a wrong value:", _where), key,
                        Value::typeName(v.type()));
    }

    MapPtr _record;
    std::source_location _where;
};

std::shared_ptr<ScriptManager> runner() { return Singleton::scriptManager(); }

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
      shakeManager(std::make_shared<ShakeManager>()) {}

PlayView::~PlayView() {
    cancelLoadScene();
    dropStoryValues(_statusData);
    dropStoryValues(_userValues);
}

void PlayView::createChildren() {
    ui::Page::createChildren();
    // Sizes of the pause button and the save tip follow the stage height at building only.
    const double S = ui::ZuvelUI::stageHeight();

    for (const platform::DisplayNodePtr& child :
         std::vector<platform::DisplayNodePtr>{bg, dialogText, charView, nameLable, fadeView, picView, pauseBtn,
                                               saveTipLabel, optionsPanel, pauseMenuView})
        addChild(child);

    shakeManager->setTarget(sharedNode());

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

    pauseBtn->setWidth(0.16 * S + 10);
    pauseBtn->setHeight(0.08 * S);
    pauseBtn->setRight(10);
    pauseBtn->setTop(10);
    pauseBtn->setText("菜单");
    pauseBtn->addEventListener(
        platform::PointerEvent::CLICK, [this](platform::Event&) { showPauseMenu(); }, self);

    pauseMenuView->setVisible(false);
    pauseMenuView->addEventListener(
        PauseMenuView::SELECT, [this](platform::Event& e) { onPauseMenuView(selectedText(e)); }, self);

    saveTipLabel->setWidth(0.16 * S + 10);
    saveTipLabel->setHeight(0.08 * S);
    saveTipLabel->setText("已保存!");
    saveTipLabel->setAlpha(0);
    saveTipLabel->setLeft(10);
    saveTipLabel->setTop(10);
    saveTipLabel->setColor(0xFFFFFF);
    saveTipLabel->setBgSkin(ui::ZuvelUI::getSkin(SKIN));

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
        std::vector<CommandParameter> params;
        Body body;
    };
    const auto text = [](const char* name, const char* byDefault) {
        return CommandParameter::optional(name, ParamType::Text, Value(byDefault));
    };
    const auto number = [](const char* name, double byDefault) {
        return CommandParameter::optional(name, ParamType::Number, Value(byDefault));
    };
    const auto flag = [](const char* name, bool byDefault) {
        return CommandParameter::optional(name, ParamType::Flag, Value(byDefault));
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

    // In this order, each under its own name.
    const std::vector<Command> commands = {
        {"talk",
         {text("charName", ""), text("content", ""), flag("clickNext", true)},
         [](PlayView& v, const ValueList& a) {
             v.talk(a[0], a[1], a[2].asBool());
             return Value();
         }},
        {"changeBg", {text("name", "")}, oneText(&PlayView::changeBg)},
        {"showChar", {text("name", "")}, oneText(&PlayView::showChar)},
        {"hideChar", {}, none(&PlayView::hideChar)},
        {"showOptions",
         {CommandParameter::optional("opts", ParamType::Any, Value()), flag("clickNext", false)},
         [](PlayView& v, const ValueList& a) {
             v.showOptions(a[0], a[1].asBool());
             return Value();
         }},
        {"hideTalk", {}, none(&PlayView::hideTalk)},
        {"showPic", {text("name", "")}, oneText(&PlayView::showPic)},
        {"hidePic", {}, none(&PlayView::hidePic)},
        {"fadeIn", {number("duration", 0.5)}, oneNumber(&PlayView::fadeIn)},
        {"fadeOut", {number("duration", 0.5)}, oneNumber(&PlayView::fadeOut)},
        {"fadeOutIn", {number("duration", 1)}, oneNumber(&PlayView::fadeOutIn)},
        {"startShake",
         {number("value", 10), number("delay", 50), number("repeatCount", 5)},
         [](PlayView& v, const ValueList& a) {
             v.startShake(a[0].asNumber(), a[1].asNumber(), a[2].asNumber());
             return Value();
         }},
        {"playMusic",
         {text("url", ""), number("volume", 1), number("startTime", 0)},
         [](PlayView& v, const ValueList& a) {
             v.playMusic(a[0], a[1].asNumber(), a[2].asNumber());
             return Value();
         }},
        {"playSound", {text("url", "")}, oneText(&PlayView::playSound)},
        {"stopMusic", {text("url", "")}, oneText(&PlayView::stopMusic)},
        {"stopAllSounds", {}, none(&PlayView::stopAllSounds)},
        {"getValue",
         {CommandParameter::required("key", ParamType::Text)},
         [](PlayView& v, const ValueList& a) { return v.getValue(a[0]); }},
        {"setValue",
         {CommandParameter::required("key", ParamType::Text), CommandParameter::required("value", ParamType::Any)},
         [](PlayView& v, const ValueList& a) {
             v.setValue(a[0], a[1]);
             return Value();
         }},
        {"gameOver", {}, none(&PlayView::gameOver)},
    };

    const std::shared_ptr<platform::ScriptEngine> engine = Singleton::scriptEngine();
    const std::weak_ptr<PlayView> self = std::static_pointer_cast<PlayView>(sharedNode());
    for (const Command& command : commands) {
        const std::string name = command.name;
        engine->registerFunction(
            name, platform::ScriptEngine::makeCommand(
                      name, command.params, [self, name, body = command.body](const ValueList& args) {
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
}

void PlayView::playMusic(const Value& url, double volume, double startTime) {
    playNamed(url, volume, startTime, MUSIC_PASSES);
    _statusData->set("musicUrl", url);
    _statusData->set("musicPlay", true);
}

void PlayView::playSound(const Value& url) { playNamed(url, 1, 0, SOUND_PASSES); }

void PlayView::playNamed(const Value& url, double volume, double startMs, int passes, std::source_location where) {
    platform::SoundLibrary& sounds = platform::SoundLibrary::instance();
    const std::string name = url.isString() ? url.asString() : std::string();
    if (!name.empty() && sounds.play(name, volume, startMs, passes) != platform::SoundLibrary::NO_CHANNEL) return;
    const std::string problem = sounds.errorOf(name);
    if (problem.empty())
        app::powerTrace(app::TraceArgument("no such sound:", where), url);
    else
        app::powerTrace(app::TraceArgument("the sound cannot play:", where), problem);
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
    stopAllSounds();
    ui::AnimationCore::switchView(sharedNode(), ui::Component::create<HomeView>());
}

platform::BitmapPtr PlayView::pictureOf(const Value& name, std::source_location where) const {
    if (name.isString()) {
        if (platform::BitmapPtr picture = app::SingletonManager::bulkLoader()->getBitmap(name.asString()))
            return picture;
    }
    app::powerTrace(app::TraceArgument("no picture is loaded for:", where), name);
    // A transparent stand-in: the view shows nothing, yet the background still covers the screen
    // and takes the clicks that move the story on.
    return std::make_shared<platform::Bitmap>(platform::PixelData::make(1, 1, 0x00000000));
}

// ---- the story and the input rules ----

void PlayView::start() { runner()->runScript(Value(0), Value(MAIN_XML)); }

void PlayView::hideOptions() {
    optionsPanel->setVisible(false);
    optionsPanel->setDisabled(true);
}

void PlayView::onNext() {
    if (_isFading || _gameOver) return;
    const TextFieldAnimationPtr typewriter = TextFieldCore::getAnimation(dialogText);
    if (!typewriter->isFinished()) {
        typewriter->finish();
        return;
    }
    if (_clickNext) runner()->runScript();
}

void PlayView::onSelect(const Value& text) {
    if (_gameOver) return;
    hideOptions();
    _lastSelect = text;
    runner()->setContext(Value(platform::Map::make({{"lastSelect", text}})));
    runner()->runScript();
}

void PlayView::onFadeComplete() {
    _isFading = false;
    if (_gameOver) return;
    if (_isLoading) {
        _isLoading = false;
        return;
    }
    runner()->runScript();
}

// ---- the pause menu ----

void PlayView::showPauseMenu() {
    pauseMenuView->setVisible(true);
    pauseMenuView->setDisabled(false);
}

void PlayView::hidePauseMenu() {
    pauseMenuView->setVisible(false);
    pauseMenuView->setDisabled(true);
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

// ---- saving and restoring ----

void PlayView::save() {
    const Value musicUrl = _statusData->get("musicUrl");
    const double musicTime =
        musicUrl.isString() ? platform::SoundLibrary::instance().positionMs(musicUrl.asString()) : 0;
    _statusData->set("musicTime", musicTime);

    const std::shared_ptr<ScriptManager> story = runner();
    const std::shared_ptr<app::SharedObjectProxy> store = app::SingletonManager::sharedObject();
    const MapPtr& saved = store->data();
    saved->set("count", Value(story->count));
    saved->set("xmlName", Value(story->xmlName()));
    saved->set("statusData", util::ObjectCore::clone(Value(_statusData)));
    saved->set("userValues", util::ObjectCore::clone(Value(_userValues)));
    try {
        store->flush();
    } catch (const platform::StoreError& error) {
        // The four entries stay together in memory and reach the disk with the next flush.
        app::powerTrace("the game was not saved:", error.what());
        return;
    }
    showSaveTip();
}

void PlayView::showSaveTip() {
    // A save during the tip of an earlier one starts the tip over.
    platform::Tween::killTweensOf(saveTipLabel.get());
    platform::Tween::to(saveTipLabel, SAVE_TIP_FADE_SEC, {.alpha = 1});
    platform::Tween::to(saveTipLabel, SAVE_TIP_FADE_SEC, {.alpha = 0, .delay = SAVE_TIP_HOLD_SEC});
}

void PlayView::load() {
    if (app::SingletonManager::sharedObject()->data()->get("count").isNullish()) {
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

void PlayView::cancelLoadScene() {
    if (_loadSceneTimer == 0) return;
    if (const std::shared_ptr<platform::EventLoop> loop = _loadSceneLoop.lock()) loop->clearTimeout(_loadSceneTimer);
    _loadSceneTimer = 0;
}

void PlayView::loadScene() {
    const std::source_location here = std::source_location::current();
    hideOptions();
    hidePic();
    hideTalk();
    hideChar();
    stopAllSounds();

    const MapPtr& saved = app::SingletonManager::sharedObject()->data();
    const Value status = util::ObjectCore::clone(saved->get("statusData"));
    const Value values = util::ObjectCore::clone(saved->get("userValues"));
    if (!status.isMap()) app::powerTrace("the saved scene is not a record:", Value::typeName(status.type()));
    if (!values.isMap()) app::powerTrace("the saved user values are not a record:", Value::typeName(values.type()));
    dropStoryValues(_statusData);
    dropStoryValues(_userValues);
    _statusData = status.isMap() ? status.asMap() : platform::Map::make();
    _userValues = values.isMap() ? values.asMap() : platform::Map::make();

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

    Value count = saved->get("count");
    if (count.isNullish()) {
        count = Value(0);
    } else if (!count.isNumber() || !std::isfinite(count.asNumber()) || count.asNumber() < 0) {
        app::powerTrace("the saved position is not a motion number:", count.toString());
        count = Value(0);
    }
    Value xmlName = saved->get("xmlName");
    const Value registered = xmlName.isString() ? runner()->scriptDic()->get(xmlName.asString()) : Value();
    if (!registered.isXml()) {
        // The program saves only the shipped document; the saved position is kept for it.
        app::powerTrace("the saved story is not registered:", xmlName.toString(), "going on in", MAIN_XML);
        xmlName = Value(MAIN_XML);
    }
    runner()->runScript(count, xmlName);

    dispatchEvent(std::make_shared<app::GameEvent>(app::GameEvent::LOAD, Value::null(), true));
}

// ---- layout ----

void PlayView::calcSize() {
    ui::Page::calcSize();
    dialogText->calcSize();
    nameLable->calcSize();
    nameLable->setY(dialogText->y() - nameLable->height());
    charView->calcSize();
    charView->setY(dialogText->y() - charView->height());
}

}  // namespace engine
