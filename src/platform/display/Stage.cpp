// Sections: construction and reflection, size and states, frames, focus, pointer targeting,
// pointer input, keyboard input.
#include "platform/display/Stage.h"

#include "platform/events/KeyEvent.h"
#include "platform/events/PointerEvent.h"
#include "platform/events/TextInputEvent.h"
#include "platform/events/WheelEvent.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace platform {

namespace {

void checkSize(int width, int height, const char* operation) {
    if (width < 0 || height < 0) {
        throw std::invalid_argument(std::string(operation) + ": the size " + std::to_string(width) + "x" +
                                    std::to_string(height) + " is negative");
    }
}

}  // namespace

// ---- construction and reflection ----

std::shared_ptr<Stage> Stage::make(int width, int height) { return std::make_shared<Stage>(width, height); }

Stage::Stage(int width, int height) : _width(width), _height(height) {
    checkSize(width, height, "Stage");
    _stage = this;
}

const ClassInfo& Stage::staticClassInfo() {
    static const ClassInfo& info = []() -> const ClassInfo& {
        static ClassInfo i("platform.display::Stage", &DisplayContainer::staticClassInfo());
        i.property<Stage>("stageWidth", [](const Stage& s) { return Value(s.stageWidth()); });
        i.property<Stage>("stageHeight", [](const Stage& s) { return Value(s.stageHeight()); });
        i.property<Stage>(
            "displayState", [](const Stage& s) { return Value(s.displayState()); },
            [](Stage& s, const Value& v) { s.setDisplayState(v.toString()); });
        i.property<Stage>(
            "scaleMode", [](const Stage& s) { return Value(s.scaleMode()); },
            [](Stage& s, const Value& v) { s.setScaleMode(v.toString()); });
        i.property<Stage>(
            "align", [](const Stage& s) { return Value(s.align()); },
            [](Stage& s, const Value& v) { s.setAlign(v.toString()); });
        ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

// ---- size and states ----

void Stage::resize(int width, int height) {
    checkSize(width, height, "resize");
    if (width == _width && height == _height) return;
    _width = width;
    _height = height;
    markDirty();
    _wholeStageDamaged = true;
    dispatchEvent(std::make_shared<Event>(Event::RESIZE));
}

void Stage::setDisplayState(const std::string& state) {
    if (state != NORMAL && state != FULL_SCREEN && state != FULL_SCREEN_INTERACTIVE) {
        throw std::invalid_argument("setDisplayState: unknown display state \"" + state + "\"");
    }
    if (state == _displayState) return;
    _displayState = state;
    dispatchEvent(std::make_shared<Event>(Event::FULL_SCREEN));
}

void Stage::activate() { dispatchEvent(std::make_shared<Event>(Event::ACTIVATE)); }

void Stage::deactivate() { dispatchEvent(std::make_shared<Event>(Event::DEACTIVATE)); }

void Stage::orientationChange(const std::string& orientation) {
    if (!_supportsOrientationChange) {
        throw std::logic_error("orientationChange: this stage does not report orientation changes");
    }
    dispatchEvent(std::make_shared<Event>(Event::ORIENTATION_CHANGE));
    _orientation = orientation;
}

void Stage::setColor(uint32_t rgb) {
    rgb &= 0xFFFFFF;
    if (rgb == _color) return;
    _color = rgb;
    markDirty();
    _wholeStageDamaged = true;
}

void Stage::clearChanged() {
    ++_damageTaken;
    _changed = false;
    _damage.clear();
    _wholeStageDamaged = false;
}

void Stage::addDamage(const Rect& stageRect) {
    _changed = true;
    if (!stageRect.isEmpty()) _damage.push_back(stageRect);
}

// ---- frames ----

void Stage::advanceFrame() {
    dispatchEvent(std::make_shared<Event>(Event::ENTER_FRAME));
    if (!_renderRequested) return;
    _renderRequested = false;
    dispatchEvent(std::make_shared<Event>(Event::RENDER));
}

// ---- focus ----

DisplayNode* Stage::focus() const {
    auto f = _focus.lock();
    return f && f->_stage == this ? f.get() : nullptr;
}

void Stage::setFocus(DisplayNode* node) {
    if (node && node->_stage != this)
        throw std::invalid_argument("setFocus: " + node->describe() + " is not on this stage");
    DisplayNodePtr previous = _focus.lock();
    if (previous && previous->_stage != this) previous = nullptr;
    if (previous.get() == node) return;
    DisplayNodePtr next = node ? node->sharedNode() : nullptr;
    // The new focus is in place before any listener runs, so a listener that reads or moves the
    // focus sees the current state.
    _focus = next;
    if (previous) previous->dispatchEvent(std::make_shared<Event>(Event::FOCUS_OUT, true));
    if (next && focus() == next.get()) next->dispatchEvent(std::make_shared<Event>(Event::FOCUS_IN, true));
}

void Stage::subtreeLeaving(const DisplayNode& node) {
    DisplayNode* f = focus();
    if (!f) return;
    auto* container = dynamic_cast<const DisplayContainer*>(&node);
    if (f == &node || (container && container->contains(f))) setFocus(nullptr);
}

// ---- pointer targeting ----

// Pointer targeting: which node takes a pointer hit at `p` (in `container`'s coordinates) among
// `container`'s subtree.
//
// The children are searched from the top-most down, each in its own coordinates, and then the
// container's own canvas, which lies beneath them. An invisible node is skipped with everything
// below it; opacity plays no part.
// - A container whose children setting is off is one unit: when its content or a visible
//   descendant covers the point it takes the hit itself if its own setting is on; with its own
//   setting off the hit passes through the whole unit to what lies beneath.
// - Any other container is searched the same way; a hit its subtree does not take goes on to
//   what lies beneath it.
// - An interactive box (a text field) whose own setting is on takes a hit inside its box, also
//   when its container's own setting is off.
// - Other content (shapes, bitmaps, boxes whose own setting is off) and the container's canvas
//   make the container the candidate: it takes the hit when its own setting is on and
//   `containerMayTake`; otherwise it is transparent and the hit goes on to what lies beneath.
// Returns the taker, or null when nothing in `container` takes the hit.
DisplayNode* Stage::findPointerTarget(DisplayContainer& container, Point p, bool containerMayTake) {
    bool containerTakes = containerMayTake && container.mouseEnabled();
    const auto& children = container.children();
    for (size_t i = children.size(); i-- > 0;) {
        DisplayNode& child = *children[i];
        if (!child.visible()) continue;
        auto inverse = child.localMatrix().invert();
        if (!inverse) continue;  // scaled to nothing
        Point q = inverse->transformPoint(p);
        if (auto* sub = dynamic_cast<DisplayContainer*>(&child)) {
            if (!sub->mouseChildren()) {
                if (sub->mouseEnabled() && sub->subtreeHit(q)) return sub;
                continue;
            }
            if (DisplayNode* taker = findPointerTarget(*sub, q, true)) return taker;
            continue;
        }
        if (!child.hitTestContent(q.x, q.y)) continue;
        if (child.isInteractiveBox() && child.mouseEnabled()) return &child;
        if (containerTakes) return &container;
    }
    if (containerTakes && container.hitTestContent(p.x, p.y)) return &container;
    return nullptr;
}

DisplayNode* Stage::pointerTargetAt(double x, double y) const {
    // The stage never takes a hit itself; its transform is its own, like any node's.
    auto inverse = localMatrix().invert();
    if (!inverse || !visible()) return nullptr;
    return findPointerTarget(const_cast<Stage&>(*this), inverse->transformPoint(x, y), false);
}

// ---- pointer input ----

void Stage::sendPointer(DisplayNode& target, const char* type, double x, double y) {
    Point local = target.globalToLocal({x, y});
    target.dispatchEvent(std::make_shared<PointerEvent>(type, x, y, local.x, local.y));
}

void Stage::updateHover(DisplayNode* target, double x, double y) {
    std::vector<DisplayNodePtr> chain;
    for (DisplayNode* n = target; n && n != this; n = n->parent()) chain.push_back(n->sharedNode());
    std::vector<DisplayNodePtr> previous;
    for (const auto& w : _hoverChain) {
        if (auto n = w.lock()) previous.push_back(std::move(n));
    }
    _hoverChain.assign(chain.begin(), chain.end());
    auto in = [](const std::vector<DisplayNodePtr>& list, const DisplayNodePtr& n) {
        return std::find(list.begin(), list.end(), n) != list.end();
    };
    for (const auto& n : previous) {
        if (!in(chain, n) && n->_stage == this) sendPointer(*n, PointerEvent::LEAVE, x, y);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!in(previous, *it) && (*it)->_stage == this) sendPointer(**it, PointerEvent::ENTER, x, y);
    }
}

bool Stage::showsHandCursor() const {
    return std::any_of(_hoverChain.begin(), _hoverChain.end(), [this](const std::weak_ptr<DisplayNode>& w) {
        auto n = w.lock();
        return n && n->_stage == this && n->handCursor();
    });
}

void Stage::pointerDown(double x, double y) {
    DisplayNode* found = pointerTargetAt(x, y);
    DisplayNodePtr target = found ? found->sharedNode() : nullptr;
    updateHover(target.get(), x, y);
    _pressTarget = target;
    if (target && target->_stage == this) sendPointer(*target, PointerEvent::PRESS, x, y);
}

void Stage::pointerUp(double x, double y) {
    DisplayNode* found = pointerTargetAt(x, y);
    DisplayNodePtr target = found ? found->sharedNode() : nullptr;
    updateHover(target.get(), x, y);
    DisplayNodePtr pressed = _pressTarget.lock();
    _pressTarget.reset();
    if (target && target->_stage == this) sendPointer(*target, PointerEvent::RELEASE, x, y);
    if (!pressed || pressed->_stage != this) return;
    if (pressed == target) {
        sendPointer(*target, PointerEvent::CLICK, x, y);
        return;
    }
    // A release over a descendant of the pressed node is still over it: its release bubbles there.
    auto* pressedContainer = dynamic_cast<DisplayContainer*>(pressed.get());
    if (target && pressedContainer && pressedContainer->contains(target.get())) return;
    sendPointer(*pressed, PointerEvent::RELEASE_OUTSIDE, x, y);
}

void Stage::pointerMove(double x, double y) {
    DisplayNode* found = pointerTargetAt(x, y);
    DisplayNodePtr target = found ? found->sharedNode() : nullptr;
    updateHover(target.get(), x, y);
    if (target && target->_stage == this) sendPointer(*target, PointerEvent::MOVE, x, y);
}

void Stage::wheel(double x, double y, double deltaY) {
    DisplayNode* found = pointerTargetAt(x, y);
    const DisplayNodePtr target = found ? found->sharedNode() : nullptr;
    const auto event = std::make_shared<WheelEvent>(x, y, deltaY);
    if (target && target->_stage == this)
        target->dispatchEvent(event);
    else
        dispatchEvent(event);
}

void Stage::otherClick(double x, double y, Button button) {
    DisplayNode* found = pointerTargetAt(x, y);
    const DisplayNodePtr target = found ? found->sharedNode() : nullptr;
    const auto event = std::make_shared<PointerEvent>(
        button == Button::Right ? PointerEvent::RIGHT_CLICK : PointerEvent::MIDDLE_CLICK, true, x, y, x, y);
    if (target && target->_stage == this)
        target->dispatchEvent(event);
    else
        dispatchEvent(event);
}

// ---- keyboard input ----

EventDispatcher& Stage::keyTarget() {
    DisplayNode* f = focus();
    return f ? static_cast<EventDispatcher&>(*f) : *this;
}

void Stage::keyDown(uint32_t keyCode, bool repeat, uint32_t charCode) {
    keyTarget().dispatchEvent(std::make_shared<KeyEvent>(KeyEvent::KEY_DOWN, keyCode, charCode, repeat));
}

void Stage::keyUp(uint32_t keyCode, uint32_t charCode) {
    keyTarget().dispatchEvent(std::make_shared<KeyEvent>(KeyEvent::KEY_UP, keyCode, charCode, false));
}

void Stage::textInput(const std::string& utf8) { keyTarget().dispatchEvent(std::make_shared<TextInputEvent>(utf8)); }

}  // namespace platform
