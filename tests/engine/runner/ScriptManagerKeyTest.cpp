#include "RunnerFixture.h"

#include "platform/system/SystemInfo.h"
#include "support/DiagnosticCapture.h"

namespace runner_test {
namespace {

// Collects the diagnostic lines of a debug runtime.
class RunnerKeyTest : public RunnerFixture {
protected:
    void SetUp() override {
        RunnerFixture::SetUp();
        _wasDebug = SystemInfo::isDebugRuntime();
        SystemInfo::setDebugRuntime(true);
    }

    void TearDown() override {
        SystemInfo::setDebugRuntime(_wasDebug);
        RunnerFixture::TearDown();
    }

    std::vector<std::string> lines;  // the debug lines
    testsupport::DiagnosticCapture capture{lines, platform::Severity::Debug};

private:
    bool _wasDebug = false;
};

// positions.xml: "opening" is the key of motion 0, "nested" belongs to a <motion> that is not a
// child of the root, and the key "" of motion 5 is empty.
TEST_F(RunnerKeyTest, AKeyThatCannotBeJumpedToIsReportedAndNothingMoves) {
    for (const char* key : {"missing", "opening", "nested", ""}) {
        SCOPED_TRACE(key);
        open("positions.xml", 3);
        lines.clear();
        runner->runScript(key);
        EXPECT_EQ(lines, (std::vector<std::string>{std::string("[ScriptManager/runScript()] no such key:,") + key}));
        EXPECT_EQ(runner->count, 3);
        EXPECT_TRUE(records.empty());
    }
}

// In every build, a jump that goes nowhere reaches the author with the line of the document
// where it stands: the line of the runScript call inside the motion.
TEST_F(RunnerKeyTest, AJumpThatGoesNowhereIsAStoryProblemAtItsLine) {
    SystemInfo::setDebugRuntime(false);
    std::vector<std::string> problems;
    {
        const testsupport::DiagnosticCapture capture(problems, platform::Severity::Error);
        open("jumps.xml", 0);
        runner->runScript(1);
        runner->runScript(2);
        runner->runScript("missing");
    }
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "jumps.xml:6: runScript: no motion has the key \"nowhere\"",
                            "jumps.xml:8: runScript: cannot jump to the first motion, key \"opening\"",
                            "runScript: no motion has the key \"missing\"",
                        }));
    EXPECT_TRUE(lines.empty()) << "no debug diagnostics without a debug runtime";
}

}  // namespace
}  // namespace runner_test
