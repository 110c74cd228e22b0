/*
 * Keeps the ordered child list of a display node and, in step with it, each child's parent and
 * stage pointers. Additions are checked first, then go through insert(), and removals go through
 * detach(). Both notify listeners that may themselves move nodes, so they recheck the tree after
 * dispatching. insert() links the child before it sends events, while detach() sends them first
 * and unlinks afterwards. Bounds and hit tests recurse through the visible children.
 */
#include "platform/display/DisplayContainer.h"

#include "platform/display/Stage.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace platform {

namespace {

// The node and its descendants, parents before children, as they are now: listeners that run
// while the list is being notified cannot change whom it names.
void collectSubtree(const DisplayNodePtr& node, std::vector<DisplayNodePtr>& out) {
    // The list owns its nodes, so they stay alive even if a listener drops them from the tree.
    out.push_back(node);
    if (auto* c = dynamic_cast<DisplayContainer*>(node.get())) {
        for (const auto& child : c->children()) collectSubtree(child, out);
    }
}

std::string nameOf(const DisplayNode* node) { return node ? node->describe() : "a null node"; }

std::string outOfRange(const char* operation, int index, int size, const DisplayNode* container) {
    return std::string(operation) + ": index " + std::to_string(index) + " is outside [0, " + std::to_string(size) +
           ") in " + nameOf(container);
}

}  // namespace

const ClassInfo& DisplayContainer::staticClassInfo() {
    static const ClassInfo& info = []() -> const ClassInfo& {
        static ClassInfo i("platform.display::DisplayContainer", &DisplayNode::staticClassInfo());
        i.property<DisplayContainer>(
            "mouseChildren", [](const DisplayContainer& c) { return Value(c.mouseChildren()); },
            [](DisplayContainer& c, const Value& v) { c.setMouseChildren(v.toBoolean()); });
        i.constructible<DisplayContainer>();
        // No setter is given, so the count is read-only as a property.
        i.property<DisplayContainer>("numChildren", [](const DisplayContainer& c) { return Value(c.numChildren()); });
        ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

// Only sets the pointers, throughout the subtree; sending the stage events is left to insert() and
// detach().
void DisplayContainer::assignStage(DisplayNode& node, Stage* stage) {
    node._stage = stage;
    if (auto* c = dynamic_cast<DisplayContainer*>(&node)) {
        for (const auto& child : c->_children) assignStage(*child, stage);
    }
}

DisplayContainer::~DisplayContainer() {
    // Children held elsewhere outlive this container; they must not point back at it.
    for (const auto& child : _children) {
        child->_parent = nullptr;
        assignStage(*child, nullptr);
    }
}

void DisplayContainer::checkInsertable(const DisplayNode* child, const char* operation) const {
    if (!child)
        throw std::invalid_argument(std::string(operation) + ": the child to add to " + nameOf(this) + " is null");
    if (dynamic_cast<const Stage*>(child)) {
        throw std::invalid_argument(std::string(operation) + ": a stage cannot be the child of another node (" +
                                    nameOf(child) + " added to " + nameOf(this) + ")");
    }
    // The walk starts at this container, so adding a node to itself is caught along with adding
    // one of its ancestors. The callers run this before any change, so a refusal leaves the tree
    // as it was.
    for (const DisplayNode* p = this; p; p = p->_parent) {
        if (p == child) {
            throw std::invalid_argument(std::string(operation) + ": adding " + nameOf(child) + " to " + nameOf(this) +
                                        ", the node itself or one of its descendants, would create a cycle");
        }
    }
}

DisplayNodePtr DisplayContainer::addChild(DisplayNodePtr child) {
    checkInsertable(child.get(), "addChild");
    return insert(std::move(child), numChildren());
}

DisplayNodePtr DisplayContainer::addChildAt(DisplayNodePtr child, int index) {
    checkInsertable(child.get(), "addChildAt");
    if (index < 0 || index > numChildren()) {
        // An index equal to the count appends, hence the upper bound one larger than for the other
        // index checks.
        throw std::out_of_range(outOfRange("addChildAt", index, numChildren() + 1, this));
    }
    return insert(std::move(child), index);
}

DisplayNodePtr DisplayContainer::insert(DisplayNodePtr child, int index) {
    // A child in the middle of its own removal is not treated as a move: it is taken out below and
    // attached afresh, so the pending removal can see that it was placed again.
    if (child->_parent == this && !child->_detaching) {
        // A move among this container's children: the node stays attached, so nothing is sent.
        auto it = std::find(_children.begin(), _children.end(), child);
        _children.erase(it);
        // The list is one shorter after the erase. With [A, B, C], addChild(A) arrives with index
        // 3, is cut to 2 and gives [B, C, A].
        index = std::min(index, numChildren());
        _children.insert(_children.begin() + index, child);
        child->markDirty();
        return child;
    }
    if (child->_parent) {
        // Sends the removal events and runs their listeners, so the child's parent must be
        // examined again afterwards.
        child->_parent->removeChild(child.get());
        if (child->_parent == this) return child;  // a removal listener already put it here
        if (child->_parent) {
            throw std::logic_error("addChild: a listener of the removal of " + nameOf(child.get()) +
                                   " from its old parent added it elsewhere");
        }
    }
    // Removal listeners may have changed this container's children meanwhile.
    index = std::min(index, numChildren());
    _children.insert(_children.begin() + index, child);
    child->_parent = this;
    // The parent alone cannot show that a listener removed the child and added it back here. The
    // counter can: if it was 4 for this attachment, it is 5 after such a round trip.
    const uint64_t attachment = ++child->_attachments;
    // Done before the events so that listeners already see the new parent and stage.
    assignStage(*child, _stage);
    // Only the new child's pixels change; the container's other content stays where it is.
    child->markDirty();

    // Whether a listener has moved the node away (its own notifications then tell the rest).
    auto movedOn = [&] { return child->_parent != this || child->_attachments != attachment; };
    child->dispatchEvent(std::make_shared<Event>(Event::ADDED, true));
    // Off the stage there is nothing more to announce; the stage events are sent when an ancestor
    // is put on the stage.
    if (movedOn() || !child->_stage) return child;
    std::vector<DisplayNodePtr> subtree;
    collectSubtree(child, subtree);
    for (const auto& node : subtree) {
        // Skips nodes that a listener took off the stage again.
        if (movedOn()) break;
        if (node->_stage) node->dispatchEvent(std::make_shared<Event>(Event::ADDED_TO_STAGE));
    }
    return child;
}

DisplayNodePtr DisplayContainer::removeChild(DisplayNode* child) {
    auto it =
        std::find_if(_children.begin(), _children.end(), [child](const DisplayNodePtr& c) { return c.get() == child; });
    if (!child || it == _children.end()) {
        throw std::invalid_argument("removeChild: " + nameOf(child) + " is not a child of " + nameOf(this));
    }
    // detach() takes its argument by reference, and a reference into _children would not survive
    // the erase.
    DisplayNodePtr keep = *it;
    return detach(keep);
}

DisplayNodePtr DisplayContainer::removeChildAt(int index) {
    if (index < 0 || index >= numChildren()) {
        throw std::out_of_range(outOfRange("removeChildAt", index, numChildren(), this));
    }
    DisplayNodePtr keep = _children[index];
    return detach(keep);
}

void DisplayContainer::removeChildren() {
    std::vector<DisplayNodePtr> snapshot = _children;
    for (const auto& child : snapshot) {
        // Listeners may have taken out other children of the snapshot, and those are passed over.
        // Children that listeners add meanwhile are not in the snapshot and stay.
        if (child->_parent == this) detach(child);
    }
}

DisplayNodePtr DisplayContainer::detach(const DisplayNodePtr& child) {
    // A listener of this very removal removes the node again (often to put it elsewhere): it is
    // taken out at once, without a second round of notifications.
    if (!child->_detaching) {
        child->_detaching = true;
        // Clears the flag on every way out of this block, an exception from a listener included;
        // otherwise later removals would send no events.
        struct Reset {
            DisplayNode& n;
            ~Reset() { n._detaching = false; }
        } reset{*child};
        const uint64_t attachment = child->_attachments;
        // Whether a listener has put the node elsewhere, or taken it out and back in again.
        auto movedOn = [&] { return child->_parent != this || child->_attachments != attachment; };
        // The stage is told while the subtree is still attached, and so are the listeners below,
        // which can still read the old parent and stage.
        if (Stage* stage = child->_stage) stage->subtreeLeaving(*child);
        child->dispatchEvent(std::make_shared<Event>(Event::REMOVED, true));
        if (!movedOn() && child->_stage) {
            std::vector<DisplayNodePtr> subtree;
            collectSubtree(child, subtree);
            for (const auto& node : subtree) {
                if (movedOn()) break;
                if (node->_stage) node->dispatchEvent(std::make_shared<Event>(Event::REMOVED_FROM_STAGE));
            }
        }
        // The listener's own call has already updated the lists and pointers, so going on would
        // undo a new placement.
        if (movedOn()) return child;
    }
    // Searched for only now, because listeners may have reordered the list.
    auto it = std::find(_children.begin(), _children.end(), child);
    // The painted area must be read before the parent and stage pointers are cleared, so that the
    // place the child leaves is redrawn.
    if (_stage) _stage->addDamage(child->paintedBounds());
    _children.erase(it);
    child->_parent = nullptr;
    assignStage(*child, nullptr);
    return child;
}

DisplayNodePtr DisplayContainer::getChildAt(int index) const {
    if (index < 0 || index >= numChildren()) {
        throw std::out_of_range(outOfRange("getChildAt", index, numChildren(), this));
    }
    return _children[index];
}

int DisplayContainer::getChildIndex(const DisplayNode* child) const {
    for (int i = 0; i < numChildren(); ++i) {
        if (_children[i].get() == child) return i;
    }
    throw std::invalid_argument("getChildIndex: " + nameOf(child) + " is not a child of " + nameOf(this));
}

void DisplayContainer::setChildIndex(const DisplayNode* child, int index) {
    // Throws if the node is not a child here, so that error comes ahead of a bad index.
    int from = getChildIndex(child);
    if (index < 0 || index >= numChildren()) {
        throw std::out_of_range(outOfRange("setChildIndex", index, numChildren(), this));
    }
    if (from == index) return;
    DisplayNodePtr keep = _children[from];
    _children.erase(_children.begin() + from);
    keep->markDirty();
    // The index is the final position: moving A to 2 in [A, B, C] first leaves [B, C] and then
    // gives [B, C, A]. The child stays attached, so no events are sent.
    _children.insert(_children.begin() + index, std::move(keep));
}

// Looks at direct children only and returns the first match in list order, or null.
DisplayNodePtr DisplayContainer::getChildByName(const std::string& name) const {
    for (const auto& c : _children) {
        if (c->name() == name) return c;
    }
    return nullptr;
}

bool DisplayContainer::contains(const DisplayNode* node) const {
    // A node counts as containing itself, and null gives false.
    for (const DisplayNode* p = node; p; p = p->_parent) {
        if (p == this) return true;
    }
    return false;
}

void DisplayContainer::setMouseChildren(bool v) { _mouseChildren = v; }

Rect DisplayContainer::boundsInOwnSpace() const {
    Rect r = contentBounds();
    for (const auto& c : _children) {
        // Each child reports bounds in its own space, so its matrix brings them into this one
        // before they are joined. Invisible children add nothing.
        if (c->visible()) r = r.unionWith(c->localMatrix().transformRect(c->boundsInOwnSpace()));
    }
    return r;
}

bool DisplayContainer::subtreeHit(Point p) const {
    for (const auto& c : _children) {
        if (!c->visible()) continue;
        auto inverse = c->localMatrix().invert();
        // The point is taken into the child's space by the inverse matrix. A child whose matrix
        // has none, such as one scaled to zero width, cannot be hit.
        if (inverse && c->subtreeHit(inverse->transformPoint(p))) return true;
    }
    return hitTestContent(p.x, p.y);
}

}  // namespace platform
