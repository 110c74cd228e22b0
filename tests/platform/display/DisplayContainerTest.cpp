/*
 * Exercises the tree operations of display containers: child order, moves between parents, refused
 * input, and the events sent while nodes come and go. Small trees are built by hand, and listeners
 * write to a log so that both the events and their order can be compared exactly. Later tests
 * change the tree from inside those listeners, so the container has to cope with its child list
 * shifting halfway through an operation.
 */
#include "platform/display/Stage.h"

#include "TestNodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace platform;
using namespace displaytest;

namespace {

// Lists the names in index order, bottom child first, so one comparison checks both membership and
// order.
std::vector<std::string> childNames(const DisplayContainer& c) {
    std::vector<std::string> names;
    for (const auto& child : c.children()) names.push_back(child->name());
    return names;
}

TEST(DisplayContainer, OrdersMovesAndFindsChildren) {
    auto box = std::make_shared<DisplayContainer>();
    auto a = box->addChild(named(std::make_shared<Shape>(), "a"));
    auto b = box->addChild(named(std::make_shared<Shape>(), "b"));
    box->addChildAt(named(std::make_shared<Shape>(), "c"), 0);
    EXPECT_EQ(childNames(*box), (std::vector<std::string>{"c", "a", "b"}));
    box->addChild(a);  // already a child: goes to the top
    EXPECT_EQ(childNames(*box), (std::vector<std::string>{"c", "b", "a"}));
    box->setChildIndex(a.get(), 0);
    EXPECT_EQ(childNames(*box), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(box->getChildIndex(b.get()), 2);
    EXPECT_EQ(box->getChildByName("c")->name(), "c");
    EXPECT_EQ(box->getChildByName("zz"), nullptr);

    auto other = std::make_shared<DisplayContainer>();
    other->addChild(b);  // moves it
    EXPECT_EQ(b->parent(), other.get());
    EXPECT_EQ(childNames(*box), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(other->contains(b.get()));
    EXPECT_TRUE(other->contains(other.get()));
    EXPECT_FALSE(box->contains(b.get()));

    box->removeChildren();
    EXPECT_EQ(box->numChildren(), 0);
    EXPECT_EQ(a->parent(), nullptr);
}

TEST(DisplayContainer, RefusesBadInput) {
    auto outer = std::make_shared<DisplayContainer>();
    auto inner = std::make_shared<DisplayContainer>();
    outer->setName("outer");
    inner->setName("inner");
    outer->addChild(inner);
    // This shape has no name, so messages about it show the class alone.
    auto leaf = inner->addChild(std::make_shared<Shape>());
    auto stranger = std::make_shared<Shape>();
    stranger->setName("stranger");
    auto stage = Stage::make(10, 10);

    // Each message names the nodes by class and, where they have one, by name.
    const struct {
        const char* name;
        // The calls are stored here and run later, in the loop, against the same small tree. Each
        // one must fail before it changes anything, or the child counts in later messages would be
        // off.
        std::function<void()> call;
        bool outOfRange;  // std::out_of_range, else std::invalid_argument
        // Insertion accepts one index more than the other calls: with one child, 0 and 1 are valid
        // for adding, hence [0, 2), while reading, removing and moving are held to [0, 1). Moving
        // a non-child is reported under getChildIndex, because that lookup makes the check.
        const char* message;
    } cases[] = {
        {"a node added to itself", [&] { outer->addChild(outer); }, false,
         "addChild: adding DisplayContainer \"outer\" to DisplayContainer \"outer\", the node itself or one of its "
         "descendants, would create a cycle"},
        {"a node added to its descendant", [&] { inner->addChild(outer); }, false,
         "addChild: adding DisplayContainer \"outer\" to DisplayContainer \"inner\", the node itself or one of its "
         "descendants, would create a cycle"},
        {"a node added below itself at an index", [&] { inner->addChildAt(outer, 0); }, false,
         "addChildAt: adding DisplayContainer \"outer\" to DisplayContainer \"inner\", the node itself or one of its "
         "descendants, would create a cycle"},
        {"a null child", [&] { outer->addChild(nullptr); }, false,
         "addChild: the child to add to DisplayContainer \"outer\" is null"},
        {"a stage as a child", [&] { outer->addChild(stage); }, false,
         "addChild: a stage cannot be the child of another node (Stage added to DisplayContainer \"outer\")"},
        {"removing a node that is not a child", [&] { outer->removeChild(stranger); }, false,
         "removeChild: Shape \"stranger\" is not a child of DisplayContainer \"outer\""},
        {"removing a grandchild", [&] { outer->removeChild(leaf); }, false,
         "removeChild: Shape is not a child of DisplayContainer \"outer\""},
        {"the index of a non-child", [&] { outer->getChildIndex(stranger.get()); }, false,
         "getChildIndex: Shape \"stranger\" is not a child of DisplayContainer \"outer\""},
        {"moving a non-child", [&] { outer->setChildIndex(stranger.get(), 0); }, false,
         "getChildIndex: Shape \"stranger\" is not a child of DisplayContainer \"outer\""},
        {"inserting past the top", [&] { outer->addChildAt(stranger, 2); }, true,
         "addChildAt: index 2 is outside [0, 2) in DisplayContainer \"outer\""},
        {"inserting below the bottom", [&] { outer->addChildAt(stranger, -1); }, true,
         "addChildAt: index -1 is outside [0, 2) in DisplayContainer \"outer\""},
        {"removing at a missing index", [&] { outer->removeChildAt(1); }, true,
         "removeChildAt: index 1 is outside [0, 1) in DisplayContainer \"outer\""},
        {"reading a missing index", [&] { outer->getChildAt(5); }, true,
         "getChildAt: index 5 is outside [0, 1) in DisplayContainer \"outer\""},
        {"moving to a missing index", [&] { outer->setChildIndex(inner.get(), 1); }, true,
         "setChildIndex: index 1 is outside [0, 1) in DisplayContainer \"outer\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The two exception types are siblings under std::logic_error, so neither handler can
        // catch the other's error, and the flag check tells whether the right kind was thrown.
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const std::out_of_range& e) {
            EXPECT_TRUE(c.outOfRange);
            EXPECT_EQ(std::string(e.what()), c.message);
        } catch (const std::invalid_argument& e) {
            EXPECT_FALSE(c.outOfRange);
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // Nothing changed.
    EXPECT_EQ(outer->numChildren(), 1);
    EXPECT_EQ(inner->parent(), outer.get());
    EXPECT_EQ(leaf->parent(), inner.get());
    EXPECT_EQ(stranger->parent(), nullptr);
}

// Records "<node>:<type>" for the four tree notifications on a node.
void watch(DisplayNode& node, std::vector<std::string>& log) {
    for (const char* type : {Event::ADDED, Event::REMOVED, Event::ADDED_TO_STAGE, Event::REMOVED_FROM_STAGE}) {
        node.addEventListener(type, [&log, &node](Event& e) {
            std::string entry = node.name() + ":" + e.type();
            // An event that bubbled up from a descendant has a different target from the node
            // listening. The suffix records it, so the arrival of branch is logged on the stage as
            // "stage:added<branch".
            if (e.target() != &node) entry += "<" + static_cast<DisplayNode*>(e.target())->name();
            log.push_back(entry);
        });
    }
}

TEST(DisplayContainer, SendsAddedAndStageNotifications) {
    auto stage = named(Stage::make(100, 100), "stage");
    auto branch = named(std::make_shared<DisplayContainer>(), "branch");
    auto leaf = named(std::make_shared<Shape>(), "leaf");
    branch->addChild(leaf);
    std::vector<std::string> log;
    for (DisplayNode* n : {static_cast<DisplayNode*>(stage.get()), static_cast<DisplayNode*>(branch.get()),
                           static_cast<DisplayNode*>(leaf.get())}) {
        watch(*n, log);
    }
    std::vector<Stage*> stageSeen;
    // Records what stage() returns inside the listener, to prove that the stage link is in place
    // before the event goes out.
    leaf->addEventListener(Event::ADDED_TO_STAGE, [&](Event&) { stageSeen.push_back(leaf->stage()); });

    // Of these events only added bubbles up to the stage; addedToStage goes to the nodes of the
    // branch themselves, parent before child.
    stage->addChild(branch);
    EXPECT_EQ(log, (std::vector<std::string>{"branch:added", "stage:added<branch", "branch:addedToStage",
                                             "leaf:addedToStage"}));
    EXPECT_EQ(stageSeen, (std::vector<Stage*>{stage.get()}));
    log.clear();

    stage->removeChild(branch);
    EXPECT_EQ(log, (std::vector<std::string>{"branch:removed", "stage:removed<branch", "branch:removedFromStage",
                                             "leaf:removedFromStage"}));
    EXPECT_EQ(leaf->stage(), nullptr);
    log.clear();

    // Off the stage only added/removed are sent.
    auto other = named(std::make_shared<DisplayContainer>(), "other");
    // The node leaves its old parent before joining the new one, and the old parent still hears
    // the removal. The new parent is not watched, so nothing it receives shows up in the log.
    other->addChild(leaf);  // moves from branch
    EXPECT_EQ(log, (std::vector<std::string>{"leaf:removed", "branch:removed<leaf", "leaf:added"}));
}

TEST(DisplayContainer, ListenersMayChangeTheTreeDuringNotifications) {
    auto stage = Stage::make(100, 100);
    auto box = std::make_shared<DisplayContainer>();
    auto first = named(std::make_shared<Shape>(), "first");
    auto second = named(std::make_shared<Shape>(), "second");
    box->addChild(first);
    box->addChild(second);
    int secondAdded = 0;
    second->addEventListener(Event::ADDED_TO_STAGE, [&](Event&) { ++secondAdded; });
    // The first child takes its sibling off the stage as soon as it arrives.
    first->addEventListener(Event::ADDED_TO_STAGE, [&](Event&) { box->removeChild(second); });
    stage->addChild(box);
    EXPECT_EQ(secondAdded, 0);
    EXPECT_EQ(second->parent(), nullptr);

    // Removing all children while a removal listener removes others, or re-adds one elsewhere.
    auto shelf = std::make_shared<DisplayContainer>();
    stage->addChild(shelf);
    box->addChild(second);
    auto third = box->addChild(named(std::make_shared<Shape>(), "third"));
    // removeChild throws for a node that is not a child, so this works only if first is taken out
    // while third is still in the box.
    first->addEventListener(Event::REMOVED, [&](Event&) { box->removeChild(third); });
    // The shelf is on the stage too, so second must end with shelf as its parent and a valid
    // stage; the rest of the removal must not overwrite either.
    second->addEventListener(Event::REMOVED_FROM_STAGE, [&](Event&) { shelf->addChild(second); });
    box->removeChildren();
    EXPECT_EQ(box->numChildren(), 0);
    EXPECT_EQ(third->parent(), nullptr);
    EXPECT_EQ(second->parent(), shelf.get());
    EXPECT_EQ(second->stage(), stage.get());
}

TEST(DisplayContainer, ARemovalListenerThatPutsTheNodeBackWins) {
    auto stage = Stage::make(100, 100);
    auto box = std::make_shared<DisplayContainer>();
    stage->addChild(box);
    auto item = named(std::make_shared<Shape>(), "item");
    box->addChild(item);
    box->addChild(named(std::make_shared<Shape>(), "other"));
    std::vector<std::string> log;
    // Watching starts before the listener below is added, so the removedFromStage entry is logged
    // ahead of the added entry that putting the node back causes.
    watch(*item, log);
    bool putBack = true;
    item->addEventListener(Event::REMOVED_FROM_STAGE, [&](Event&) {
        if (putBack) box->addChild(item);  // back on top, in the middle of its own removal
    });
    // The item starts at index 0 and is put back by addChild, which appends, so it ends above
    // other. Whatever removeChild does after the listener returns must leave the new parent and
    // stage links alone.
    box->removeChild(item);
    EXPECT_EQ(item->parent(), box.get());
    EXPECT_EQ(item->stage(), stage.get());
    EXPECT_EQ(childNames(*box), (std::vector<std::string>{"other", "item"}));
    EXPECT_EQ(log,
              (std::vector<std::string>{"item:removed", "item:removedFromStage", "item:added", "item:addedToStage"}));
}

TEST(DisplayContainer, ChildrenOutlivingTheirContainerForgetIt) {
    auto leaf = std::make_shared<Shape>();
    {
        // At the end of this block the last references to the stage and the box go away, while
        // leaf lives on through the outer pointer. Since parent() and stage() hand out plain
        // pointers, they must return null from then on or they would dangle.
        auto stage = Stage::make(10, 10);
        auto box = std::make_shared<DisplayContainer>();
        box->addChild(leaf);
        stage->addChild(box);
        EXPECT_EQ(leaf->stage(), stage.get());
    }
    EXPECT_EQ(leaf->parent(), nullptr);
    EXPECT_EQ(leaf->stage(), nullptr);
}

}  // namespace
