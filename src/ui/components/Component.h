// The base of every toolkit component: a display container with a construction lifecycle, a
// logical size independent of scale, deferred operations through the render queue, a background
// skin, a debugging border, a disabled look and property assignment from a record.
//
// Sections: construction, deferred operations and notifications, position and size, layout and
// drawing, pointer settings and the disabled look, border, skin and children, reflection.
//
// Construction is two-phase. Components are made with create<T>(args...), which constructs the
// object and then runs the lifecycle on the complete object, so every override is reached:
//   1. the children pointer setting is turned off (recorded);
//   2. preinitialize(): default sizes, flags and formats;
//   3. createChildren(): parts; the base puts the background skin at the bottom (index 0);
//   4. initialize(): subscriptions, first requests;
//   5. the dataSource record given to the constructor is assigned;
//   6. constructed(): what each class does after the lifecycle with its own constructor
//      arguments (each override calls its base first).
// All of it happens before the component has a parent.
//
// The operations that callLater() can name are the methods of the class's reflection table
// ("calcSize", "resize", "redraw", "sendEvent" here); a derived class that defers an operation of
// its own adds it to its table.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Value.h"
#include "platform/display/DisplayContainer.h"
#include "platform/display/Shape.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace ui {

class Component : public platform::DisplayContainer {
public:
    static constexpr double UNSET = std::numeric_limits<double>::quiet_NaN();

    // Makes a component and runs its lifecycle. Always make components this way.
    template <class T, class... A>
    static std::shared_ptr<T> create(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "create() makes components");
        auto component = std::make_shared<T>(std::forward<A>(args)...);
        component->runLifecycle();
        return component;
    }

    // `dataSource` is assigned at the end of the lifecycle. Use create().
    explicit Component(platform::MapPtr dataSource = nullptr);
    ~Component() override = default;

    // ---- deferred operations and notifications ----

    // With a render queue: queue `operation` of this component (coalesced with a pending one).
    // Before the toolkit is initialised: run it at once.
    virtual void callLater(std::string_view operation, platform::ValueList args = {});
    // With a render queue: run the operation now if it is pending. Before: run it now, no arguments.
    virtual void exeCallLater(std::string_view operation);
    // With a render queue: drop the pending request. Before: nothing.
    virtual void clearCallLater(std::string_view operation);
    // Dispatches a non-bubbling ZuvelUIEvent when something listens for `type` here; else nothing.
    virtual void sendEvent(const std::string& type, const platform::Value& data = platform::Value::null());

    // ---- position and size ----

    // Rounded to the nearest integer (a half toward +infinity), then "move" is sent later (one
    // per flush). Non-finite values are ignored.
    void setX(double v) override;
    void setY(double v) override;
    virtual void setPostion(double x, double y);

    // The logical size when set, else the content's size. Assigning a new value stores it and
    // requests resize(); it never scales. NaN unsets it.
    double width() const override;
    double height() const override;
    void setWidth(double v) override;
    void setHeight(double v) override;
    virtual void setSize(double width, double height);

    // The box of everything the component and its visible descendants draw, in its own space.
    virtual double contentX() const;
    virtual double contentY() const;
    virtual double contentWidth() const;
    virtual double contentHeight() const;
    // width × horizontal scale and height × vertical scale: the size the parent sees.
    virtual double displayWidth() const;
    virtual double displayHeight() const;

    // Both scales at once; reads the horizontal one.
    virtual double scaleXY() const { return scaleX(); }
    virtual void setScaleXY(double v);

    // ---- layout and drawing ----

    // Empty here; a Container lays itself out in its parent.
    virtual void calcSize() {}
    // Sizes the skin to the logical size, redraws a shown border, sends "resize" and drops a
    // resize requested meanwhile.
    virtual void resize();
    // Drops a pending redraw, then calcSize().
    virtual void redraw();

    // ---- pointer settings and the disabled look ----

    // Record the value (restored when the component is enabled again), then apply it.
    void setMouseEnabled(bool v) override;
    void setMouseChildren(bool v) override;
    bool disabled() const { return _disabled; }
    // True: no pointer input and a grey colour-matrix filter. False: the recorded pointer
    // settings and no filters at all.
    virtual void setDisabled(bool v);

    // ---- border ----

    // A 1-pixel outline of (0, 0, width, height) in `color`, and of the content box in
    // `contentColor` when that is above 0, on top of all children.
    virtual void showBorder(uint32_t color = 0xFF0000, int64_t contentColor = -1);
    virtual void hideBorder();
    bool borderVisible() const { return _borderVisible; }
    virtual void setBorderVisible(bool v);

    // ---- skin, content and children ----

    const platform::DisplayNodePtr& bgSkin() const { return _bgSkin; }
    // Takes the old skin out of its container, puts the new one at index 0 and requests resize().
    // Throws std::invalid_argument for null.
    virtual void setBgSkin(platform::DisplayNodePtr skin);
    // Puts `newNode` in `oldNode`'s place among the children (appended when `oldNode` is null or
    // in no tree) and returns it. Throws std::invalid_argument for a null `newNode` and for an
    // `oldNode` held by another container.
    virtual platform::DisplayNodePtr swapContent(const platform::DisplayNodePtr& oldNode,
                                                 platform::DisplayNodePtr newNode);

    bool autoSize() const { return _autoSize; }
    virtual void setAutoSize(bool v);

    const platform::MapPtr& dataSource() const { return _dataSource; }
    // Stores the record and assigns each of its keys that names a writable reflected property.
    // Keys that name no property, and values the property refuses, are ignored.
    virtual void setDataSource(platform::MapPtr record);

    // Has the parent remove this component.
    virtual void remove();
    virtual void removeChildByName(const std::string& name);
    // Removes every child, the skin and border included.
    virtual void destroy();
    // Appends this component as the last child of `container`.
    virtual void setParent(platform::DisplayContainer& container);

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();

protected:
    virtual void preinitialize() {}
    virtual void createChildren();
    virtual void initialize() {}
    virtual void constructed() {}

    double _width = UNSET;
    double _height = UNSET;
    bool _autoSize = false;
    bool _disabled = false;
    bool _mouseChildren = false;
    bool _mouseEnabled = false;
    bool _borderVisible = false;
    platform::DisplayNodePtr _bgSkin;
    platform::MapPtr _dataSource;
    std::shared_ptr<platform::Shape> _border = std::make_shared<platform::Shape>();

private:
    void runLifecycle();

    platform::MapPtr _initialDataSource;
    bool _lifecycleDone = false;
};

using ComponentPtr = std::shared_ptr<Component>;

}  // namespace ui
