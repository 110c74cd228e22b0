/*
 * Drives the story runner into failures and checks what it leaves behind: motions with faulty
 * scripts, documents that cannot be read, endless jumps and evaluation objects of the wrong kind.
 * Most tests put a document into the runner's table, start a motion and then compare the error,
 * the texts collected in `records` and the position in `count`. Tests that loop over cases share
 * one runner, so they must clear or check that state on each pass. The remaining tests cover the
 * release of cyclic values and the refusal of unsuitable contexts, this-objects and tables.
 */
#include "RunnerFixture.h"

namespace runner_test {
namespace {

using RunnerFaultTest = RunnerFixture;
using Records = std::vector<std::string>;

// faults.xml: 0 has a syntax error in its last statement; 1 calls an unknown command second; 2
// has a syntax error on the third line of its text; 3 jumps to the keyed motion 4, which fails
// on its third line. Errors name the line of the file.
TEST_F(RunnerFaultTest, AFailingMotionKeepsWhatRanBeforeItsFaultAndReportsWhereItFailed) {
    // One request and its outcome. `motion` is the motion asked for and `failedMotion` the one the
    // error names; they differ when the fault lies behind a jump.
    struct Case {
        const char* what;
        int32_t motion;
        ScriptError::Kind kind;
        int failedMotion;
        // Counted from 1 within the failing motion, while `documentLine` counts from the top of
        // the file.
        int line;
        int documentLine;
        Records ran;
        // The position afterwards. It stays on the failed motion, even when a syntax error kept
        // all of it from running.
        int32_t count;
    };
    const Case cases[] = {
        {"a syntax error in the last statement has no effect at all", 0, ScriptError::Kind::Syntax, 0, 1, 3, {}, 0},
        {"an unknown second command leaves the first call's effect only",
         1,
         ScriptError::Kind::Runtime,
         1,
         1,
         4,
         {"first"},
         1},
        {"a syntax error names the line within the motion", 2, ScriptError::Kind::Syntax, 2, 3, 7, {}, 2},
        {"an error in a motion jumped to names that motion",
         3,
         ScriptError::Kind::Runtime,
         4,
         3,
         12,
         {"jumping", "inner"},
         4},
    };
    // The same lines whichever way the file ends them.
    for (const std::string ending : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(ending == "\n" ? "LF" : ending == "\r" ? "lone CR" : "CRLF");
        std::string text;
        for (const char c : fixtureText("faults.xml")) {
            if (c == '\n')
                text += ending;
            else
                text += c;
        }
        runner->scriptDic()->set("faults.xml", Value(XmlDocument::make(text)));
        // From the second round on the document is already current, so this call changes nothing
        // and the new text is taken up from the table. Keys indexed in the first round stay valid
        // because only the line ends differ.
        runner->setXmlName(Value("faults.xml"));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            records.clear();
            runner->count = 0;
            try {
                runner->runScript(c.motion);
                // Records the missing error without leaving the test, so the checks after the
                // catch still run.
                ADD_FAILURE() << "no error";
            } catch (const ScriptError& error) {
                EXPECT_EQ(error.kind(), c.kind) << error.what();
                EXPECT_EQ(error.document(), "faults.xml");
                EXPECT_EQ(error.motion(), c.failedMotion);
                EXPECT_EQ(error.line(), c.line) << error.what();
                EXPECT_EQ(error.documentLine(), c.documentLine) << error.what();
                // Searching backwards from position 0 can match only at the start, so this tests
                // for a prefix such as "faults.xml:12: ".
                EXPECT_EQ(std::string(error.what()).rfind("faults.xml:" + std::to_string(c.documentLine) + ": ", 0), 0u)
                    << error.what();
            }
            EXPECT_EQ(records, c.ran);
            EXPECT_EQ(runner->count, c.count);
        }
    }
}

TEST_F(RunnerFaultTest, TheNextRequestMovesPastAFailedMotion) {
    open("faults.xml");
    EXPECT_THROW(runner->runScript(1), ScriptError);
    // With no argument the runner moves from the failed motion 1 to motion 2, whose syntax error
    // throws in turn and adds no record.
    EXPECT_THROW(runner->runScript(), ScriptError);
    EXPECT_EQ(runner->count, 2);
    EXPECT_EQ(records, (Records{"first"}));
}

TEST_F(RunnerFaultTest, ADocumentThatCannotBeReadIsRefusedWithoutChangingAnything) {
    struct Case {
        const char* name;
        // Undefined means that nothing is put into the table under this name.
        Value document;
        const char* message;
    };
    const Case cases[] = {
        {"malformed.xml", Value(XmlDocument::make(fixtureText("malformed.xml"))), "not well-formed XML"},
        {"story.xml", Value(XmlDocument::make("<story><motion>record(1)</motion></story>")),
         "root element <story>, not <data>"},
        {"text.xml", Value("<data><motion>record(1)</motion></data>"), "not an XML document"},
        {"unregistered.xml", Value(), "no story document is registered"},
    };
    // Starts from a readable document at a position other than 0. Selecting a document resets the
    // position, so a request that got halfway would show in the name or the count.
    open("positions.xml", 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.document.isUndefined()) runner->scriptDic()->set(c.name, c.document);
        try {
            runner->runScript(0, c.name);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(std::string("\"") + c.name + "\""), std::string::npos) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
        EXPECT_EQ(runner->xmlName(), "positions.xml");
        EXPECT_EQ(runner->count, 2);
    }
    EXPECT_TRUE(records.empty());
}

TEST_F(RunnerFaultTest, ACurrentDocumentReplacedByABrokenOneFailsAtTheNextRun) {
    open("positions.xml");
    // Only the table entry changes; the name stays selected, so the broken text is first noticed
    // when a motion is requested.
    runner->scriptDic()->set("positions.xml", Value(XmlDocument::make(fixtureText("malformed.xml"))));
    EXPECT_THROW(runner->runScript(), std::runtime_error);
    // The request was for the next motion, yet the position has not moved: the document is read
    // before the position is raised.
    EXPECT_EQ(runner->count, 0);

    // Replacing the whole table without the current document: there is nothing to run from.
    runner->setScriptDic(Value(Map::make()));
    EXPECT_THROW(runner->next(), std::runtime_error);
}

TEST_F(RunnerFaultTest, RunningBeforeAnyDocumentIsSelectedIsAnError) {
    // Registering alone does not select a document.
    registerFixture("positions.xml");
    try {
        runner->runScript(0);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("no story document has been selected"), std::string::npos);
    }
    EXPECT_TRUE(records.empty());
}

// A motion that jumps to itself before it ends nests deeper at each jump; past the limit the
// innermost jump fails with a message that says so, every motion under it stops, and the runner
// goes on as after any failed motion.
TEST_F(RunnerFaultTest, MotionsNestedTooDeeplyStop) {
    runner->scriptDic()->set(
        "jumps.xml", Value(XmlDocument::make(
                         "<data><motion>record('first')</motion>"
                         "<motion key=\"again\">record('in')\nrunScript('again')\nrecord('after')</motion></data>")));
    try {
        runner->runScript(1, Value("jumps.xml"));
        ADD_FAILURE() << "no error";
    } catch (const ScriptError& error) {
        EXPECT_EQ(error.kind(), ScriptError::Kind::Runtime);
        EXPECT_EQ(std::string(error.what()),
                  "jumps.xml:2: runScript: motions nested deeper than 64 (a motion that jumps on before "
                  "it ends, again and again)");
    }
    // The outermost run counts too: 64 runs each record "in" and the jump out of the last is
    // refused. No "after" appears because the error ends every motion on its way out.
    EXPECT_EQ(records, Records(ScriptManager::MAX_NESTED_RUNS, "in"));
    records.clear();
    // Would fail as well if the nesting depth were not wound back after the error.
    runner->runScript(0);
    EXPECT_EQ(records, Records{"first"});
}

// Values that motions made cyclic in a context go when the context is replaced, unless something
// else still holds them.
TEST_F(RunnerFaultTest, AReplacedContextGivesUpItsCycles) {
    runner->scriptDic()->set(
        "cycles.xml",
        Value(XmlDocument::make("<data><motion>var list = [1]; list.push(list)\n"
                                "var m = {}; m.self = m; var kept = {k: m}; kept.self = kept</motion></data>")));
    runner->runScript(0, Value("cycles.xml"));
    // Refers into the context the runner still holds, so everything needed is read before
    // setContext replaces it.
    const Map& old = *runner->context().asMap();
    // Weak pointers watch the values without keeping them alive; `kept` below is a strong hold,
    // and through its entry k it reaches m.
    std::weak_ptr<Array> list = old.get("list").asArray();
    std::weak_ptr<Map> m = old.get("m").asMap();
    const Value kept = old.get("kept");
    runner->setContext(Value(Map::make()));
    EXPECT_TRUE(list.expired());
    EXPECT_FALSE(m.expired()) << "reached from a value held outside";
    // The entries of values still held from outside are left whole, including m's reference to
    // itself.
    EXPECT_EQ(kept.asMap()->get("k").asMap()->get("self").asMap(), m.lock());
    // Both maps still contain themselves and would never be freed, so the test breaks the cycles
    // by hand. After the first clear m lives on through its own entry, which is why lock() still
    // finds it.
    kept.asMap()->clear();
    m.lock()->clear();
}

TEST_F(RunnerFaultTest, TheEvaluationObjectsAndTheTableRefuseOtherKinds) {
    EXPECT_THROW(runner->setContext(Value(3)), std::invalid_argument);
    EXPECT_THROW(runner->setContext(Value::null()), std::invalid_argument);
    EXPECT_THROW(runner->setThisObj(Value("runner")), std::invalid_argument);
    EXPECT_THROW(runner->setScriptDic(Value::null()), std::invalid_argument);
    // The refused values left the earlier context and this-object in place.
    EXPECT_TRUE(runner->context().isMap());
    EXPECT_EQ(runner->thisObj().asObject(), runner);
}

}  // namespace
}  // namespace runner_test
