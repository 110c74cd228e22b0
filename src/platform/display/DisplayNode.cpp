/*
 * Keeps a node's placement and look, and derives its matrices, bounds and hit tests from them.
 * Setters that affect drawing store the value and call markDirty, which flags the node and its
 * stage for the next frame and does nothing off the stage. No matrix is cached: localMatrix is
 * composed from the fields on each call and concatenatedMatrix climbs the parent pointers, so
 * conversions follow a change at once. Bounds and hits start from boundsInOwnSpace and subtreeHit,
 * which containers override to take in their children.
 */
#include "platform/display/DisplayNode.h"

#include "platform/display/DisplayContainer.h"
#include "platform/display/Stage.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace platform {

namespace {

double numberValue(const Value& v, const char* property) {
    if (!v.isNumber()) {
        throw std::runtime_error(std::string("DisplayNode.") + property + " expects a number, got " + v.typeOf());
    }
    return v.asNumber();
}

// Calls through the member pointers stay virtual, so a subclass's override of setX or width is
// reached too. Only the pointer `name` is captured, so it must outlive the class info; the callers
// pass literals.
template <class Get, class Set>
void numberProperty(ClassInfo& info, const char* name, Get get, Set set) {
    info.property<DisplayNode>(
        name, [get](const DisplayNode& n) { return Value((n.*get)()); },
        [set, name](DisplayNode& n, const Value& v) { (n.*set)(numberValue(v, name)); });
}

}  // namespace

const ClassInfo& DisplayNode::staticClassInfo() {
    static const ClassInfo& info = []() -> const ClassInfo& {
        static ClassInfo i("platform.display::DisplayNode", &EventDispatcher::staticClassInfo());
        numberProperty(i, "x", &DisplayNode::x, &DisplayNode::setX);
        numberProperty(i, "y", &DisplayNode::y, &DisplayNode::setY);
        numberProperty(i, "scaleX", &DisplayNode::scaleX, &DisplayNode::setScaleX);
        numberProperty(i, "scaleY", &DisplayNode::scaleY, &DisplayNode::setScaleY);
        numberProperty(i, "rotation", &DisplayNode::rotation, &DisplayNode::setRotation);
        numberProperty(i, "alpha", &DisplayNode::alpha, &DisplayNode::setAlpha);
        numberProperty(i, "width", &DisplayNode::width, &DisplayNode::setWidth);
        numberProperty(i, "height", &DisplayNode::height, &DisplayNode::setHeight);
        i.property<DisplayNode>(
            "visible", [](const DisplayNode& n) { return Value(n.visible()); },
            [](DisplayNode& n, const Value& v) { n.setVisible(v.toBoolean()); });
        i.property<DisplayNode>(
            "mouseEnabled", [](const DisplayNode& n) { return Value(n.mouseEnabled()); },
            [](DisplayNode& n, const Value& v) { n.setMouseEnabled(v.toBoolean()); });
        i.property<DisplayNode>(
            "name", [](const DisplayNode& n) { return Value(n.name()); },
            [](DisplayNode& n, const Value& v) { n.setName(v.toString()); });
        ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

std::string DisplayNode::describe() const {
    std::string text = classInfo().className();
    if (!_name.empty()) text += " \"" + _name + "\"";
    return text;
}

void DisplayNode::setX(double v) {
    // The finite test is needed beside the comparison: NaN equals nothing, so it would pass as a
    // change and spoil the matrix.
    if (!std::isfinite(v) || v == _x) return;
    _x = v;
    markDirty();
}

void DisplayNode::setY(double v) {
    if (!std::isfinite(v) || v == _y) return;
    _y = v;
    markDirty();
}

void DisplayNode::setScaleX(double v) {
    if (!std::isfinite(v) || v == _scaleX) return;
    _scaleX = v;
    markDirty();
}

void DisplayNode::setScaleY(double v) {
    if (!std::isfinite(v) || v == _scaleY) return;
    _scaleY = v;
    markDirty();
}

void DisplayNode::setRotation(double degrees) {
    if (!std::isfinite(degrees)) return;
    // fmod keeps the sign of its input, so r lies in (-360, 360) and one turn either way is
    // enough: 270 becomes -90, and -540 gives -180, then 180.
    double r = std::fmod(degrees, 360.0);
    if (r > 180)
        r -= 360;
    else if (r <= -180)
        r += 360;
    if (r == _rotation) return;
    _rotation = r;
    markDirty();
}

void DisplayNode::setAlpha(double v) {
    // clamp would let NaN through, while infinities end up at 0 or 1.
    if (std::isnan(v)) return;
    v = std::clamp(v, 0.0, 1.0);
    if (v == _alpha) return;
    _alpha = v;
    markDirty();
}

void DisplayNode::setVisible(bool v) {
    if (v == _visible) return;
    _visible = v;
    markDirty();
}

double DisplayNode::width() const { return localMatrix().transformRect(boundsInOwnSpace()).width; }

double DisplayNode::height() const { return localMatrix().transformRect(boundsInOwnSpace()).height; }

void DisplayNode::setWidth(double v) { fitAxis(v, true); }

void DisplayNode::setHeight(double v) { fitAxis(v, false); }

void DisplayNode::fitAxis(double size, bool horizontal) {
    if (std::isnan(size) || size < 0) return;
    Rect own = boundsInOwnSpace();
    if (own.isEmpty()) return;
    // The parent-space box of the own box is w = |cos|·|sx|·w0 + |sin|·|sy|·h0 and
    // h = |sin|·|sx|·w0 + |cos|·|sy|·h0; solve the one that is asked for its own axis's scale.
    Matrix unit = Matrix::compose(1, 1, _rotation, 0, 0);
    double cs = std::fabs(unit.a);
    double sn = std::fabs(unit.b);
    // Near a quarter turn the box's own width runs along the parent's vertical axis, so its scale
    // has no hold on the parent-space width, and the division would blow up.
    if (cs < 1e-12) return;
    if (horizontal) {
        // With an own box of 100 by 50, scales of 1 and 60 degrees, the height alone contributes
        // 43.3: size 200 gives (200 - 43.3) / 50 = 3.13, while size 40 is out of reach and the
        // scale stops at 0.
        double magnitude = std::max((size - sn * std::fabs(_scaleY) * own.height) / (cs * own.width), 0.0);
        // copysign on 0 yields -0.0 for a mirrored node, so the mirroring survives a width of 0.
        setScaleX(std::copysign(magnitude, _scaleX));
    } else {
        double magnitude = std::max((size - sn * std::fabs(_scaleX) * own.width) / (cs * own.height), 0.0);
        setScaleY(std::copysign(magnitude, _scaleY));
    }
}

void DisplayNode::setColorTransform(const ColorTransform& ct) {
    if (ct == _colorTransform) return;
    _colorTransform = ct;
    markDirty();
}

void DisplayNode::setFilters(FilterList filters) {
    // All entries are checked before the assignment, so a throw leaves the old filters in place.
    for (const auto& f : filters) {
        if (!f) throw std::invalid_argument("setFilters: the list holds a null filter");
    }
    _filters = std::move(filters);
    markDirty();
}

void DisplayNode::setMouseEnabled(bool v) { _mouseEnabled = v; }

void DisplayNode::setScale9Grid(std::optional<Rect> grid) {
    if (grid && !(std::isfinite(grid->x) && std::isfinite(grid->y) && grid->width >= 0 && grid->height >= 0 &&
                  std::isfinite(grid->width) && std::isfinite(grid->height))) {
        throw std::invalid_argument("setScale9Grid: the grid needs a finite position and a non-negative size");
    }
    _scale9Grid = grid;
    markDirty();
}

DisplayNode* DisplayNode::root() {
    DisplayNode* n = this;
    while (n->_parent) n = n->_parent;
    return n;
}

const DisplayNode* DisplayNode::root() const {
    const DisplayNode* n = this;
    while (n->_parent) n = n->_parent;
    return n;
}

void DisplayNode::removeFromParent() {
    if (_parent) _parent->removeChild(this);
}

Matrix DisplayNode::localMatrix() const { return Matrix::compose(_scaleX, _scaleY, _rotation, _x, _y); }

Matrix DisplayNode::concatenatedMatrix() const {
    Matrix m = localMatrix();
    // The parent's matrix goes on the left, so the node's own is applied first: for a node at x 5
    // in a parent at x 10 with scale 2, the origin lands at 10 + 2 * 5 = 20.
    for (const DisplayNode* p = _parent; p; p = p->_parent) m = p->localMatrix().multiply(m);
    return m;
}

Rect DisplayNode::getBounds(const DisplayNode* targetSpace) const {
    Rect own = boundsInOwnSpace();
    if (!targetSpace || targetSpace == this) return own;
    // This shortcut needs no inverse, so it works even when an ancestor has scale 0; the route
    // below goes up to the root and back down into the target.
    if (targetSpace == _parent) return localMatrix().transformRect(own);
    auto toTarget = targetSpace->concatenatedMatrix().invert();
    if (!toTarget) return {};
    return toTarget->multiply(concatenatedMatrix()).transformRect(own);
}

Point DisplayNode::localToGlobal(Point p) const { return concatenatedMatrix().transformPoint(p); }

Point DisplayNode::globalToLocal(Point p) const {
    auto inverse = concatenatedMatrix().invert();
    if (!inverse) return {std::nan(""), std::nan("")};
    return inverse->transformPoint(p);
}

bool DisplayNode::hitTestPoint(double x, double y) const {
    if (!_visible) return false;
    auto inverse = concatenatedMatrix().invert();
    if (!inverse) return false;
    return subtreeHit(inverse->transformPoint(x, y));
}

bool DisplayNode::hitTestContent(double, double) const { return false; }

bool DisplayNode::subtreeHit(Point p) const { return hitTestContent(p.x, p.y); }

void DisplayNode::markDirty() {
    if (!_stage) return;
    _stage->_changed = true;
    _repaintPending = true;
}

// Leaves _repaintPending alone, so a mark on the whole node stays in force. Parts merge into one
// box: 10 by 10 at (0, 0) and at (90, 90) become 100 by 100.
void DisplayNode::markDirty(const Rect& ownRect) {
    if (!_stage) return;
    _stage->_changed = true;
    _dirtyPart = _dirtyPart.unionWith(ownRect);
}

// shared_from_this needs a shared_ptr that already owns the node, so this throws std::bad_weak_ptr
// in a constructor.
std::shared_ptr<DisplayNode> DisplayNode::sharedNode() {
    return std::static_pointer_cast<DisplayNode>(shared_from_this());
}

std::shared_ptr<const DisplayNode> DisplayNode::sharedNode() const {
    return std::static_pointer_cast<const DisplayNode>(shared_from_this());
}

EventDispatcher* DisplayNode::eventParent() const { return _parent; }

}  // namespace platform
