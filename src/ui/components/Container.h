// A component that places and sizes itself inside its parent by anchors: pixel distances from the
// parent's edges and centre, and the same as fractions of the parent's size (1 = the whole
// parent). Unset anchors are NaN.
//
// Setters only store (clearing the anchors that conflict, as the table in each setter says) and
// request work; calcSize() is the one place that computes the layout. A container lays itself out
// at the first flush after it is added to a parent and after each resize notification of that
// parent (a component's "resize", or the stage's). Removed from its parent it destroys its
// children unless destroyOnRemove is false.
#pragma once

#include "platform/core/Value.h"
#include "platform/display/DisplayNode.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/ScopedListener.h"
#include "ui/components/Component.h"

#include <initializer_list>
#include <limits>
#include <memory>
#include <vector>

namespace ui {

class Container : public Component {
public:
    explicit Container(platform::MapPtr dataSource = nullptr);

    // Whether removal from the parent destroys the container (removes all its children).
    bool destroyOnRemove = true;

    // ---- anchors; each setter's comment lists what it clears ----

    double percentWidth() const { return _percentWidth; }
    void setPercentWidth(double v);  // clears nothing; requests resize
    double percentHeight() const { return _percentHeight; }
    void setPercentHeight(double v);  // clears nothing; requests resize
    double left() const { return _left; }
    void setLeft(double v);  // clears percentWidth, percentLeft, percentRight, centerX, percentCenterX
    double percentLeft() const { return _percentLeft; }
    void setPercentLeft(double v);  // clears nothing; requests resize
    double right() const { return _right; }
    void setRight(double v);  // clears percentWidth, percentLeft, percentRight, centerX, percentCenterX
    double percentRight() const { return _percentRight; }
    void setPercentRight(double v);  // clears nothing; requests resize
    double top() const { return _top; }
    void setTop(double v);  // clears percentTop, centerY, percentCenterY
    double percentTop() const { return _percentTop; }
    void setPercentTop(double v);  // clears nothing; requests resize
    double bottom() const { return _bottom; }
    void setBottom(double v);  // clears percentBottom, centerY, percentCenterY
    double percentBottom() const { return _percentBottom; }
    void setPercentBottom(double v);  // clears nothing; requests resize
    double centerX() const { return _centerX; }
    void setCenterX(double v);  // clears percentCenterX, percentLeft, percentRight, left, right
    double percentCenterX() const { return _percentCenterX; }
    void setPercentCenterX(double v);  // clears nothing; requests nothing
    double centerY() const { return _centerY; }
    void setCenterY(double v);  // clears percentCenterY, percentTop, percentBottom, top, bottom
    double percentCenterY() const { return _percentCenterY; }
    void setPercentCenterY(double v);  // clears nothing; requests nothing
    double minHeight() const { return _minHeight; }
    void setMinHeight(double v);  // requests nothing
    double maxHeight() const { return _maxHeight; }
    void setMaxHeight(double v);  // requests nothing

    // width clears percentWidth, percentLeft and percentRight; height clears percentHeight.
    void setWidth(double v) override;
    void setHeight(double v) override;

    // ---- elements (direct children) ----

    // Sets the element's position, then appends it.
    virtual void addElement(const platform::DisplayNodePtr& element, double x = 0, double y = 0);
    // Sets the element's position, then inserts it at `index`.
    virtual void addElementAt(const platform::DisplayNodePtr& element, int index, double x = 0, double y = 0);
    virtual void addElements(const std::vector<platform::DisplayNodePtr>& elements);
    // Removes the element when it is a child of this container; otherwise nothing.
    virtual void removeElement(const platform::DisplayNodePtr& element);
    // From the last child to the first, removes every child but `except`.
    virtual void removeAllChild(const platform::DisplayNodePtr& except = nullptr);
    // Moves `element` just above / below `compare`, which must be a child (std::invalid_argument).
    virtual void insertAbove(const platform::DisplayNodePtr& element, const platform::DisplayNodePtr& compare);
    virtual void insertBelow(const platform::DisplayNodePtr& element, const platform::DisplayNodePtr& compare);

    // Lays the container out in its parent, then calls resize() at once. Without a parent it
    // changes nothing.
    void calcSize() override;

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();

protected:
    // Turns the children pointer setting on (recorded).
    void preinitialize() override;
    // Follows its own addition to and removal from a parent.
    void constructed() override;

    static constexpr double INF = std::numeric_limits<double>::infinity();

    double _percentWidth = UNSET;
    double _percentHeight = UNSET;
    double _left = UNSET;
    double _percentLeft = UNSET;
    double _right = UNSET;
    double _percentRight = UNSET;
    double _top = UNSET;
    double _percentTop = UNSET;
    double _bottom = UNSET;
    double _percentBottom = UNSET;
    double _centerX = UNSET;
    double _percentCenterX = UNSET;
    double _centerY = UNSET;
    double _percentCenterY = UNSET;
    double _minHeight = 0;
    double _maxHeight = INF;
    double _minWidth = 0;
    double _maxWidth = INF;

private:
    void onAdded();
    void onRemoved();
    void unsubscribeParent();
    void setAnchor(double& anchor, double v, std::initializer_list<double*> cleared);
    int childIndexOf(const platform::DisplayNodePtr& compare, const char* operation) const;

    platform::ScopedListener _resizeListener;
};

using ContainerPtr = std::shared_ptr<Container>;

}  // namespace ui
