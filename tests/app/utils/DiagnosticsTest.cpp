// powerTrace, superTrace and notes: the caller's name as the call site gives it, the
// argument texts, and when a line is printed at all.
#include "app/utils/powerTrace.h"
#include "app/utils/superTrace.h"
#include "platform/core/Object.h"
#include "platform/core/Value.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/SystemInfo.h"
#include "platform/system/TraceFormat.h"
#include "support/DiagnosticCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace diagnostics_test {

using platform::Value;

// Every line the diagnostic output receives, and the debug flag as each test sets it.
class Diagnostics : public ::testing::Test {
protected:
    void SetUp() override { platform::SystemInfo::setDebugRuntime(true); }
    // Tests here switch the flag off, so it is put back on for those that follow.
    void TearDown() override { platform::SystemInfo::setDebugRuntime(true); }

    std::vector<std::string> lines;
    // Optional so that a test can detach the capture and attach it again. It refers to lines,
    // which is therefore declared first.
    std::optional<testsupport::DiagnosticCapture> capture{std::in_place, lines};
};

// Offers one call site for each kind of function: method, static method, constructor, lambda and
// template. The printed name comes from where the call stands, so moving a call changes the
// expected text.
class ScriptRunner {
public:
    void runScript(const Value& key) { app::powerTrace("no such key:", key); }
    static void traceProps() { app::powerTrace("x"); }
    ScriptRunner() = default;
    explicit ScriptRunner(int) { app::powerTrace("made"); }
    void fromLambda() {
        // The line has to name fromLambda(), the method around the lambda, and not the lambda
        // itself.
        auto report = [] { app::superTrace("inside"); };
        report();
    }
    template <class T>
    void generic(const T& value) {
        app::powerTrace(value);
    }
};

void freeFunction() { app::powerTrace(1); }

TEST_F(Diagnostics, PowerTracePrintsNullAsEmptyOnlyInADebugRuntime) {
    ScriptRunner runner;
    auto trace = [] { app::powerTrace("a", nullptr, "b"); };
    trace();
    platform::SystemInfo::setDebugRuntime(false);
    trace();
    runner.runScript("intro");
    // Only the first of three calls prints. The other two run with the debug flag off.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[Diagnostics_PowerTracePrintsNullAsEmptyOnlyInADebugRuntime_Test/TestBody()] a,,b");
}

TEST_F(Diagnostics, CallerNameFollowsTheKindOfFunction) {
    ScriptRunner runner;
    runner.runScript("intro");
    ScriptRunner::traceProps();
    freeFunction();
    ScriptRunner made(1);
    runner.fromLambda();
    runner.generic(std::vector<int>{1, 2});
    // A $ after the class marks a static method, a constructor shows the class name alone, and a
    // free function has no class part. The vector's elements are joined by commas.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[ScriptRunner/runScript()] no such key:,intro",
                         "[ScriptRunner$/traceProps()] x",
                         "[freeFunction()] 1",
                         "[ScriptRunner()] made",
                         "[ScriptRunner/fromLambda()] inside",
                         "[ScriptRunner/generic()] 1,2",
                     }));
}

TEST(TraceFormat, CallerNameFromSignatures) {
    struct Case {
        const char* signature;
        const char* expected;
    };
    // The namespace, return type and parameters are dropped, leaving at most one class name.
    // Commas and spaces inside template brackets must not split the name, as in Box<std::map<int,
    // int> >::items. The operator rows hold characters that otherwise delimit: < opens no template
    // list, and the first () of operator()() belongs to the name.
    const Case cases[] = {
        {"void engine::ScriptManager::runScript(platform::Value, platform::Value)", "[ScriptManager/runScript()]"},
        {"static void util::ObjectCore::traceProps(const platform::Value&)", "[ObjectCore$/traceProps()]"},
        {"int main()", "[main()]"},
        {"void platform::traceLine(std::string_view)", "[traceLine()]"},
        {"void {anonymous}::helper()", "[helper()]"},
        {"engine::ScriptManager::ScriptManager()", "[ScriptManager()]"},
        {"engine::PlayView::onNext(platform::Event&)::<lambda(int)>", "[PlayView/onNext()]"},
        {"main()::<lambda()>", "[main()]"},
        {"std::vector<T> ui::Box<std::map<int, int> >::items(T) const [with T = int]", "[Box/items()]"},
        {"std::map<int, int> ui::Box::table() const", "[Box/table()]"},
        {"bool ui::Box::operator<(const ui::Box&) const", "[Box/operator<()]"},
        {"bool ui::Box::operator()(int)", "[Box/operator()()]"},
        {"ui::Box::operator bool() const", "[Box/operator bool()]"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::TraceFormat::callerName(c.signature), c.expected) << c.signature;
}

// Fails as soon as its text is asked for, which shows whether and when an argument is formatted.
class Throwing {
public:
    std::string toString() const { throw std::runtime_error("no text"); }
};

TEST_F(Diagnostics, ArgumentTexts) {
    // Null and undefined elements give empty texts, so the array alone reads "1,,x,". The comma
    // before the next argument follows, which is why the line goes on as "1,,x,,1e+21".
    platform::ArrayPtr array = platform::Array::make({Value(1), Value::null(), Value("x"), Value::undefined()});
    const std::optional<int> none;
    const std::vector<Value> list{Value(0.1), Value(true)};
    app::superTrace(Value(array), 1e21, -0.5, 7, false, none, std::optional<int>(3), list, Value::undefined(),
                    std::string("s"), 'c');
    // A null character pointer and a null object pointer also print as empty, leaving two commas
    // after [object Object].
    const char* noText = nullptr;
    app::superTrace(Value(platform::Map::make()), noText, std::shared_ptr<platform::Object>());
    ASSERT_EQ(lines.size(), 2u);
    const std::string caller = "[Diagnostics_ArgumentTexts_Test/TestBody()] ";
    EXPECT_EQ(lines[0], caller + "1,,x,,1e+21,-0.5,7,false,,3,0.1,true,,s,c");
    EXPECT_EQ(lines[1], caller + "[object Object],,");
}

TEST_F(Diagnostics, SuperTracePrintsInReleaseAndSwallowsFailures) {
    platform::SystemInfo::setDebugRuntime(false);
    app::superTrace("kept", 2);
    // The argument's exception stays inside superTrace and the whole line is lost, including the
    // part that could be formatted.
    app::superTrace("lost", Throwing());
    // Takes the capture off so that the throwing sink stands alone in the block below. The failure
    // now lies in the output and no longer in an argument.
    capture.reset();
    {
        const platform::Diagnostics::Sink broken(
            [](const platform::Diagnostic&) { throw std::runtime_error("sink down"); });
        EXPECT_NO_THROW(app::superTrace("also lost"));
    }
    capture.emplace(lines);
    // Attaching the capture again did not clear lines, so "kept" is still there and neither lost
    // line has joined it.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[Diagnostics_SuperTracePrintsInReleaseAndSwallowsFailures_Test/TestBody()] kept,2");
}

TEST_F(Diagnostics, PowerTraceFormatsNothingInRelease) {
    platform::SystemInfo::setDebugRuntime(false);
    // Asking Throwing for its text would fail, so the flag has to be checked before any argument
    // is formatted.
    EXPECT_NO_THROW(app::powerTrace("never", Throwing()));
    EXPECT_TRUE(lines.empty());
}

TEST_F(Diagnostics, SingleVariableArgumentIsPrinted) {
    // Written as a statement with one plain name, which must be a call and not a declaration.
    const std::string key = "chapter2";
    // If powerTrace named a class template or type, a statement of this shape could declare a new
    // variable called key.
    app::powerTrace(key);
    // With no arguments the line is still printed: the caller's name and the space after it.
    app::powerTrace();
    EXPECT_EQ(lines, (std::vector<std::string>{"[Diagnostics_SingleVariableArgumentIsPrinted_Test/TestBody()] chapter2",
                                               "[Diagnostics_SingleVariableArgumentIsPrinted_Test/TestBody()] "}));
}

TEST_F(Diagnostics, ANoteHasNoCallerName) {
    // The text arrives exactly as given, without the bracketed prefix that the trace functions
    // add.
    platform::Diagnostics::note("不支持旋转");
    EXPECT_EQ(lines, std::vector<std::string>{"不支持旋转"});
}

}  // namespace diagnostics_test
