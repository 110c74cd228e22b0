// The bounds of an evaluation: control steps counted alike whatever a loop's body, the script
// heap, the work inside built-in functions and the length of texts handed to commands. Each
// stops the motion with an error that names the bound and the line, and the next motion runs.
#include "platform/script/ScriptEngine.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace platform {
namespace {

struct Fixture {
    ScriptEngine engine;
    MapPtr context = Map::make();
    std::vector<std::string> records;

    Fixture() {
        engine.registerFunction("record", Function::make("record", [this](const Value&, const ValueList& args) {
                                    for (const Value& a : args) records.push_back(a.toString());
                                    return Value();
                                }));
        engine.registerFunction(
            "say", ScriptEngine::makeCommand("say", {CommandParameter::required("line", ParamType::Text)},
                                             [this](const ValueList& args) {
                                                 records.push_back(std::to_string(args[0].asString().size()));
                                                 return Value();
                                             }));
    }

    // "ok" or the error's what().
    std::string run(const std::string& program) {
        try {
            engine.evaluate(program, context, Value(), {"story.xml", 3});
            return "ok";
        } catch (const ScriptError& e) {
            return (e.isLimit() ? "limit " : "other ") + std::string(e.what());
        }
    }
};

std::string testName(const std::string& text) {
    std::string name;
    for (char ch : text) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

// ---- Control steps ----

struct LoopShape {
    std::string name;
    std::string program;  // counts its passes in `n`, and never ends by itself
    int stepsPerPass;
};

class StepLimitShape : public testing::TestWithParam<LoopShape> {};

TEST_P(StepLimitShape, StopsAfterTheLimitOfControlSteps) {
    const LoopShape& shape = GetParam();
    Fixture f;
    f.context->set("n", Value(0));
    EXPECT_EQ(f.run(shape.program),
              "limit story.xml motion 3, line 2: step limit exceeded: more than 100000 control steps");
    const double passes = f.context->get("n").toNumber();
    const double expected = static_cast<double>(ScriptEngine::DEFAULT_STEP_LIMIT) / shape.stepsPerPass;
    EXPECT_LT(std::abs(passes - expected), expected * 0.01) << passes << " passes";
    EXPECT_EQ(f.run("record('after')"), "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Evaluator, StepLimitShape,
    testing::Values(
        LoopShape{"empty while", "x = 0\nwhile (true) { n++ }", 1},
        LoopShape{"long straight-line body",
                  "(function () { var a, b, c, d, e, g, h, k = 0\nfor (;;) { n = ++k; a = k * 2; b = a + 1; c = [a, b, "
                  "a + b]; "
                  "d = c.length; e = String(d) + 'x'; g = e.length + d; h = Math.max(a, b, g) } })()",
                  1},
        LoopShape{"do-while with continue", "x = 0\ndo { n++; if (n > 0) continue } while (true)", 2},
        LoopShape{"for with a test and an update", "(function () { var i\nfor (i = 0; i >= 0; i++) { n = i + 1 } })()",
                  1},
        LoopShape{"if and else in the body", "x = 0\nfor (var i = 0;; i++) { n++; if (i % 2) x = 1; else x = 2 }", 2},
        LoopShape{"a function call per pass", "function f() { n++ }\nwhile (true) f()", 2},
        LoopShape{"a switch per pass",
                  "x = 0\nwhile (true) { n++; switch (n % 3) { case 0: x = 1; break; default: x = 2 } }", 2}),
    [](const testing::TestParamInfo<LoopShape>& info) { return testName(info.param.name); });

TEST(StepLimit, LoopsJustBelowTheLimitComplete) {
    Fixture f;
    EXPECT_EQ(f.run("record((function () { var n = 0, m, k\nfor (var i = 0; i < 99000; i++) { n += i; m = n * 2; k = "
                    "[m, n] } return n })())"),
              "ok");
    EXPECT_EQ(f.records, std::vector<std::string>{"4900450500"});
    // Nested evaluations share the outermost one's count; a fresh evaluation starts from zero.
    EXPECT_EQ(f.run("(function () { var i = 0\nwhile (i < 99000) i++ })()"), "ok");
}

TEST(StepLimit, IsASetting) {
    Fixture f;
    f.engine.setStepLimit(10);
    f.context->set("n", Value(0));
    EXPECT_EQ(f.run("x = 0\nwhile (true) n++"),
              "limit story.xml motion 3, line 2: step limit exceeded: more than 10 control steps");
    EXPECT_EQ(f.context->get("n").toNumber(), 10);
}

// ---- Memory, built-in work and texts ----

struct Attack {
    std::string name;
    std::string program;         // its second line attacks
    std::string message;         // the outcome after "story.xml motion 3, line 2: "
    std::string kind = "limit";  // a text too long is the command's own error
};

class ScriptAttack : public testing::TestWithParam<Attack> {};

// The line before the attack keeps its effect, the heap gives back what the attack took, and the
// next motion runs as usual.
TEST_P(ScriptAttack, StopsWithTheBoundItCrossed) {
    const Attack& attack = GetParam();
    Fixture f;
    const size_t before = f.engine.heapBytes();
    EXPECT_EQ(f.run(attack.program), attack.kind + " story.xml motion 3, line 2: " + attack.message);
    EXPECT_EQ(f.records, std::vector<std::string>{"before"});
    EXPECT_LT(f.engine.heapBytes(), before + (size_t(1) << 20));
    EXPECT_EQ(f.run("record(/^(a+)+$/.test('aaaa'), 'y'.repeat(1 << 20).length)"), "ok");
    EXPECT_EQ(f.records, (std::vector<std::string>{"before", "true", "1048576"}));
}

INSTANTIATE_TEST_SUITE_P(
    Evaluator, ScriptAttack,
    testing::Values(
        Attack{"backtracking regular expression",
               "record('before');\n/(a+)+b/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa')",
               "backtracking limit exceeded: more than 10000000 steps of recursion inside built-in functions (a "
               "regular expression that backtracks?)"},
        Attack{"joining a huge sparse array", "record('before')\nnew Array(1 << 30).join('x')",
               "memory limit exceeded: an evaluation allocates at most 512 MiB in all"},
        Attack{"sixteen huge repeats",
               "record('before')\nvar a = []; for (var i = 0; i < 16; i++) a.push('y'.repeat(1 << 28))",
               "memory limit exceeded: the script heap holds at most 64 MiB"},
        Attack{"a text too long for a command", "record('before')\nsay('x'.repeat(65537))",
               "say: text limit exceeded: the text for line is 65537 characters long, at most 65536 are taken",
               "other"}),
    [](const testing::TestParamInfo<Attack>& info) { return testName(info.param.name); });

// A motion whose text alone is larger than the heap fails as it is compiled, before anything runs.
// The heap is made small for it (a megabyte above what the engine holds already), so that the
// text that overflows it is a few megabytes rather than the default heap's 64 MiB.
TEST(ScriptLimits, AMotionLargerThanTheHeap) {
    Fixture f;
    f.engine.setHeapLimit(f.engine.heapBytes() + (size_t(1) << 20));
    const std::string program = "record('before')\nsay('" + std::string(size_t(2) << 20, 'x') + "')";
    // Compiling knows no line yet.
    EXPECT_EQ(f.run(program), "limit story.xml motion 3: memory limit exceeded: the script heap holds at most " +
                                  std::to_string(f.engine.heapLimit()) + " bytes");
    EXPECT_TRUE(f.records.empty());
    EXPECT_EQ(f.run("record('next')"), "ok");
}

// The error of a motion that crossed a memory bound cannot be made from the heap it exhausted;
// every crossing still names the line it happened on, however often it comes. The heap is made
// small so that each crossing is quick.
TEST(ScriptLimits, EveryCrossingOfAMemoryBoundNamesItsLine) {
    Fixture f;
    f.engine.setHeapLimit(f.engine.heapBytes() + (size_t(1) << 20));
    const std::string heap = std::to_string(f.engine.heapLimit()) + " bytes";
    const std::string all = std::to_string(f.engine.heapLimit() * 8) + " bytes in all";
    for (int hit = 1; hit <= 10; ++hit) {
        SCOPED_TRACE("hit " + std::to_string(hit));
        EXPECT_EQ(f.run("record('before')\n\nnew Array(1 << 30).join('x')"),
                  "limit story.xml motion 3, line 3: memory limit exceeded: an evaluation allocates at most " + all);
        EXPECT_EQ(f.run("record('before')\nvar s = 'y';\nwhile (true) s += s;"),
                  "limit story.xml motion 3, line 3: memory limit exceeded: the script heap holds at most " + heap);
    }
    EXPECT_EQ(f.run("record(/^(a+)+$/.test('aaaa'), 'y'.repeat(1 << 16).length)"), "ok");
}

TEST(ScriptLimits, TextsUpToTheLimitAreTaken) {
    Fixture f;
    // Counted in UTF-16 code units: 65536 Chinese characters are three times as many bytes.
    EXPECT_EQ(f.run("say('x'.repeat(65536)); say('\\u4F60'.repeat(65536))"), "ok");
    EXPECT_EQ(f.records, (std::vector<std::string>{"65536", "196608"}));
}

TEST(ScriptLimits, TheHeapLimitIsASetting) {
    Fixture f;
    EXPECT_EQ(f.engine.heapLimit(), ScriptEngine::DEFAULT_HEAP_LIMIT);
    f.engine.setHeapLimit(f.engine.heapBytes() + (size_t(1) << 20));
    EXPECT_EQ(f.run("record('before')\nvar s = 'y'.repeat(1 << 21)"),
              "limit story.xml motion 3, line 2: memory limit exceeded: the script heap holds at most " +
                  std::to_string(f.engine.heapLimit()) + " bytes");
    EXPECT_EQ(f.run("var s = 'y'.repeat(1 << 16); record(s.length)"), "ok");
}

}  // namespace
}  // namespace platform
