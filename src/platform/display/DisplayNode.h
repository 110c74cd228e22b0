// The base of everything on screen: position, scale, rotation, opacity, visibility, colour
// transform, filters, the own pointer setting and a nine-slice grid, plus the coordinate
// conversions and bounds that layout and hit testing need.
//
// Nodes are created with std::make_shared and owned by the container that holds them; parent()
// does not own. Changes that can alter what is drawn call markDirty(), which tells the stage that
// a new frame is needed.
//
// Bounds skip invisible descendants: they describe what is drawn. width()/height() are the
// node's bounds in its parent's space; assigning them changes the scale.
#pragma once

#include "platform/display/ColorMatrixFilter.h"
#include "platform/display/ColorTransform.h"
#include "platform/display/Matrix.h"
#include "platform/display/Point.h"
#include "platform/display/Rect.h"
#include "platform/events/EventDispatcher.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class DisplayContainer;
class Stage;

class DisplayNode : public EventDispatcher {
public:
    using FilterList = std::vector<std::shared_ptr<ColorMatrixFilter>>;

    DisplayNode() = default;
    ~DisplayNode() override = default;

    // Position in the parent's space. Non-finite values are ignored.
    double x() const { return _x; }
    virtual void setX(double v);
    double y() const { return _y; }
    virtual void setY(double v);
    // Non-finite values are ignored; a negative scale mirrors.
    double scaleX() const { return _scaleX; }
    virtual void setScaleX(double v);
    double scaleY() const { return _scaleY; }
    virtual void setScaleY(double v);
    // Degrees, clockwise (y points down), kept in (-180, 180]. Non-finite values are ignored.
    double rotation() const { return _rotation; }
    virtual void setRotation(double degrees);
    // Clamped to [0, 1]; NaN is ignored. Opacity 0 still takes pointer hits.
    double alpha() const { return _alpha; }
    virtual void setAlpha(double v);
    // An invisible node is neither drawn nor hit, nor is anything below it.
    bool visible() const { return _visible; }
    virtual void setVisible(bool v);

    const std::string& name() const { return _name; }
    void setName(std::string n) { _name = std::move(n); }
    // How messages name the node: its class, and its name when it has one (Shape "bg").
    std::string describe() const;

    // The width and height of getBounds(parent) (of the own space when there is no parent).
    virtual double width() const;
    virtual double height() const;
    // Sets the horizontal (vertical) scale so that width() (height()) becomes `v`, keeping the
    // scale's sign. Does nothing for NaN, a negative value, empty content, or a rotation at which
    // that scale no longer changes the width (height).
    virtual void setWidth(double v);
    virtual void setHeight(double v);

    const ColorTransform& colorTransform() const { return _colorTransform; }
    void setColorTransform(const ColorTransform& ct);
    // Applied in order. The list is shared with the caller: after changing a filter in place, set
    // the list again so the change is drawn.
    const FilterList& filters() const { return _filters; }
    void setFilters(FilterList filters);

    // The own pointer setting: whether this node can be the target of pointer input. It matters
    // for containers and interactive boxes (text fields); other content ignores it.
    bool mouseEnabled() const { return _mouseEnabled; }
    virtual void setMouseEnabled(bool v);

    // Asks the host for a hand cursor while the pointer is over this node or its descendants
    // (see Stage::showsHandCursor).
    bool handCursor() const { return _handCursor; }
    void setHandCursor(bool v) { _handCursor = v; }

    // The nine-slice grid in the node's own space: when the node is scaled, the content outside
    // the grid keeps its size. Nothing means plain scaling. A grid with a negative size is refused
    // (std::invalid_argument).
    const std::optional<Rect>& scale9Grid() const { return _scale9Grid; }
    void setScale9Grid(std::optional<Rect> grid);

    DisplayContainer* parent() const { return _parent; }
    // The stage this node is on, or null.
    Stage* stage() const { return _stage; }
    // The topmost ancestor (the stage for a node on the stage; this node when it has no parent).
    DisplayNode* root();
    const DisplayNode* root() const;
    // Takes the node out of its parent, if any.
    void removeFromParent();

    // The node's own space to its parent's: scale, then rotate, then translate.
    Matrix localMatrix() const;
    // The node's own space to the root's (the stage's for a node on the stage).
    Matrix concatenatedMatrix() const;

    // The box of the node's content and its visible descendants in `targetSpace`'s coordinates;
    // null means the node's own space. {} when nothing is drawn. Each level maps its children's
    // boxes into its own space, so width() is exactly what setWidth() aims at. The target need not
    // be an ancestor, but both must share a root for the result to mean anything.
    Rect getBounds(const DisplayNode* targetSpace) const;
    // Own space to root space and back. globalToLocal of a node with a zero scale gives NaN.
    Point localToGlobal(Point p) const;
    Point globalToLocal(Point p) const;
    // Whether the point (root space) lies on something this node or a visible descendant draws,
    // by the exact shapes. An invisible node hits nothing.
    bool hitTestPoint(double x, double y) const;

    // The node's own content (not its children) in its own space; {} for none.
    virtual Rect contentBounds() const { return {}; }
    // Whether the own content covers the point (own space).
    virtual bool hitTestContent(double localX, double localY) const;
    // True for nodes that take pointer hits inside their box themselves when their own pointer
    // setting is on (text fields).
    virtual bool isInteractiveBox() const { return false; }

    // Records that something visible changed, for the stage's next frame: the node is to be
    // repainted where it was drawn last and where it is drawn now.
    void markDirty();
    // Records that only `ownRect` (the node's own space) of its own content changed, while the
    // node stays where it is: only that part is repainted, unless the node is marked as a whole.
    void markDirty(const Rect& ownRect);

    // Damage bookkeeping, kept by the renderer that draws the stage: the stage pixels this node
    // and its subtree covered in the last frame drawn (empty when it was not drawn), and whether
    // it was marked dirty since.
    const Rect& paintedBounds() const { return _paintedBounds; }
    void setPaintedBounds(const Rect& r) { _paintedBounds = r; }
    bool repaintPending() const { return _repaintPending; }
    // The union of the parts marked since, in the own space.
    const Rect& dirtyPart() const { return _dirtyPart; }
    void clearRepaintPending() {
        _repaintPending = false;
        _dirtyPart = {};
    }

    // This node as a shared pointer (nodes are always made with std::make_shared).
    std::shared_ptr<DisplayNode> sharedNode();
    std::shared_ptr<const DisplayNode> sharedNode() const;

    EventDispatcher* eventParent() const override;

    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const ClassInfo& staticClassInfo();

protected:
    // The box of the own content and every visible descendant in the own space. Containers add
    // each visible child's box, mapped into this space by the child's local matrix.
    virtual Rect boundsInOwnSpace() const { return contentBounds(); }
    // Whether the own content or a visible descendant covers `p` (own space).
    virtual bool subtreeHit(Point p) const;

private:
    friend class DisplayContainer;
    friend class Stage;

    // Sets the scale on one axis so the bounds in the parent's space get `size` on that axis.
    void fitAxis(double size, bool horizontal);

    double _x = 0;
    double _y = 0;
    double _scaleX = 1;
    double _scaleY = 1;
    double _rotation = 0;
    double _alpha = 1;
    bool _visible = true;
    bool _mouseEnabled = true;
    bool _handCursor = false;
    std::string _name;
    ColorTransform _colorTransform;
    FilterList _filters;
    std::optional<Rect> _scale9Grid;
    DisplayContainer* _parent = nullptr;
    Stage* _stage = nullptr;
    bool _detaching = false;    // its removal notifications are running
    uint64_t _attachments = 0;  // how often it was added to a parent
    Rect _paintedBounds;
    Rect _dirtyPart;
    bool _repaintPending = false;
};

using DisplayNodePtr = std::shared_ptr<DisplayNode>;

}  // namespace platform
