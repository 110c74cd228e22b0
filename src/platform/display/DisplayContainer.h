// A node with ordered children (index 0 at the bottom) and a Graphics canvas drawn beneath them.
//
// Adding a node that has a parent moves it. Each change of the child list sends, in order:
// "added" (bubbling, on the child) and, when this container is on the stage, "addedToStage" to the
// child and every descendant; on removal "removed" (bubbling) and "removedFromStage" while the
// child is still attached, then the child is detached. Listeners may change the tree; the
// container re-checks its children after each notification, so nothing is visited twice or lost,
// and a removal listener that adds the node again (here or elsewhere) has the last word.
#pragma once

#include "platform/display/DisplayNode.h"
#include "platform/display/Graphics.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class DisplayContainer : public DisplayNode {
public:
    DisplayContainer() = default;
    ~DisplayContainer() override;

    // Appends `child` on top (moving it when it already has a parent; a child of this container
    // goes to the top). Throws std::invalid_argument for null, for the container itself or one of
    // its ancestors ("... would create a cycle"), and for a stage. Returns the child.
    DisplayNodePtr addChild(DisplayNodePtr child);
    // Inserts at `index` (0 = bottom, numChildren() = top); std::out_of_range outside that.
    DisplayNodePtr addChildAt(DisplayNodePtr child, int index);
    // Throws std::invalid_argument when `child` is not a child of this container.
    DisplayNodePtr removeChild(DisplayNode* child);
    template <class T>
    DisplayNodePtr removeChild(const std::shared_ptr<T>& child) {
        return removeChild(static_cast<DisplayNode*>(child.get()));
    }
    // std::out_of_range for an index outside [0, numChildren()).
    DisplayNodePtr removeChildAt(int index);
    // Removes every child, bottom first, each with its notifications.
    void removeChildren();

    int numChildren() const { return static_cast<int>(_children.size()); }
    // std::out_of_range for an index outside [0, numChildren()).
    DisplayNodePtr getChildAt(int index) const;
    // std::invalid_argument when `child` is not a child of this container.
    int getChildIndex(const DisplayNode* child) const;
    // Moves a child to `index` among the children; std::out_of_range outside [0, numChildren()),
    // std::invalid_argument when `child` is not a child.
    void setChildIndex(const DisplayNode* child, int index);
    // The first child of that name, or null.
    DisplayNodePtr getChildByName(const std::string& name) const;
    // Whether `node` is this container or one of its descendants.
    bool contains(const DisplayNode* node) const;
    const std::vector<DisplayNodePtr>& children() const { return _children; }

    // The children pointer setting: when off, this container takes every pointer hit in its
    // subtree itself (if its own setting is on) and no descendant is ever a target.
    bool mouseChildren() const { return _mouseChildren; }
    virtual void setMouseChildren(bool v);

    // Drawn beneath the children; it counts as the container's own content.
    Graphics& graphics() { return _graphics; }
    const Graphics& graphics() const { return _graphics; }

    Rect contentBounds() const override { return _graphics.bounds(); }
    bool hitTestContent(double localX, double localY) const override { return _graphics.hitTest(localX, localY); }

    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const ClassInfo& staticClassInfo();

protected:
    Rect boundsInOwnSpace() const override;
    bool subtreeHit(Point p) const override;

private:
    friend class Stage;

    // Records `stage` in the node and all its descendants.
    static void assignStage(DisplayNode& node, Stage* stage);
    void checkInsertable(const DisplayNode* child, const char* operation) const;
    // The shared body of addChild and addChildAt once the index is checked.
    DisplayNodePtr insert(DisplayNodePtr child, int index);
    // Sends the removal notifications, then detaches `child` if it is still here.
    DisplayNodePtr detach(const DisplayNodePtr& child);

    std::vector<DisplayNodePtr> _children;
    Graphics _graphics{*this};
    bool _mouseChildren = true;
};

using DisplayContainerPtr = std::shared_ptr<DisplayContainer>;

}  // namespace platform
