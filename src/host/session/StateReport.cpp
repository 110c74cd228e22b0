/*
 * Gathers a snapshot of the running program as one map: the story runner's position, the play
 * screen's contents while that screen is on top, then sounds, picture waits and trace lines. The
 * constructor hooks up two listeners that collect between snapshots, and capture() combines what
 * they gathered with the live state of the view and the singletons. The load count keeps growing,
 * while picture waits and trace lines are taken out, so a capture shows only those that came since
 * the previous one.
 */
#include "host/session/StateReport.h"

#include "Main.h"
#include "app/events/GameEvent.h"
#include "app/manager/SingletonManager.h"
#include "engine/GameView.h"
#include "engine/manager/Singleton.h"
#include "engine/model/CharacterRecord.h"
#include "engine/view/PlayView.h"
#include "host/session/TraceLog.h"
#include "platform/media/SoundLibrary.h"

#include <stdexcept>

namespace host {

using platform::Array;
using platform::Map;
using platform::MapPtr;
using platform::Value;

StateReport::StateReport(const huaben::Main& main, TraceLog& trace) : _main(main), _trace(trace) {
    // The listener below is added to the game view itself, so a report can be made only once there
    // is one.
    if (!main.gameView()) throw std::logic_error("StateReport: the program has not started");
    // Both listeners hold weak pointers: one that fires after this report is gone finds nothing to
    // lock and does nothing.
    std::weak_ptr<int> counter = _loads;
    main.gameView()->addEventListener(
        app::GameEvent::LOAD,
        [counter](platform::Event&) {
            if (auto loads = counter.lock()) ++*loads;
        },
        std::weak_ptr<void>(_loads));
    std::weak_ptr<std::vector<std::string>> waited = _waited;
    app::SingletonManager::bulkLoader()->pictures().setWaitListener([waited](const std::string& key) {
        if (auto keys = waited.lock()) keys->push_back(key);
    });
}

MapPtr StateReport::capture(double timeMs) {
    const MapPtr state = Map::make();
    state->set("t", Value::number(timeMs));
    state->set("screen", _main.currentViewName());
    const std::shared_ptr<engine::ScriptManager> runner = engine::Singleton::scriptManager();
    state->set("count", Value(runner->count));
    state->set("xmlName", runner->xmlName());
    state->set("loads", Value(*_loads));

    // The story's fault since it last moved on, in every mode: what the author's panel shows.
    Value error = Value::null();
    if (const auto play = std::dynamic_pointer_cast<engine::PlayView>(_main.currentView());
        play && play->storyFault()) {
        const engine::ErrorPanel::Fault& fault = *play->storyFault();
        error = Value(Map::make({{"file", Value(fault.file)},
                                 {"line", Value(fault.line)},
                                 {"col", Value(fault.column)},
                                 {"message", Value(fault.message)}}));
    }
    // Written on every screen, null when there is no fault, unlike the play screen's keys below,
    // which are left out altogether when another screen is on top.
    state->set("error", error);

    if (const auto play = std::dynamic_pointer_cast<engine::PlayView>(_main.currentView())) {
        state->set("dialog", play->dialogText->text());
        state->set("dialogVisible", play->dialogText->visible());
        state->set("name", play->nameLable->text());
        state->set("nameVisible", play->nameLable->visible());
        const platform::ArrayPtr options = Array::make();
        if (play->optionsPanel->visible()) {
            for (const ui::ButtonPtr& button : play->optionsPanel->btns()) {
                // A button counts as a choice only while the panel is its parent; others still
                // listed in btns() are passed over.
                if (button->parent() == play->optionsPanel.get()) options->push(button->text());
            }
        }
        state->set("options", options);
        state->set("pauseMenu", play->pauseMenuView->visible());
        state->set("fade", Value::number(play->fadeView->alpha()));
        state->set("statusData", play->statusData());
        state->set("userValues", play->userValues());
        state->set("lastSelect", play->lastSelect());
        state->set("backlog", play->backlogShown() ? Value(play->backlogView->entriesValue()) : Value::null());
        state->set("auto", play->autoOn());
        state->set("skip", play->skipping());
        const std::optional<std::string> focused = play->focusedCaption();
        state->set("focus", focused ? Value(*focused) : Value::null());
        state->set("textHidden", play->textHidden());
        // Null means the story has no slots, an empty array that it has them but none is used.
        // Entries keep their own slot number: with only slots 1 and 3 used, the array has two
        // entries, numbered 1 and 3.
        if (play->options().hasSlots()) {
            auto slots = platform::Array::make();
            for (const engine::SaveSlots::Slot& slot : play->slots()) {
                if (!slot.used) continue;
                slots->push(Value(platform::Map::make({{"slot", slot.number},
                                                       {"date", engine::SaveSlots::dateText(slot.savedAt)},
                                                       {"line", slot.line}})));
            }
            state->set("slots", Value(slots));
        } else {
            state->set("slots", Value::null());
        }
        // Null says that rollback is off for this story, which a reader can tell from 0, where it
        // is on but there is no step to go back.
        state->set("rollback",
                   play->options().rollback ? Value(static_cast<double>(play->rollbackSteps())) : Value::null());
        state->set("slotScreen",
                   play->slotScreen()
                       ? Value(play->slotScreen()->mode() == engine::SlotScreen::Mode::SAVE ? "save" : "load")
                       : Value::null());
        state->set("settings", play->options().settings ? Value(play->settings().toValue()) : Value::null());
        state->set("settingsScreen", play->settingsScreen() != nullptr);
        state->set("question", play->question() ? Value(play->question()->question()) : Value::null());
        const platform::ArrayPtr characters = Array::make();
        for (const engine::CharacterRecord::Entry& c : engine::CharacterRecord::read(*play->statusData()))
            characters->push(Value(Map::make({{"name", Value(c.name)}, {"picture", c.picture}, {"place", c.place}})));
        state->set("characters", characters);
        state->set("voice", play->playingVoice());
    }

    const platform::ArrayPtr sounds = Array::make();
    for (const std::string& name : platform::SoundLibrary::instance().playingNames()) sounds->push(name);
    state->set("sounds", sounds);
    const platform::ArrayPtr waited = Array::make();
    for (const std::string& key : *_waited) waited->push(key);
    // Cleared in place rather than replaced, because the wait listener points at this very vector;
    // a new one would no longer receive keys.
    _waited->clear();
    state->set("picturesWaited", waited);
    const platform::ArrayPtr trace = Array::make();
    for (std::string& line : _trace.take()) trace->push(std::move(line));
    state->set("trace", trace);
    return state;
}

}  // namespace host
