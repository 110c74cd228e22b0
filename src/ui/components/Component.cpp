/*
 * Gives display containers a fixed construction sequence, a logical size, deferred layout and
 * property assignment by name. Setters store a value and then request work through callLater(),
 * which hands it to the render queue or, when there is none, runs it before returning, so a field
 * has to be stored before the request. _width and _height are NaN while unset, and the measured
 * content then stands in for them.
 */
#include "ui/components/Component.h"

#include "app/events/ZuvelUIEvent.h"
#include "platform/display/ColorMatrixFilter.h"
#include "ui/ZuvelUI.h"
#include "ui/components/ReflectedProperty.h"
#include "ui/managers/RenderManager.h"
#include "util/math/MathCore.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace ui {

namespace {

constexpr double GREY_WEIGHT = 0.33;

}  // namespace

// setDataSource() looks properties up by the names given here, and an operation passed to
// callLater() needs a method registered under the same name.
const platform::ClassInfo& Component::staticClassInfo() {
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo i("ui.components::Component", &platform::DisplayContainer::staticClassInfo());
        ReflectedProperty::number<Component>(i, "x", &Component::x, &Component::setX);
        ReflectedProperty::number<Component>(i, "y", &Component::y, &Component::setY);
        ReflectedProperty::number<Component>(i, "width", &Component::width, &Component::setWidth);
        ReflectedProperty::number<Component>(i, "height", &Component::height, &Component::setHeight);
        ReflectedProperty::number<Component>(i, "scaleXY", &Component::scaleXY, &Component::setScaleXY);
        ReflectedProperty::boolean<Component>(i, "disabled", &Component::disabled, &Component::setDisabled);
        ReflectedProperty::boolean<Component>(i, "mouseEnabled", &Component::mouseEnabled, &Component::setMouseEnabled);
        ReflectedProperty::boolean<Component>(i, "mouseChildren", &Component::mouseChildren,
                                              &Component::setMouseChildren);
        ReflectedProperty::boolean<Component>(i, "autoSize", &Component::autoSize, &Component::setAutoSize);
        ReflectedProperty::boolean<Component>(i, "borderVisible", &Component::borderVisible,
                                              &Component::setBorderVisible);
        ReflectedProperty::object<Component, platform::DisplayNode>(i, "bgSkin", &Component::bgSkin,
                                                                    &Component::setBgSkin, false);
        i.property<Component>("contentX", [](const Component& c) { return platform::Value(c.contentX()); });
        i.property<Component>("contentY", [](const Component& c) { return platform::Value(c.contentY()); });
        i.property<Component>("contentWidth", [](const Component& c) { return platform::Value(c.contentWidth()); });
        i.property<Component>("contentHeight", [](const Component& c) { return platform::Value(c.contentHeight()); });
        i.property<Component>("displayWidth", [](const Component& c) { return platform::Value(c.displayWidth()); });
        i.property<Component>("displayHeight", [](const Component& c) { return platform::Value(c.displayHeight()); });
        i.method<Component>("calcSize", 0, 0, [](Component& c, const platform::ValueList&) {
            c.calcSize();
            return platform::Value();
        });
        i.method<Component>("resize", 0, 0, [](Component& c, const platform::ValueList&) {
            c.resize();
            return platform::Value();
        });
        i.method<Component>("redraw", 0, 0, [](Component& c, const platform::ValueList&) {
            c.redraw();
            return platform::Value();
        });
        // Takes one or two arguments; with one, as for the queued "move" events, the event carries
        // null data.
        i.method<Component>("sendEvent", 1, 2, [](Component& c, const platform::ValueList& args) {
            c.sendEvent(args[0].toString(), args.size() > 1 ? args[1] : platform::Value::null());
            return platform::Value();
        });
        platform::ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

// The record waits for runLifecycle(), since its setters may need children that do not exist yet.
Component::Component(platform::MapPtr dataSource) : _initialDataSource(std::move(dataSource)) {}

// The hooks are virtual, and calls from the constructor would not reach derived overrides. Their
// order matters: children exist before initialize(), the record meets a built component, and
// constructed() can overrule the record.
void Component::runLifecycle() {
    if (_lifecycleDone) throw std::logic_error("Component: the construction lifecycle runs once");
    // Set before the hooks, so that one that throws or calls back here cannot start the sequence
    // again.
    _lifecycleDone = true;
    // Components take no part in keyboard focus traversal: the runtime has none to opt out of.
    setMouseChildren(false);
    preinitialize();
    createChildren();
    initialize();
    if (_initialDataSource) setDataSource(std::move(_initialDataSource));
    constructed();
}

// A skin assigned before this step is kept, otherwise an empty shape stands in. Index 0 puts it
// beneath the other children.
void Component::createChildren() {
    if (!_bgSkin) _bgSkin = std::make_shared<platform::Shape>();
    addChildAt(_bgSkin, 0);
}

// ---- deferred operations and notifications ----

void Component::callLater(std::string_view operation, platform::ValueList args) {
    if (const auto& render = ZuvelUI::render()) {
        render->callLater(*this, operation, std::move(args));
    } else {
        // With no queue, setWidth(), for example, has already run resize() when it returns.
        call(operation, args);
    }
}

void Component::exeCallLater(std::string_view operation) {
    if (const auto& render = ZuvelUI::render()) {
        render->exeCallLater(*this, operation);
    } else {
        call(operation, {});
    }
}

void Component::clearCallLater(std::string_view operation) {
    if (const auto& render = ZuvelUI::render()) render->clearCallLater(*this, operation);
}

void Component::sendEvent(const std::string& type, const platform::Value& data) {
    if (!hasEventListener(type)) return;
    dispatchEvent(std::make_shared<app::ZuvelUIEvent>(type, data));
}

// ---- position and size ----

void Component::setX(double v) {
    // A NaN or infinite position is ignored: the old one stays and no "move" event is requested.
    if (!std::isfinite(v)) return;
    platform::DisplayContainer::setX(util::MathCore::round(v));
    callLater("sendEvent", {platform::Value("move")});
}

void Component::setY(double v) {
    if (!std::isfinite(v)) return;
    platform::DisplayContainer::setY(util::MathCore::round(v));
    callLater("sendEvent", {platform::Value("move")});
}

void Component::setPostion(double x, double y) {
    setX(x);
    setY(y);
}

double Component::width() const { return std::isnan(_width) ? contentWidth() : _width; }

double Component::height() const { return std::isnan(_height) ? contentHeight() : _height; }

void Component::setWidth(double v) {
    // Passing NaN unsets the width. NaN equals nothing, itself included, so it gets past this test
    // and requests a resize().
    if (v == _width) return;
    _width = v;
    callLater("resize");
}

void Component::setHeight(double v) {
    if (v == _height) return;
    _height = v;
    callLater("resize");
}

void Component::setSize(double width, double height) {
    setWidth(width);
    setHeight(height);
}

double Component::contentX() const { return getBounds(nullptr).x; }
double Component::contentY() const { return getBounds(nullptr).y; }
double Component::contentWidth() const { return getBounds(nullptr).width; }
double Component::contentHeight() const { return getBounds(nullptr).height; }

// Logical size times scale: a width of 200 at scaleX 0.5 is displayed as 100.
double Component::displayWidth() const { return width() * scaleX(); }
double Component::displayHeight() const { return height() * scaleY(); }

void Component::setScaleXY(double v) {
    setScaleX(v);
    setScaleY(v);
}

// ---- layout and drawing ----

void Component::resize() {
    if (_bgSkin) {
        // An unset dimension leaves the skin's own size on that axis.
        if (!std::isnan(_width)) _bgSkin->setWidth(_width);
        if (!std::isnan(_height)) _bgSkin->setHeight(_height);
    }
    // Follows the skin, whose new size counts in the content bounds. The outline gets the default
    // colours, not those of an earlier showBorder() call.
    if (_borderVisible) showBorder();
    sendEvent("resize");
    // This call has done the work of a queued resize(), so the request is withdrawn.
    clearCallLater("resize");
}

void Component::redraw() {
    // Withdrawn before the work, so that a redraw() requested from within calcSize() stays queued.
    clearCallLater("redraw");
    calcSize();
}

// ---- pointer settings and the disabled look ----

void Component::setMouseEnabled(bool v) {
    // Remembered apart from the platform's setting, so that setDisabled(false) has a value to go
    // back to.
    _mouseEnabled = v;
    platform::DisplayContainer::setMouseEnabled(v);
}

void Component::setMouseChildren(bool v) {
    _mouseChildren = v;
    platform::DisplayContainer::setMouseChildren(v);
}

// Calls the platform's setters directly: the component's own would overwrite the remembered
// settings with false, and enabling would then restore nothing. The filter list is set as a whole,
// so other filters on the component are lost both on disabling and on enabling.
void Component::setDisabled(bool v) {
    _disabled = v;
    if (v) {
        platform::DisplayContainer::setMouseEnabled(false);
        platform::DisplayContainer::setMouseChildren(false);
        setFilters(
            {std::make_shared<platform::ColorMatrixFilter>(platform::ColorMatrixFilter::greyscale(GREY_WEIGHT))});
    } else {
        platform::DisplayContainer::setMouseEnabled(_mouseEnabled);
        platform::DisplayContainer::setMouseChildren(_mouseChildren);
        setFilters({});
    }
}

// ---- border ----

void Component::showBorder(uint32_t color, int64_t contentColor) {
    platform::Graphics& g = _border->graphics();
    // Cleared first, so that the old outline does not count in the sizes measured below.
    g.clear();
    // Taken before the new lines are drawn, which would enlarge the measured bounds when the
    // border is already a child.
    const double w = width();
    const double h = height();
    const platform::Rect content = getBounds(nullptr);
    g.lineStyle(1, color);
    g.drawRect(0, 0, w, h);
    // 0 counts as none, so black cannot be chosen here. The signed 64-bit type holds every 32-bit
    // colour beside a negative "none".
    if (contentColor > 0) {
        g.lineStyle(1, static_cast<uint32_t>(contentColor));
        g.drawRect(content.x, content.y, content.width, content.height);
    }
    addChild(_border);
}

void Component::hideBorder() {
    if (_border->parent()) _border->removeFromParent();
}

void Component::setBorderVisible(bool v) {
    // The flag makes resize() redraw the outline; without it, one shown by calling showBorder()
    // directly keeps the size it was drawn with.
    _borderVisible = v;
    if (v)
        showBorder();
    else
        hideBorder();
}

// ---- skin, content and children ----

void Component::setBgSkin(platform::DisplayNodePtr skin) {
    if (!skin) throw std::invalid_argument("Component::setBgSkin: the skin must be a display object, not null");
    if (skin == _bgSkin) return;
    if (_bgSkin) _bgSkin->removeFromParent();
    addChildAt(skin, 0);
    _bgSkin = std::move(skin);
    callLater("resize");
}

platform::DisplayNodePtr Component::swapContent(const platform::DisplayNodePtr& oldNode,
                                                platform::DisplayNodePtr newNode) {
    if (!newNode)
        throw std::invalid_argument("Component::swapContent: the new content must be a display object, not null");
    int index = numChildren();
    if (oldNode && oldNode->parent()) {
        if (oldNode->parent() != this) {
            throw std::invalid_argument("Component::swapContent: the old content belongs to another container");
        }
        // The same node again is already in its place; taking it out would tear it down.
        if (oldNode == newNode) return newNode;
        // Read before the removal, which ends the node's place in the list. Replacing B in A, B, C
        // keeps index 1, so the new node lands between A and C.
        index = getChildIndex(oldNode.get());
        removeChild(oldNode.get());
    }
    // Capped in case removing the old node led to other children being removed as well.
    addChildAt(newNode, std::min(index, numChildren()));
    return newNode;
}

void Component::setAutoSize(bool v) {
    _autoSize = v;
    callLater("resize");
}

// Assigns each entry to the writable property of the same name, in the record's order: "width"
// with 120 ends in setWidth(120), while a key without a property is skipped. The record is stored
// but not watched, so later changes to it need another call. Null clears the stored record and
// changes no property.
void Component::setDataSource(platform::MapPtr record) {
    _dataSource = record;
    if (!record) return;
    const platform::ClassInfo& info = classInfo();
    // A copy: a setter may change the record while it is being read.
    const std::vector<std::pair<std::string, platform::Value>> entries = record->entries();
    for (const auto& [key, value] : entries) {
        const platform::PropertyInfo* property = info.property(key);
        if (!property || !property->writable()) continue;
        // Inside the loop, so one refused value does not stop the rest. Exceptions of other kinds
        // escape and leave the remaining entries unapplied.
        try {
            property->setter(*this, value);
        } catch (const std::invalid_argument&) {
            // A value of the wrong kind for that property: ignored, like an unknown key.
        } catch (const std::runtime_error&) {
            // The runtime's own properties refuse values this way.
        }
    }
}

void Component::remove() {
    // If the parent held the last reference, this call destroys the component, so nothing may use
    // it afterwards.
    if (auto* p = parent()) p->removeChild(this);
}

void Component::removeChildByName(const std::string& name) {
    if (auto child = getChildByName(name)) removeChild(child.get());
}

// Empties the component, background skin included, but neither takes it out of its parent nor
// withdraws its queued operations.
void Component::destroy() { removeChildren(); }

void Component::setParent(platform::DisplayContainer& container) { container.addChild(sharedNode()); }

}  // namespace ui
