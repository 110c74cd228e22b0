/*
 * Tracks held keys and runs one function per key code, all from a single process-wide record.
 * Stage events come in through three free handlers: a key-down marks the key as held and then runs
 * its shortcut, a key-up unmarks it, and a focus loss unmarks every key. Listening must have
 * started before a shortcut can be registered, but registered shortcuts outlive stopListen() and a
 * move to another stage.
 */
#include "app/manager/KeyboardManager.h"

#include "platform/core/Value.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "platform/events/KeyEvent.h"

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace app {

namespace {

struct Registry {
    std::weak_ptr<platform::DisplayNode> stage;
    // keyDown, keyUp, focusOut on `stage`.
    std::array<platform::ListenerId, 3> listeners{};
    std::unordered_set<uint32_t> pressed;
    std::unordered_map<uint32_t, KeyboardManager::Shortcut> shortcuts;
};

Registry& registry() {
    static Registry r;
    return r;
}

// The runtime's text form of the object, as the story's language would print it.
std::string textForm(const platform::DisplayNode& node) {
    // The lock gives null for a node that no shared_ptr owns; the text is then built from the
    // class name alone.
    auto shared = std::const_pointer_cast<platform::Object>(node.weak_from_this().lock());
    if (shared) return platform::Value(shared).toString();
    return "[object " + node.classInfo().className() + "]";
}

void onKeyDown(platform::Event& event) {
    auto* key = dynamic_cast<platform::KeyEvent*>(&event);
    if (!key) return;
    Registry& r = registry();
    // Marked before the shortcut runs, so keyIsDown() is already true inside it. Repeats of a held
    // key leave the set as it is.
    r.pressed.insert(key->keyCode());
    auto found = r.shortcuts.find(key->keyCode());
    if (found == r.shortcuts.end()) return;
    // A copy: the shortcut may unregister itself (or every shortcut) while it runs.
    KeyboardManager::Shortcut shortcut = found->second;
    shortcut();
}

void onKeyUp(platform::Event& event) {
    if (auto* key = dynamic_cast<platform::KeyEvent*>(&event)) registry().pressed.erase(key->keyCode());
}

void onFocusOut(platform::Event&) { KeyboardManager::allKeyUp(); }

}  // namespace

void KeyboardManager::startListen(const platform::DisplayNode& displayObj) {
    platform::Stage* stage = displayObj.stage();
    if (!stage) throw std::logic_error(textForm(displayObj) + " stage not found!");
    Registry& r = registry();
    // A destroyed stage locks to null, which never equals the non-null `stage`, so listening then
    // starts afresh.
    if (auto current = r.stage.lock(); current.get() == stage) return;
    // Must come before the two assignments below: it detaches with the old stage and the old ids,
    // which they overwrite.
    stopListen();
    r.stage = stage->sharedNode();
    r.listeners = {stage->addEventListener(platform::KeyEvent::KEY_DOWN, onKeyDown),
                   stage->addEventListener(platform::KeyEvent::KEY_UP, onKeyUp),
                   stage->addEventListener(platform::Event::FOCUS_OUT, onFocusOut)};
}

void KeyboardManager::stopListen() {
    Registry& r = registry();
    // With the stage already gone there is nothing to detach from, but the ids and held keys are
    // still cleared for the next startListen().
    if (auto stage = r.stage.lock()) {
        for (platform::ListenerId id : r.listeners) stage->removeEventListener(id);
    }
    r.stage.reset();
    r.listeners = {};
    r.pressed.clear();
}

bool KeyboardManager::isListening() { return !registry().stage.expired(); }

void KeyboardManager::regFunction(Shortcut fun, uint32_t keyCode) {
    Registry& r = registry();
    if (r.shortcuts.contains(keyCode)) {
        throw std::logic_error("重复对" + std::to_string(keyCode) +
                               "进行按键注册方法可能造成管理混乱，请将同一按键执行的动作放置于一个统一的方法中");
    }
    if (!isListening()) throw std::logic_error("start listen first!");
    if (!fun) throw std::invalid_argument("KeyboardManager.regFunction: the shortcut function is empty");
    r.shortcuts.emplace(keyCode, std::move(fun));
}

// Needs no stage. Since shortcuts survive stopListen(), this or unregAllFunction() is what frees a
// key for a new regFunction().
void KeyboardManager::unregFunction(uint32_t keyCode) { registry().shortcuts.erase(keyCode); }

void KeyboardManager::unregAllFunction() { registry().shortcuts.clear(); }

bool KeyboardManager::keyIsDown(uint32_t keyCode) {
    // Flags left from a stage that has since been destroyed say nothing about the keys now.
    return isListening() && registry().pressed.contains(keyCode);
}

// Drops the flag only: a key still physically held counts as down again at its next repeated
// key-down.
void KeyboardManager::keyUp(uint32_t keyCode) { registry().pressed.erase(keyCode); }

void KeyboardManager::allKeyUp() { registry().pressed.clear(); }

}  // namespace app
