/*
 * Drives KeyboardManager through key and focus events sent to real stages and checks which
 * shortcuts run and which keys count as held. Shortcuts add to a counter, often by different
 * amounts, so the total tells which of them ran. Listening must start before a shortcut can be
 * registered; stopping forgets the stage and the held keys but keeps the shortcuts. Because the
 * registry is class-wide, the fixture clears it around each test.
 */
#include "app/manager/KeyboardManager.h"

#include "platform/display/DisplayContainer.h"
#include "platform/display/Stage.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

using app::KeyboardManager;
using platform::DisplayContainer;
using platform::Stage;

namespace {

// Compared as a whole text, so a changed wording in the manager fails the tests.
const std::string DUPLICATE_32 =
    "重复对32进行按键注册方法可能造成管理混乱，请将同一按键执行的动作放置于一个统一的方法中";

// The message of the std::logic_error that `action` throws, or "" when it throws none.
template <class F>
std::string logicErrorOf(F action) {
    // Only std::logic_error and types derived from it are caught; another exception leaves the
    // helper and fails the test.
    try {
        action();
    } catch (const std::logic_error& e) {
        return e.what();
    }
    return "";
}

// A stage with one child that can take the keyboard focus. The registry is class-wide, so each
// test starts and ends with it empty and not listening.
class KeyboardManagerTest : public testing::Test {
protected:
    void SetUp() override {
        KeyboardManager::stopListen();
        KeyboardManager::unregAllFunction();
        stage->addChild(child);
    }
    void TearDown() override {
        // Shortcuts capture the fixture by reference, so they must be gone before its counter is
        // destroyed.
        KeyboardManager::stopListen();
        KeyboardManager::unregAllFunction();
    }

    std::shared_ptr<Stage> stage = Stage::make(800, 600);
    std::shared_ptr<DisplayContainer> child = std::make_shared<DisplayContainer>();
    int calls = 0;
};

TEST_F(KeyboardManagerTest, MisuseIsRefusedWithItsMessage) {
    auto offStage = std::make_shared<DisplayContainer>();
    EXPECT_EQ(logicErrorOf([&] { KeyboardManager::startListen(*offStage); }),
              "[object DisplayContainer] stage not found!");
    // A refused start must leave the manager not listening, which the next expectation relies on.
    EXPECT_FALSE(KeyboardManager::isListening());

    EXPECT_EQ(logicErrorOf([&] { KeyboardManager::regFunction([&] { ++calls; }, 32); }), "start listen first!");

    KeyboardManager::startListen(*child);
    KeyboardManager::regFunction([&] { ++calls; }, 32);
    // The duplicate would add 100, so the count of 1 below proves that the first shortcut is the
    // one still registered.
    EXPECT_EQ(logicErrorOf([&] { KeyboardManager::regFunction([&] { calls += 100; }, 32); }), DUPLICATE_32);

    // The first registration stays, and the duplicate check comes before the listening check.
    stage->keyDown(32);
    EXPECT_EQ(calls, 1);
    KeyboardManager::stopListen();
    // Key 32 is still registered but nothing listens, so both refusals apply; the message shows
    // which is checked first.
    EXPECT_EQ(logicErrorOf([&] { KeyboardManager::regFunction([] {}, 32); }), DUPLICATE_32);
}

TEST_F(KeyboardManagerTest, EveryKeyDownRunsTheShortcutRepeatsIncluded) {
    KeyboardManager::startListen(*stage);
    KeyboardManager::regFunction([&] { ++calls; }, 32);

    stage->keyDown(32);
    // The second argument marks a repeat of a held key. One press and two repeats make three runs.
    stage->keyDown(32, true);
    stage->keyDown(32, true);
    EXPECT_EQ(calls, 3);

    // Other keys run nothing; a key pressed while a child has the focus bubbles to the stage.
    stage->keyDown(65);
    EXPECT_EQ(calls, 3);
    stage->setFocus(child.get());
    stage->keyDown(32);
    EXPECT_EQ(calls, 4);
}

TEST_F(KeyboardManagerTest, ListeningTwiceOnOneStageAttachesOnce) {
    // Starting from the child listens on the stage it belongs to, so the next line names the same
    // stage again. A second attachment would count the press twice.
    KeyboardManager::startListen(*child);
    KeyboardManager::startListen(*stage);
    KeyboardManager::regFunction([&] { ++calls; }, 13);
    stage->keyDown(13);
    EXPECT_EQ(calls, 1);
}

TEST_F(KeyboardManagerTest, HeldKeysFollowKeyUpFocusAndHandCalls) {
    KeyboardManager::startListen(*stage);
    EXPECT_FALSE(KeyboardManager::keyIsDown(65));

    stage->keyDown(65);
    stage->keyDown(66);
    EXPECT_TRUE(KeyboardManager::keyIsDown(65));
    stage->keyUp(65);
    EXPECT_FALSE(KeyboardManager::keyIsDown(65));
    EXPECT_TRUE(KeyboardManager::keyIsDown(66));

    // Focus leaving an object releases every key until its next key-down, though it is held.
    stage->keyDown(65);
    stage->setFocus(child.get());
    stage->setFocus(nullptr);
    EXPECT_FALSE(KeyboardManager::keyIsDown(65));
    EXPECT_FALSE(KeyboardManager::keyIsDown(66));
    // A repeat is enough to mark the key as held again.
    stage->keyDown(65, true);
    EXPECT_TRUE(KeyboardManager::keyIsDown(65));

    // Releasing by hand needs no event from the stage.
    KeyboardManager::keyUp(65);
    EXPECT_FALSE(KeyboardManager::keyIsDown(65));
    stage->keyDown(65);
    stage->keyDown(66);
    KeyboardManager::allKeyUp();
    EXPECT_FALSE(KeyboardManager::keyIsDown(65));
    EXPECT_FALSE(KeyboardManager::keyIsDown(66));
}

TEST_F(KeyboardManagerTest, StopListenForgetsStageAndKeysButKeepsShortcuts) {
    KeyboardManager::startListen(*stage);
    KeyboardManager::regFunction([&] { ++calls; }, 32);
    stage->keyDown(65);

    KeyboardManager::stopListen();
    // Stopping twice must be harmless, as SetUp and TearDown also stop without asking whether
    // anything listens.
    KeyboardManager::stopListen();
    EXPECT_FALSE(KeyboardManager::isListening());
    EXPECT_FALSE(KeyboardManager::keyIsDown(65));
    stage->keyDown(32);
    stage->keyDown(66);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(KeyboardManager::keyIsDown(66));

    // The shortcut for 32 is not registered again, so the count of 1 shows that it survived the
    // stop.
    KeyboardManager::startListen(*stage);
    stage->keyDown(32);
    EXPECT_EQ(calls, 1);
}

TEST_F(KeyboardManagerTest, UnregisteredKeysCanBeRegisteredAgain) {
    KeyboardManager::startListen(*stage);
    KeyboardManager::regFunction([&] { calls += 1; }, 32);
    KeyboardManager::regFunction([&] { calls += 10; }, 33);

    KeyboardManager::unregFunction(32);
    // No shortcut exists for 99; removing it must neither throw nor disturb the one for 33.
    KeyboardManager::unregFunction(99);
    stage->keyDown(32);
    EXPECT_EQ(calls, 0);
    KeyboardManager::regFunction([&] { calls += 100; }, 32);
    stage->keyDown(32);
    // Had the old shortcut survived, its 1 would show in the total.
    EXPECT_EQ(calls, 100);

    KeyboardManager::unregAllFunction();
    stage->keyDown(32);
    stage->keyDown(33);
    EXPECT_EQ(calls, 100);
    // There is no expectation here: the test passes if registering 33 again does not throw.
    KeyboardManager::regFunction([] {}, 33);
}

TEST_F(KeyboardManagerTest, AShortcutMayUnregisterItselfWhileItRuns) {
    KeyboardManager::startListen(*stage);
    KeyboardManager::regFunction(
        [&, probe = std::make_shared<int>(7)] {
            KeyboardManager::unregAllFunction();
            calls += *probe;  // the running shortcut's captures are still alive
        },
        32);
    stage->keyDown(32);
    stage->keyDown(32);
    // The second press finds no shortcut, so 7 is added once and the total is not 14.
    EXPECT_EQ(calls, 7);
}

TEST_F(KeyboardManagerTest, ADestroyedStageEndsTheListening) {
    auto shortLived = Stage::make(100, 100);
    KeyboardManager::startListen(*shortLived);
    shortLived->keyDown(65);
    // This drops the test's reference, and the manager must not keep the stage alive with one of
    // its own.
    shortLived.reset();

    EXPECT_FALSE(KeyboardManager::isListening());
    EXPECT_FALSE(KeyboardManager::keyIsDown(65));
    // The registry is empty, so the refusal can only come from the listening check.
    EXPECT_EQ(logicErrorOf([&] { KeyboardManager::regFunction([] {}, 32); }), "start listen first!");

    KeyboardManager::startListen(*stage);
    KeyboardManager::regFunction([&] { ++calls; }, 32);
    stage->keyDown(32);
    EXPECT_EQ(calls, 1);
}

TEST_F(KeyboardManagerTest, ListeningOnAnotherStageMovesTheListeners) {
    auto other = Stage::make(100, 100);
    KeyboardManager::startListen(*stage);
    KeyboardManager::regFunction([&] { ++calls; }, 32);
    stage->keyDown(65);

    KeyboardManager::startListen(*other);
    // Key 65 was held on the first stage, and moving to another stage forgets it.
    EXPECT_FALSE(KeyboardManager::keyIsDown(65));
    // The old stage no longer triggers the shortcut, while the shortcut itself carries over to the
    // new one.
    stage->keyDown(32);
    EXPECT_EQ(calls, 0);
    other->keyDown(32);
    EXPECT_EQ(calls, 1);
}

}  // namespace
