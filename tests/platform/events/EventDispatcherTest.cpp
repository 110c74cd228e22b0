/*
 * Tests event delivery on a plain tree of three dispatchers, without any display classes. A
 * dispatch walks from the root down to the target's parent for capture, runs the target's
 * listeners, then climbs back up if the event bubbles. Most tests register listeners that write to
 * a shared log, dispatch from the leaf and compare the log. The rest cover what may change during
 * a delivery: listeners added or removed, nodes destroyed, events forwarded, owners gone and
 * exceptions thrown.
 */
#include "platform/events/EventDispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// A dispatcher with a parent, so a dispatch has capture and bubble phases without a display tree.
class Node : public EventDispatcher {
public:
    explicit Node(std::string name) : name(std::move(name)) {}
    // The dispatcher finds the ancestors through this hook; returning null, as the root does, ends
    // the path.
    EventDispatcher* eventParent() const override { return parent; }

    // Takes shared ownership of the child and returns it, so a tree can be built in nested steps
    // while the caller keeps a handle.
    std::shared_ptr<Node> adopt(std::shared_ptr<Node> child) {
        child->parent = this;
        children.push_back(child);
        return child;
    }

    std::string name;
    // A raw back pointer: ownership runs downwards through children, so parent and child do not
    // keep each other alive.
    Node* parent = nullptr;
    std::vector<std::shared_ptr<Node>> children;
};

// root > mid > leaf, with a log that listeners write into.
struct TreeScene {
    // These initialisers depend on the declaration order, since each node is adopted by the one
    // declared before it.
    std::shared_ptr<Node> root = std::make_shared<Node>("root");
    std::shared_ptr<Node> mid = root->adopt(std::make_shared<Node>("mid"));
    std::shared_ptr<Node> leaf = mid->adopt(std::make_shared<Node>("leaf"));
    std::vector<std::string> log;

    // Entries read "<node>:<label>:<phase>", where the phase is 1 for capture, 2 at the target and
    // 3 for bubbling. The node is captured by reference and must still exist when the listener
    // runs.
    ListenerId record(Node& n, const std::string& label, bool capture = false, int priority = 0) {
        return n.addEventListener(
            "ping",
            [this, &n, label](Event& e) { log.push_back(n.name + ":" + label + ":" + std::to_string(e.eventPhase())); },
            capture, priority);
    }
};

// The scene is a separate struct so that a test can also create further trees of its own, one per
// table row.
struct Tree : ::testing::Test, TreeScene {};

TEST_F(Tree, VisitsCaptureTargetAndBubbleInOrderByPriority) {
    // Registered first but run last: higher priorities go first, and equal ones keep the order
    // they were added in. That gives high (5), first and second (0), then low (-1).
    record(*leaf, "low", false, -1);
    record(*leaf, "first");
    record(*leaf, "high", false, 5);
    record(*leaf, "second");
    record(*leaf, "leafCapture", true);  // capture listeners do not run at the target
    record(*mid, "capture", true);
    record(*mid, "bubble");
    record(*root, "capture", true);
    record(*root, "bubble");

    EXPECT_TRUE(leaf->dispatchEvent(std::make_shared<Event>("ping", true)));
    const std::vector<std::string> expected = {
        "root:capture:1", "mid:capture:1", "leaf:high:2",  "leaf:first:2",
        "leaf:second:2",  "leaf:low:2",    "mid:bubble:3", "root:bubble:3",
    };
    EXPECT_EQ(log, expected);

    log.clear();
    // Turning bubbling off drops just the climb back up; the ancestors' capture listeners still
    // run.
    leaf->dispatchEvent(std::make_shared<Event>("ping", false));  // no bubbling phase
    const std::vector<std::string> noBubble = {"root:capture:1", "mid:capture:1", "leaf:high:2",
                                               "leaf:first:2",   "leaf:second:2", "leaf:low:2"};
    EXPECT_EQ(log, noBubble);
}

TEST_F(Tree, TargetAndCurrentTargetDuringDelivery) {
    std::vector<std::pair<EventDispatcher*, EventDispatcher*>> seen;
    // The target stays the leaf throughout, while the current target follows the node whose
    // listeners are running.
    auto spy = [&](Event& e) { seen.emplace_back(e.target(), e.currentTarget()); };
    root->addEventListener("ping", spy, true);
    leaf->addEventListener("ping", spy);
    mid->addEventListener("ping", spy);
    auto event = std::make_shared<Event>("ping", true);
    leaf->dispatchEvent(event);
    const std::vector<std::pair<EventDispatcher*, EventDispatcher*>> expected = {
        {leaf.get(), root.get()}, {leaf.get(), leaf.get()}, {leaf.get(), mid.get()}};
    EXPECT_EQ(seen, expected);
    // After delivery the phase and current target are reset, so a kept event does not look as if
    // it were still under way.
    EXPECT_EQ(event->eventPhase(), Event::NONE);
    EXPECT_EQ(event->currentTarget(), nullptr);
}

TEST_F(Tree, StoppingPropagation) {
    const struct {
        const char* name;
        bool immediate;
        std::vector<std::string> expected;
    } cases[] = {
        // The stopping node's other listeners still run, nothing beyond it does.
        {"stopPropagation", false, {"root:capture:1", "mid:stopper:1", "mid:after:1"}},
        {"stopImmediatePropagation", true, {"root:capture:1", "mid:stopper:1"}},
    };
    for (const auto& c : cases) {
        // A new tree for each row keeps the listeners and log of one case out of the next.
        TreeScene t;
        t.record(*t.root, "capture", true);
        t.mid->addEventListener(
            "ping",
            [&t, immediate = c.immediate](Event& e) {
                t.log.push_back("mid:stopper:" + std::to_string(e.eventPhase()));
                immediate ? e.stopImmediatePropagation() : e.stopPropagation();
            },
            true);
        // Same node, phase and priority as the stopper but added later, so whether it runs is what
        // tells the two kinds of stop apart.
        t.record(*t.mid, "after", true);
        t.record(*t.leaf, "target");
        t.record(*t.root, "bubble");
        t.leaf->dispatchEvent(std::make_shared<Event>("ping", true));
        EXPECT_EQ(t.log, c.expected) << c.name;
    }
}

TEST_F(Tree, ListenersRemovedOrAddedDuringDelivery) {
    // Captured by reference because the id is known only after the listener that uses it has been
    // registered.
    ListenerId second = 0;
    leaf->addEventListener("ping", [&](Event&) {
        log.push_back("first");
        // The removal takes effect within the current delivery, so "second" never gets to run.
        leaf->removeEventListener("ping", second);
        record(*leaf, "added");  // waits for the next event
    });
    second = record(*leaf, "second");
    leaf->addEventListener("ping", [&](Event&) { log.push_back("third"); });
    ListenerId once = 0;
    once = leaf->addEventListener("ping", [&](Event&) {
        log.push_back("once");
        leaf->removeEventListener(once);  // removes itself while it runs
    });

    leaf->dispatchEvent(std::make_shared<Event>("ping"));
    // "third" follows directly on "first": a listener dropping out must not make the walk skip or
    // repeat its neighbours.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third", "once"}));
    log.clear();
    // The listener added by the first event runs now; the one added by this event does not yet.
    leaf->dispatchEvent(std::make_shared<Event>("ping"));
    // The new listener comes after "third" because it was added later at equal priority. "once" is
    // gone since it removed itself.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third", "leaf:added:2"}));
}

TEST_F(Tree, ANodeDestroyedDuringDeliveryIsSkipped) {
    std::weak_ptr<Node> weakMid = mid;
    std::weak_ptr<Node> weakLeaf = leaf;
    Node* midRaw = mid.get();
    // Without this the fixture would still own mid, and clearing the root's children would not
    // destroy it.
    mid.reset();
    // The target keeps itself alive while its listeners run; the ancestor it drops is not visited.
    leaf->addEventListener("ping", [&](Event&) {
        log.push_back("leaf");
        root->children.clear();  // destroys mid, the only owner of the leaf but for `leaf`
    });
    // Must not run: by the time bubbling would get here, the node has been destroyed.
    midRaw->addEventListener("ping", [&](Event&) { log.push_back("mid"); });
    record(*root, "bubble");
    leaf->dispatchEvent(std::make_shared<Event>("ping", true));
    EXPECT_TRUE(weakMid.expired());
    // The root is still reached although the node linking it to the leaf is gone, so the path
    // cannot be looked up step by step during delivery.
    EXPECT_EQ(log, (std::vector<std::string>{"leaf", "root:bubble:3"}));
}

class NumberEvent : public Event {
public:
    NumberEvent(std::string type, int n) : Event(std::move(type), true, true), number(n) {}
    // Overridden so that the extra field survives a redispatch; the base event knows nothing of
    // the number.
    std::shared_ptr<Event> clone() const override { return std::make_shared<NumberEvent>(type(), number); }
    int number;
};

TEST_F(Tree, RedispatchingADeliveredEventSendsAClone) {
    auto other = std::make_shared<Node>("other");
    const Event* original = nullptr;
    std::shared_ptr<Event> received;
    other->addEventListener("ping", [&](Event& e) {
        // Keeps the delivered object beyond the dispatch for the checks below. It works because
        // dispatched events are held by a shared_ptr.
        received = e.shared_from_this();
        EXPECT_EQ(e.target(), other.get());
        // The original was already prevented when it was forwarded, so the clone has to start
        // without that mark.
        EXPECT_FALSE(e.isDefaultPrevented());
    });
    mid->addEventListener("ping", [&](Event& e) {
        original = &e;
        // Called before forwarding on purpose, so that the two dispatches give different results:
        // true for the clone, false for the original.
        e.preventDefault();
        // Forwarding the event it is handling.
        EXPECT_TRUE(other->dispatchEvent(e.shared_from_this()));
        EXPECT_EQ(e.currentTarget(), mid.get());  // the original's delivery state is untouched
    });
    auto event = std::make_shared<NumberEvent>("ping", 42);
    EXPECT_FALSE(leaf->dispatchEvent(event));  // prevented on the way
    ASSERT_NE(received, nullptr);
    // The original is still held by the test, so its address cannot have been reused and different
    // pointers mean different objects.
    EXPECT_NE(received.get(), original);
    auto* copy = dynamic_cast<NumberEvent*>(received.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->number, 42);
    EXPECT_TRUE(copy->bubbles());

    // Dispatching the same object again later is a clone too; the kept object stays as it was.
    received.reset();
    // This event has already been delivered, so the leaf sends a clone. That clone bubbles to mid,
    // whose listener forwards yet another clone to the other node.
    leaf->dispatchEvent(event);
    EXPECT_NE(received.get(), event.get());
    EXPECT_EQ(event->target(), leaf.get());
}

TEST_F(Tree, PreventDefaultOnlyForCancelableEvents) {
    leaf->addEventListener("ping", [](Event& e) { e.preventDefault(); });
    // dispatchEvent returns false only if the default was prevented, and preventDefault has no
    // effect while the third argument, cancelable, is false.
    EXPECT_TRUE(leaf->dispatchEvent(std::make_shared<Event>("ping", false, false)));
    EXPECT_FALSE(leaf->dispatchEvent(std::make_shared<Event>("ping", false, true)));
}

TEST_F(Tree, ListenersTiedToAnOwnerStopWithIt) {
    auto owner = std::make_shared<int>(0);
    int calls = 0;
    // The weak pointer ties the listener to the owner's lifetime without extending it.
    leaf->addEventListener(
        "ping", [&calls](Event&) { ++calls; }, std::weak_ptr<void>(owner));
    EXPECT_TRUE(leaf->hasEventListener("ping"));
    // willTrigger looks at the node and its ancestors, not downwards, so the leaf's listener does
    // not count for the root.
    EXPECT_FALSE(root->willTrigger("ping"));
    EXPECT_TRUE(leaf->willTrigger("ping"));
    leaf->dispatchEvent(std::make_shared<Event>("ping"));
    owner.reset();
    // The expired owner alone is enough; nobody has removed the listener by its id.
    EXPECT_FALSE(leaf->hasEventListener("ping"));
    leaf->dispatchEvent(std::make_shared<Event>("ping"));
    EXPECT_EQ(calls, 1);
}

TEST_F(Tree, WillTriggerLooksAtAncestors) {
    record(*root, "capture", true);
    // An ancestor's capture listener counts, as an event sent from the leaf would pass through it.
    EXPECT_TRUE(leaf->willTrigger("ping"));
    EXPECT_FALSE(leaf->hasEventListener("ping"));
    EXPECT_FALSE(leaf->willTrigger("pong"));
}

TEST_F(Tree, BadCallsAndListenerErrors) {
    EXPECT_THROW(leaf->dispatchEvent(nullptr), std::invalid_argument);
    EXPECT_THROW(leaf->addEventListener("ping", EventDispatcher::Listener{}), std::invalid_argument);
    leaf->removeEventListener("ping", 12345);  // unknown ids are ignored
    leaf->removeEventListener(12345);

    // A throwing listener ends the delivery; the event is left in a clean state.
    leaf->addEventListener("ping", [](Event&) { throw std::runtime_error("boom"); });
    // Would write to the log if delivery went on after the exception, so the empty log proves that
    // it stopped.
    record(*mid, "bubble");
    auto event = std::make_shared<Event>("ping", true);
    EXPECT_THROW(leaf->dispatchEvent(event), std::runtime_error);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(event->eventPhase(), Event::NONE);
}

TEST(EventText, DescribesItsFields) {
    Event e("change", true, false);
    // An event that has not been dispatched reports phase 0; the same text taken inside a listener
    // at the target reports 2.
    EXPECT_EQ(e.toString(), "[Event type=\"change\" bubbles=true cancelable=false eventPhase=0]");
    std::string seen;
    auto n = std::make_shared<Node>("n");
    n->addEventListener("x", [&](Event& ev) { seen = ev.toString(); });
    n->dispatchEvent(std::make_shared<Event>("x"));
    EXPECT_EQ(seen, "[Event type=\"x\" bubbles=false cancelable=false eventPhase=2]");
}

}  // namespace
