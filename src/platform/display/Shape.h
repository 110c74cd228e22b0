// A node that shows a Graphics drawing and has no children.
#pragma once

#include "platform/display/DisplayNode.h"
#include "platform/display/Graphics.h"

#include <memory>

namespace platform {

// Connects a drawing to the display tree: callers draw through graphics(), and the node answers
// bounds and hit queries from that same drawing, in local coordinates.
class Shape : public DisplayNode {
public:
    Shape() = default;

    Graphics& graphics() { return _graphics; }
    const Graphics& graphics() const { return _graphics; }

    Rect contentBounds() const override { return _graphics.bounds(); }
    bool hitTestContent(double localX, double localY) const override { return _graphics.hitTest(localX, localY); }

    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const ClassInfo& staticClassInfo();

private:
    // Holds a pointer back to this node, so both share one lifetime.
    Graphics _graphics{*this};
};

using ShapePtr = std::shared_ptr<Shape>;

}  // namespace platform
