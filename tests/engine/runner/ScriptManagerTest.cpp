#include "RunnerFixture.h"

#include <cstdint>
#include <limits>

namespace runner_test {
namespace {

using RunnerTest = RunnerFixture;
using Records = std::vector<std::string>;

// positions.xml: motion i records "m<i>"; motion 0 carries the key "opening", motion 2 "third",
// motions 3 and 4 both "twin"; motion 5 has two statements, motion 6 is empty. A commented-out
// motion, a <note> and a <motion> inside a <chapter> lie between motions 2 and 3.
TEST_F(RunnerTest, RunScriptMovesThePositionByTheKindOfItsLine) {
    struct Case {
        const char* what;
        int32_t start;
        Value line;
        int32_t count;
        Records ran;
    };
    const Case cases[] = {
        {"a number", 0, Value(2), 2, {"m2"}},
        {"a fraction is truncated", 0, Value(2.7), 2, {"m2"}},
        {"none: the next motion", 1, Value(), 2, {"m2"}},
        {"null: the next motion", 4, Value::null(), 5, {"m5 & first", "m5 second"}},
        {"a key", 0, Value("third"), 2, {"m2"}},
        {"the later of two equal keys", 0, Value("twin"), 4, {"m4"}},
        {"the comment, the note and the chapter are not motions", 0, Value(3), 3, {"m3"}},
        {"a negative number runs the current motion again", 3, Value(-1), 3, {"m3"}},
        {"NaN runs the current motion again", 1, Value::number(std::numeric_limits<double>::quiet_NaN()), 1, {"m1"}},
        {"a flag runs the current motion again", 1, Value(true), 1, {"m1"}},
        {"a map runs the current motion again", 2, Value(Map::make()), 2, {"m2"}},
        {"the empty motion runs without effect", 0, Value(6), 6, {}},
        {"past the end nothing runs", 0, Value(7), 7, {}},
        {"a number beyond 32 bits stays past the end", 0, Value(1e12), std::numeric_limits<int32_t>::max(), {}},
        {"a position below 0 runs nothing", -3, Value(), -2, {}},
    };
    open("positions.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runner->count = c.start;
        records.clear();
        runner->runScript(c.line);
        EXPECT_EQ(runner->count, c.count);
        EXPECT_EQ(records, c.ran);
    }
}

TEST_F(RunnerTest, SelectingADocumentStartsFromItsFirstMotion) {
    registerFixture("positions.xml");
    runner->count = 5;
    runner->runScript(0, "positions.xml");
    EXPECT_EQ(runner->xmlName(), "positions.xml");
    EXPECT_EQ(runner->count, 0);
    EXPECT_EQ(records, (Records{"m0"}));

    // Selecting again in the same call starts from 0, so none runs the second motion.
    registerFixture("branches.xml");
    records.clear();
    runner->runScript(Value(), "branches.xml");
    EXPECT_EQ(runner->count, 1);
    EXPECT_EQ(records, (Records{"default null", "after switch"}));

    // Selecting the current document changes nothing.
    runner->setXmlName(Value("branches.xml"));
    EXPECT_EQ(runner->count, 1);
}

TEST_F(RunnerTest, RequestsPastTheEndKeepRaisingThePosition) {
    open("positions.xml", 6);
    for (int32_t expected : {7, 8, 9}) {
        runner->runScript();
        EXPECT_EQ(runner->count, expected);
    }
    runner->next();
    EXPECT_EQ(runner->count, 10);
    EXPECT_TRUE(records.empty());

    runner->count = std::numeric_limits<int32_t>::max();
    runner->runScript();
    runner->next();
    EXPECT_EQ(runner->count, std::numeric_limits<int32_t>::max());

    runner->reset();
    EXPECT_EQ(runner->count, 0);
    EXPECT_TRUE(records.empty());
}

TEST_F(RunnerTest, KeysOfEarlierDocumentsStayInTheIndex) {
    open("positions.xml");
    open("branches.xml");
    // "third" belongs to positions.xml only; it still maps to 2, which runs branches.xml's motion 2.
    runner->runScript("third");
    EXPECT_EQ(runner->count, 2);
    EXPECT_EQ(records, (Records{"left"}));
}

TEST_F(RunnerTest, ReRegisteringTheCurrentDocumentReplacesItsMotionsButNotItsKeys) {
    open("positions.xml");
    const std::string revised =
        "<data><motion>record(\"new 0\")</motion><motion key=\"third\">record(\"new 1\")</motion>"
        "<motion>record(\"new 2\")</motion></data>";
    runner->scriptDic()->set("positions.xml", Value(XmlDocument::make(revised)));
    runner->runScript("third");
    EXPECT_EQ(runner->count, 2);
    EXPECT_EQ(records, (Records{"new 2"}));

    // The index is rebuilt when the document becomes current again after another one.
    open("branches.xml");
    records.clear();
    runner->runScript(Value("third"), "positions.xml");
    EXPECT_EQ(runner->count, 1);
    EXPECT_EQ(records, (Records{"new 1"}));
}

// branches.xml: motion 1 is a switch on lastSelect whose branches jump to the keyed motions 2
// ("left") and 3 ("right") and break; a statement after the switch records "after switch".
TEST_F(RunnerTest, AJumpInsideASwitchRunsTheKeyedMotionThenTheRestOfTheOuterMotion) {
    open("branches.xml");
    runner->setContext(Value(Map::make({{"lastSelect", Value("right")}})));
    runner->runScript(1);
    EXPECT_EQ(records, (Records{"right", "after switch"}));
    EXPECT_EQ(runner->count, 3);

    // The story then goes on after the keyed motion.
    records.clear();
    runner->runScript();
    EXPECT_EQ(runner->count, 4);
}

TEST_F(RunnerTest, NamesAMotionDefinesLiveInTheContextUntilItIsReplaced) {
    open("branches.xml");
    runner->runScript(4);
    runner->runScript(5);
    EXPECT_EQ(records, (Records{"calm", "42"}));
    EXPECT_EQ(runner->context().asMap()->get("mood").toString(), "calm");

    records.clear();
    runner->setContext(Value(Map::make({{"lastSelect", Value("left")}})));
    runner->runScript(5);
    EXPECT_EQ(records, (Records{"null", "null"}));
}

TEST_F(RunnerTest, MotionsReachTheRunnerThroughTheThisObject) {
    open("branches.xml");
    runner->runScript(6);  // record(xmlName); count = 2; next()
    EXPECT_EQ(records, (Records{"branches.xml", "right"}));
    EXPECT_EQ(runner->count, 3);

    // Another this-object takes the runner's place for bare names.
    records.clear();
    runner->setThisObj(Value(Map::make({{"xmlName", Value("elsewhere")}, {"count", Value(0)}})));
    EXPECT_THROW(runner->runScript(6), ScriptError);  // next() is no longer found
    EXPECT_EQ(records, (Records{"elsewhere"}));
    EXPECT_EQ(runner->count, 6);

    records.clear();
    runner->setThisObj(Value(runner));
    runner->runScript(6);
    EXPECT_EQ(records, (Records{"branches.xml", "right"}));
}

TEST_F(RunnerTest, TheSingletonKeepsOneRunnerAndEvaluatorUntilReset) {
    EXPECT_EQ(Singleton::scriptManager(), runner);
    EXPECT_EQ(&runner->scriptEngine(), Singleton::scriptEngine().get());
    EXPECT_EQ(runner->thisObj().asObject(), runner);
    EXPECT_EQ(runner->classInfo().qualifiedName(), "engine::ScriptManager");

    open("positions.xml", 3);
    Singleton::shutdown();
    const auto fresh = Singleton::scriptManager();
    EXPECT_NE(fresh, runner);
    EXPECT_EQ(fresh->count, 0);
    EXPECT_EQ(fresh->xmlName(), "");
    EXPECT_TRUE(fresh->scriptDic()->empty());
    EXPECT_TRUE(fresh->context().asMap()->empty());
}

}  // namespace
}  // namespace runner_test
