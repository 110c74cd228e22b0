/*
 * Checks the queue of deferred operations that ui::ZuvelUI::render() returns: which requests run,
 * in what order and with which arguments. Recorders stand in for components, and their operations
 * append to a log in the fixture, so comparing that log checks order and arguments together. A
 * test requests work with callLater, causes a flush through stage.flush(), a dispatched stage
 * event or renderAll(), then reads the log. Hooks on the recorders request more work, or throw,
 * while a flush is still running.
 */
#include "platform/core/Object.h"
#include "platform/events/Event.h"
#include "ui/ZuvelUI.h"
#include "ui/managers/RenderManager.h"

#include <gtest/gtest.h>

#include "support/StageFixture.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using platform::Value;
using platform::ValueList;
using ui::RenderManager;

namespace {

// An object with two deferrable operations that write "name.operation(arg)" into a shared log and
// then run an optional hook (to request more work from inside a flush).
class Recorder : public platform::Object {
public:
    // Keeps a pointer to the log and not a copy, so the log must outlive any call to record().
    Recorder(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(&log) {}

    std::string name;
    std::vector<std::string>* log;
    std::function<void(Recorder&)> hook;

    void record(const std::string& operation, const ValueList& args) {
        // The comma goes before every argument but the first, so arguments 1 and 2 give
        // "a.draw(1,2)" and none give "a.draw()". The entry is pushed before the hook runs, which
        // means an operation whose hook throws still shows in the log.
        std::string entry = name + "." + operation + "(";
        for (size_t i = 0; i < args.size(); ++i) entry += (i ? "," : "") + args[i].toString();
        log->push_back(entry + ")");
        if (hook) hook(*this);
    }

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo() {
        // The lambda runs once, at the first call, so the two operations are registered a single
        // time. The returned reference stays valid because `i` is static as well.
        static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
            static platform::ClassInfo i("uitest::Recorder", &platform::Object::staticClassInfo());
            for (const char* op : {"draw", "layout"}) {
                // `op` is copied as a pointer to a string literal, so it is still valid when the
                // operation runs long after the loop.
                i.method<Recorder>(op, 0, -1, [op](Recorder& r, const ValueList& args) {
                    r.record(op, args);
                    return Value();
                });
            }
            return i;
        }();
        return info;
    }
};

class RenderManagerTest : public testing::Test {
protected:
    std::shared_ptr<Recorder> make(const std::string& name) { return std::make_shared<Recorder>(name, log); }
    RenderManager& queue() { return *ui::ZuvelUI::render(); }

    // Declared before the log, so it is built first and destroyed last.
    testsupport::StageFixture stage;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(RenderManagerTest, RepeatedRequestsRunOnceWithTheFirstArgumentsAtTheFirstPlace) {
    auto a = make("a");
    auto b = make("b");
    // Object and operation together identify a request. The later a.draw requests with 2 and 3 are
    // dropped while the first is pending, and a.layout counts separately, so five requests leave
    // three entries.
    queue().callLater(*a, "draw", {Value(1)});
    queue().callLater(*b, "draw");
    queue().callLater(*a, "draw", {Value(2)});
    queue().callLater(*a, "draw", {Value(3)});
    queue().callLater(*a, "layout");
    EXPECT_TRUE(log.empty()) << "nothing runs before the flush";
    EXPECT_EQ(queue().pendingCount(), 3u);

    stage.flush();
    EXPECT_EQ(log, (Log{"a.draw(1)", "b.draw()", "a.layout()"}));
    EXPECT_EQ(queue().pendingCount(), 0u);
}

TEST_F(RenderManagerTest, AClearedOperationRequestedAgainRunsAtItsFirstPlace) {
    auto a = make("a");
    auto b = make("b");
    queue().callLater(*a, "draw", {Value("first")});
    queue().callLater(*b, "draw");
    queue().clearCallLater(*a, "draw");
    EXPECT_FALSE(queue().isPending(*a, "draw"));
    // This request adds a second slot for a.draw behind b, but the operation runs at the slot left
    // from before the clear, with the new argument.
    queue().callLater(*a, "draw", {Value("again")});

    stage.flush();
    EXPECT_EQ(log, (Log{"a.draw(again)", "b.draw()"})) << "its second slot is skipped";
}

TEST_F(RenderManagerTest, AClearedOperationDoesNotRun) {
    auto a = make("a");
    queue().callLater(*a, "draw");
    queue().clearCallLater(*a, "draw");
    queue().clearCallLater(*a, "layout");  // not pending: nothing
    stage.flush();
    EXPECT_TRUE(log.empty());
}

TEST_F(RenderManagerTest, RequestsMadeDuringAFlushRunInTheSameFlushAfterEverythingQueued) {
    auto a = make("a");
    auto b = make("b");
    auto c = make("c");
    a->hook = [&](Recorder&) { queue().callLater(*c, "layout"); };
    int completedWhenCRan = -1;
    int completed = 0;
    stage.stage->addEventListener(RenderManager::RENDER_COMPLETED, [&](platform::Event&) { ++completed; });
    // Takes a snapshot of the counter at the moment c runs. The initial -1 would remain if c never
    // ran.
    c->hook = [&](Recorder&) { completedWhenCRan = completed; };
    queue().callLater(*a, "draw");
    queue().callLater(*b, "draw");

    stage.flush();
    EXPECT_EQ(log, (Log{"a.draw()", "b.draw()", "c.layout()"}));
    EXPECT_EQ(completedWhenCRan, 0) << "c ran within the flush, before its renderCompleted";
    // The request from inside the flush armed the queue again: the frame's render pass runs one
    // more, empty flush.
    EXPECT_EQ(completed, 2);
    EXPECT_FALSE(queue().armed());
}

TEST_F(RenderManagerTest, ExeCallLaterRunsAPendingOperationAtOnceAndTheFlushSkipsIt) {
    auto a = make("a");
    queue().callLater(*a, "draw", {Value("x")});
    // Takes no arguments of its own: the operation runs with the "x" stored by callLater.
    queue().exeCallLater(*a, "draw");
    EXPECT_EQ(log, (Log{"a.draw(x)"}));
    EXPECT_FALSE(queue().isPending(*a, "draw"));

    queue().exeCallLater(*a, "layout");  // not pending: nothing
    stage.flush();
    EXPECT_EQ(log, (Log{"a.draw(x)"}));
}

TEST_F(RenderManagerTest, FlushesOnTheFirstOfRenderPassAndTickThenSendsRenderCompleted) {
    int completed = 0;
    stage.stage->addEventListener(RenderManager::RENDER_COMPLETED, [&](platform::Event&) { ++completed; });
    auto a = make("a");

    stage.flush();
    EXPECT_EQ(completed, 0) << "an idle queue does not flush";

    queue().callLater(*a, "draw");
    EXPECT_TRUE(queue().armed());
    EXPECT_TRUE(stage.stage->renderRequested()) << "arming asks for a render pass";
    // Dispatching the event by hand tries one trigger alone, where stage.flush() would go through
    // a whole frame.
    stage.stage->dispatchEvent(std::make_shared<platform::Event>(platform::Event::RENDER));
    EXPECT_EQ(log, (Log{"a.draw()"}));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(queue().armed());

    queue().callLater(*a, "layout");
    stage.stage->dispatchEvent(std::make_shared<platform::Event>(platform::Event::ENTER_FRAME));
    EXPECT_EQ(log, (Log{"a.draw()", "a.layout()"}));
    EXPECT_EQ(completed, 2);
}

TEST_F(RenderManagerTest, OperationsOfObjectsThatDiedAreSkipped) {
    auto a = make("a");
    auto b = make("b");
    queue().callLater(*a, "draw");
    queue().callLater(*b, "draw");
    // The test holds the owning pointer, so this destroys the recorder while its request is
    // queued. It would fail if the queue kept its objects alive.
    a.reset();
    stage.flush();
    EXPECT_EQ(log, (Log{"b.draw()"}));
    EXPECT_EQ(queue().pendingCount(), 0u) << "the dead object's entry is gone too";
}

TEST_F(RenderManagerTest, AnOperationThatRequestsItselfForeverDoesNotHangTheFlush) {
    auto a = make("a");
    auto b = make("b");
    a->hook = [&](Recorder& self) { queue().callLater(self, "draw"); };
    queue().callLater(*a, "draw");
    queue().callLater(*b, "draw");

    queue().renderAll();
    // The first round runs a and b, and each later round runs only the request a has just made.
    // With a limit of 10, say, that is 10 entries for a and one for b.
    EXPECT_EQ(log.size(), size_t(RenderManager::MAX_ROUNDS_PER_FLUSH) + 1) << "b once, a once per round";
    EXPECT_EQ(log[1], "b.draw()");
    EXPECT_TRUE(queue().isPending(*a, "draw")) << "what is left waits for the next flush";

    // Without this the next flush would run a up to the limit again.
    a->hook = nullptr;
    log.clear();
    stage.flush();
    EXPECT_EQ(log, (Log{"a.draw()"}));
}

TEST_F(RenderManagerTest, WorkLeftByAFailingOperationRunsAtTheNextFlush) {
    std::vector<std::string> errors;
    // The exception does not leave stage.flush(): its message arrives here, so the test can carry
    // on and look at the queue.
    stage.loop->setErrorReporter([&](const std::string& m) { errors.push_back(m); });
    auto a = make("a");
    auto b = make("b");
    a->hook = [](Recorder&) { throw std::runtime_error("broken draw"); };
    queue().callLater(*a, "draw");
    queue().callLater(*b, "draw");

    stage.flush();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("broken draw"), std::string::npos);
    EXPECT_TRUE(queue().isPending(*b, "draw"));
    EXPECT_TRUE(queue().armed());

    // The failed a.draw is not retried, so the log gains only b's entry.
    stage.flush();
    EXPECT_EQ(log, (Log{"a.draw()", "b.draw()"}));
}

TEST_F(RenderManagerTest, MisuseIsRefusedWithAMessage) {
    auto a = make("a");
    EXPECT_THROW(queue().callLater(*a, "noSuchOperation"), std::invalid_argument);
    // Lives on the stack with no shared_ptr owning it, and the queue accepts only objects that
    // have such an owner.
    Recorder unowned("unowned", log);
    EXPECT_THROW(queue().callLater(unowned, "draw"), std::invalid_argument);
    EXPECT_EQ(queue().pendingCount(), 0u);
}

}  // namespace
