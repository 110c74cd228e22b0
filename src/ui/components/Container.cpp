/*
 * Lays a component out inside its parent from pixel and fractional anchors. Setters store an
 * anchor, blank out the ones that conflict with it and in many cases queue "resize"; the anchors
 * are read in calcSize(), which turns them into a size and a position and ends by calling
 * resize(). Being added to a parent subscribes to that parent's resize event and queues
 * calcSize(). Layout therefore runs downward: a parent's resize() sends the event, and each
 * container directly inside it recomputes itself and notifies its own children in turn.
 */
#include "ui/components/Container.h"

#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "ui/components/ReflectedProperty.h"
#include "util/math/MathCore.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace ui {

namespace {

// NaN never equals itself, so comparing with UNSET would not work. An anchor of 0 counts as set.
bool isSet(double v) { return !std::isnan(v); }

}  // namespace

// The table is built once, on the first call, and is registered after its properties are in place.
// Asking for Component's table in the constructor call makes sure the base table exists first.
const platform::ClassInfo& Container::staticClassInfo() {
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo i("ui.components::Container", &Component::staticClassInfo());
        using C = Container;
        ReflectedProperty::number<C>(i, "percentWidth", &C::percentWidth, &C::setPercentWidth);
        ReflectedProperty::number<C>(i, "percentHeight", &C::percentHeight, &C::setPercentHeight);
        ReflectedProperty::number<C>(i, "left", &C::left, &C::setLeft);
        ReflectedProperty::number<C>(i, "percentLeft", &C::percentLeft, &C::setPercentLeft);
        ReflectedProperty::number<C>(i, "right", &C::right, &C::setRight);
        ReflectedProperty::number<C>(i, "percentRight", &C::percentRight, &C::setPercentRight);
        ReflectedProperty::number<C>(i, "top", &C::top, &C::setTop);
        ReflectedProperty::number<C>(i, "percentTop", &C::percentTop, &C::setPercentTop);
        ReflectedProperty::number<C>(i, "bottom", &C::bottom, &C::setBottom);
        ReflectedProperty::number<C>(i, "percentBottom", &C::percentBottom, &C::setPercentBottom);
        ReflectedProperty::number<C>(i, "centerX", &C::centerX, &C::setCenterX);
        ReflectedProperty::number<C>(i, "percentCenterX", &C::percentCenterX, &C::setPercentCenterX);
        ReflectedProperty::number<C>(i, "centerY", &C::centerY, &C::setCenterY);
        ReflectedProperty::number<C>(i, "percentCenterY", &C::percentCenterY, &C::setPercentCenterY);
        ReflectedProperty::number<C>(i, "minHeight", &C::minHeight, &C::setMinHeight);
        ReflectedProperty::number<C>(i, "maxHeight", &C::maxHeight, &C::setMaxHeight);
        // This is a public field without accessors, so two lambdas stand in for the getter and
        // setter.
        ReflectedProperty::boolean<C>(
            i, "destroyOnRemove", [](const C& c) { return c.destroyOnRemove; },
            [](C& c, bool v) { c.destroyOnRemove = v; });
        platform::ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

Container::Container(platform::MapPtr dataSource) : Component(std::move(dataSource)) {}

// The lifecycle turns this setting off just before preinitialize(), so it has to be turned on here
// and not in the constructor.
void Container::preinitialize() { setMouseChildren(true); }

// Runs as the last lifecycle step, before the component can have a parent, so the first addition
// is already heard.
void Container::constructed() {
    Component::constructed();
    // Only the container's own addition and removal count, not those of its descendants, which
    // bubble up to it.
    addEventListener(platform::Event::ADDED, [this](platform::Event& e) {
        if (e.target() == this) onAdded();
    });
    addEventListener(platform::Event::REMOVED, [this](platform::Event& e) {
        if (e.target() == this) onRemoved();
    });
}

void Container::onAdded() {
    // Dropping the old subscription first leaves a container that changes parents following only
    // the new one.
    unsubscribeParent();
    platform::DisplayContainer* p = parent();
    if (!p) return;
    _resizeListener = platform::ScopedListener(
        p->sharedNode(), platform::Event::RESIZE,
        [this, p](platform::Event& e) {
            if (e.target() == p) callLater("calcSize");
        },
        weak_from_this());
    // The first layout is queued too, because the parent need not send a resize after the
    // addition. Without a render queue it runs right here.
    callLater("calcSize");
}

void Container::onRemoved() {
    unsubscribeParent();
    // destroy() also takes out the skin and border, so a container meant to be added again with
    // its content needs destroyOnRemove set to false beforehand.
    if (destroyOnRemove) destroy();
}

void Container::unsubscribeParent() { _resizeListener.reset(); }

// ---- anchors ----

// Stores one anchor, clears the anchors it overrides and requests a resize.
void Container::setAnchor(double& anchor, double v, std::initializer_list<double*> cleared) {
    anchor = v;
    // The clearing does not depend on v: passing UNSET to setLeft() still clears the centre and
    // fractional anchors.
    for (double* other : cleared) *other = UNSET;
    callLater("resize");
}

// This is only the starting width in calcSize(): a left and right pair of the same kind, both
// pixels or both fractions, replaces it.
void Container::setPercentWidth(double v) { setAnchor(_percentWidth, v, {}); }

void Container::setPercentHeight(double v) { setAnchor(_percentHeight, v, {}); }

// Leaves right alone, because left and right together stretch the container. To combine left with
// percentWidth, set left first: this call clears percentWidth, while setPercentWidth() clears
// nothing.
void Container::setLeft(double v) {
    setAnchor(_left, v, {&_percentWidth, &_percentLeft, &_percentRight, &_centerX, &_percentCenterX});
}

void Container::setPercentLeft(double v) { setAnchor(_percentLeft, v, {}); }

void Container::setRight(double v) {
    setAnchor(_right, v, {&_percentWidth, &_percentLeft, &_percentRight, &_centerX, &_percentCenterX});
}

void Container::setPercentRight(double v) { setAnchor(_percentRight, v, {}); }

// Unlike setLeft(), this keeps the fractional size, so top and percentHeight can be set in either
// order.
void Container::setTop(double v) { setAnchor(_top, v, {&_percentTop, &_centerY, &_percentCenterY}); }

void Container::setPercentTop(double v) { setAnchor(_percentTop, v, {}); }

void Container::setBottom(double v) { setAnchor(_bottom, v, {&_percentBottom, &_centerY, &_percentCenterY}); }

void Container::setPercentBottom(double v) { setAnchor(_percentBottom, v, {}); }

void Container::setCenterX(double v) {
    setAnchor(_centerX, v, {&_percentCenterX, &_percentLeft, &_percentRight, &_left, &_right});
}

// Takes effect at the next calcSize(), where it wins over centerX.
void Container::setPercentCenterX(double v) { _percentCenterX = v; }

void Container::setCenterY(double v) {
    setAnchor(_centerY, v, {&_percentCenterY, &_percentTop, &_percentBottom, &_top, &_bottom});
}

void Container::setPercentCenterY(double v) { _percentCenterY = v; }

void Container::setMinHeight(double v) { _minHeight = v; }

void Container::setMaxHeight(double v) { _maxHeight = v; }

void Container::setWidth(double v) {
    // These anchors would overwrite the explicit width at the next calcSize(). The pixel pair left
    // and right is kept and still decides the width when both are set.
    _percentWidth = _percentLeft = _percentRight = UNSET;
    Component::setWidth(v);
}

void Container::setHeight(double v) {
    _percentHeight = UNSET;
    Component::setHeight(v);
}

// ---- elements ----

void Container::addElement(const platform::DisplayNodePtr& element, double x, double y) {
    // The position is set before the insertion, so an anchored Container, which lays itself out
    // after being added, has the last word on where it sits.
    element->setX(x);
    element->setY(y);
    addChild(element);
}

void Container::addElementAt(const platform::DisplayNodePtr& element, int index, double x, double y) {
    element->setX(x);
    element->setY(y);
    addChildAt(element, index);
}

void Container::addElements(const std::vector<platform::DisplayNodePtr>& elements) {
    for (const auto& element : elements) addChild(element);
}

// Ignoring null and foreign nodes lets the insert methods call this for an element that is not a
// child yet.
void Container::removeElement(const platform::DisplayNodePtr& element) {
    if (element && element->parent() == this) removeChild(element.get());
}

void Container::removeAllChild(const platform::DisplayNodePtr& except) {
    // Removal listeners may change the children, so the index is checked again at each step.
    for (int i = numChildren() - 1; i >= 0; --i) {
        // If a listener shrinks five children to two during the first removal, indexes 3 and 2 are
        // skipped and the loop goes on at 1.
        if (i >= numChildren()) continue;
        platform::DisplayNodePtr child = getChildAt(i);
        if (child != except) removeChild(child.get());
    }
}

int Container::childIndexOf(const platform::DisplayNodePtr& compare, const char* operation) const {
    if (!compare || compare->parent() != this) {
        throw std::invalid_argument(std::string("Container::") + operation +
                                    ": the element to compare with is not a child of this container");
    }
    return getChildIndex(compare.get());
}

void Container::insertAbove(const platform::DisplayNodePtr& element, const platform::DisplayNodePtr& compare) {
    // Checked before anything changes, so a wrong compare throws while element is still in its
    // place.
    childIndexOf(compare, "insertAbove");
    removeElement(element);
    // Read again because removing element may have shifted compare. With children E, A, B and E
    // going above A, A moves from 1 to 0 and E lands at 1, giving A, E, B; the earlier index would
    // have put E after B.
    const int index = childIndexOf(compare, "insertAbove");
    addChildAt(element, std::min(index + 1, numChildren()));
}

void Container::insertBelow(const platform::DisplayNodePtr& element, const platform::DisplayNodePtr& compare) {
    childIndexOf(compare, "insertBelow");
    removeElement(element);
    const int index = childIndexOf(compare, "insertBelow");
    // Taking compare's own index pushes compare up by one, which leaves element directly below it.
    addChildAt(element, std::max(index, 0));
}

// ---- layout ----

void Container::calcSize() {
    platform::DisplayContainer* p = parent();
    if (!p) return;

    double pw;
    double ph;
    if (auto* stage = dynamic_cast<platform::Stage*>(p)) {
        pw = stage->stageWidth();
        ph = stage->stageHeight();
    } else {
        pw = p->width();
        ph = p->height();
    }

    // Sizes are written to the fields, since setWidth() would clear the fractional anchors and
    // request another resize. They come first because the right and centre positions below depend
    // on displayWidth().
    if (isSet(_percentWidth)) _width = pw * _percentWidth;
    if (isSet(_percentHeight)) _height = ph * _percentHeight;

    if (isSet(_percentLeft))
        setX(_percentLeft * pw);
    else if (isSet(_left))
        setX(_left);

    // Two fractions stretch: in a parent 400 wide, percentLeft 0.1 and percentRight 0.2 give x 40
    // and width 280. In a mixed pair, percentRight only moves the container and overrides the x
    // set by left.
    if (isSet(_percentRight)) {
        if (isSet(_percentLeft))
            _width = pw * (1 - _percentRight - _percentLeft);
        else
            setX(pw - _percentRight * pw - displayWidth());
    } else if (isSet(_right)) {
        // With left 10 and right 20 in a parent 200 wide, the width becomes 170.
        if (isSet(_left))
            _width = pw - _left - _right;
        else
            setX(pw - _right - displayWidth());
    }

    // Runs last on this axis, so a centre anchor overrides the x set above. In a parent 400 wide,
    // a displayed width of 100 and centerX 10 give 150 + 10 = 160.
    if (isSet(_percentCenterX))
        setX((pw - displayWidth()) * 0.5 + _percentCenterX * pw);
    else if (isSet(_centerX))
        setX((pw - displayWidth()) * 0.5 + _centerX);

    if (isSet(_percentTop))
        setY(_percentTop * ph);
    else if (isSet(_top))
        setY(_top);

    // Here the centre comes before the bottom anchors, so a lone bottom anchor wins over it, the
    // reverse of the horizontal order.
    if (isSet(_percentCenterY))
        setY((ph - displayHeight()) * 0.5 + _percentCenterY * ph);
    else if (isSet(_centerY))
        setY((ph - displayHeight()) * 0.5 + _centerY);

    if (isSet(_percentBottom)) {
        if (isSet(_percentTop))
            _height = ph * (1 - _percentTop - _percentBottom);
        else
            setY(ph - _percentBottom * ph - displayHeight());
    } else if (isSet(_bottom)) {
        // For a parent 300 high, top 20 and bottom 30 give height 250; bottom 30 alone with a
        // displayed height of 100 gives y 170.
        if (isSet(_top))
            _height = ph - _top - _bottom;
        else
            setY(ph - _bottom - displayHeight());
    }

    // The limits come after the anchors because stretching can go negative: a parent 40 high with
    // top 30 and bottom 20 yields -10, under the default minimum of 0.
    _height = util::MathCore::getRangedNumber(_height, _minHeight, _maxHeight);
    _width = util::MathCore::getRangedNumber(_width, _minWidth, _maxWidth);

    // Called directly, so the skin and the "resize" listeners see the new size in this same pass.
    resize();
}

}  // namespace ui
