// What the story runner and the story rely on from the evaluator, as one table of motions run
// against a small fixture: a context map, a this-object with a `count` property and a `bump`
// method, and registered functions that record what they receive, fail, nest or re-register.
#include "platform/script/ScriptEngine.h"

#include "platform/core/CycleCollector.h"
#include "platform/core/Object.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace {

// Serves as the this-object of the table's motions and, in ObjectContextAndNullThis, as the
// context itself. Scripts reach the C++ member only through the reflected names, so a test can
// compare what a script reads with what count holds.
class Counter : public Object {
public:
    int count = 0;

    const ClassInfo& classInfo() const override { return info(); }
    static const ClassInfo& info() {
        // Built once, on the first call, and kept until the program ends, so the reference that
        // classInfo() hands out stays valid for every Counter.
        static const ClassInfo table = [] {
            ClassInfo c("test::Counter", &Object::staticClassInfo());
            // Having a setter makes count writable from a script: count = 4 followed by this.count
            // = this.count + 1 leaves 5 in the C++ object and no entry named count in the context.
            c.property<Counter>(
                "count", [](const Counter& o) { return Value(o.count); },
                [](Counter& o, const Value& v) { o.count = v.toInt32(); });
            // There is no setter here, so label = 'x' ends in a read-only error instead of
            // creating a context entry.
            c.property<Counter>("label", [](const Counter&) { return Value("counter"); });
            // shadow and echo are also names of registered functions, and one row puts shadow into
            // the context too. Reading both then gives "context" for shadow and "this-object" for
            // echo, which shows the order of lookup: context, this-object, global.
            c.property<Counter>("shadow", [](const Counter&) { return Value("this-object"); });
            c.property<Counter>("echo", [](const Counter&) { return Value("this-object"); });
            // The 0 and 1 bound the number of arguments, and bump(1, 2) is refused with a message
            // that quotes them. The body therefore has to handle just the empty list and one
            // argument: bump() and then bump(2) take count from 0 to 1 to 3.
            c.method<Counter>("bump", 0, 1, [](Counter& o, const ValueList& args) {
                o.count += args.empty() ? 1 : args[0].toInt32();
                return Value(o.count);
            });
            return c;
        }();
        return table;
    }
};

// "Int 5", "String:text" (texts raw, so escapes show as the characters they make), "Null".
std::string describe(const Value& v) {
    // Texts are taken before toJson() can quote and escape them.
    if (v.isString()) return "String:" + v.asString();
    // Only the type name is printed, which keeps null and undefined apart as "Null" and
    // "Undefined".
    if (v.isNullish()) return Value::typeName(v.type());
    // The type name in front tells integers from doubles: 3 comes back as "Int 3", but 2147483648,
    // one more than a 32-bit integer holds, as "Double 2147483648".
    return std::string(Value::typeName(v.type())) + " " + v.toJson();
}

// "ok", or the error's kind and what(): "runtime motion 0, line 2: boom".
std::string outcomeOf(const std::exception_ptr& error) {
    // A null pointer stands for a program that ended without an error.
    if (!error) return "ok";
    try {
        // Rethrowing is the way to get at the exception behind the pointer. Only ScriptError is
        // handled; another type would leave this function and fail the test.
        std::rethrow_exception(error);
    } catch (const ScriptError& e) {
        // Whatever is neither a syntax error nor the step limit is labelled runtime, including
        // exceptions that came out of registered C++ functions.
        const char* kind = e.isSyntaxError() ? "syntax" : e.isStepLimit() ? "step-limit" : "runtime";
        return std::string(kind) + " " + e.what();
    }
}

// The registered functions capture this and write to records, so a Fixture has to stay where it
// was built and must outlive each call of them. Members are destroyed in reverse order, which lets
// go of context and self before the engine.
struct Fixture {
    ScriptEngine engine;
    MapPtr context = Map::make();
    std::shared_ptr<Counter> self = std::make_shared<Counter>();
    std::vector<std::string> records;

    Fixture() {
        // The fixture's functions all keep the default arity of -1; record, for one, is called
        // with anything from one to six arguments.
        auto reg = [this](const std::string& name, Function::Body body, int arity = -1) {
            engine.registerFunction(name, Function::make(name, std::move(body), arity));
        };
        // Adds one entry per argument, so record(1, 2) leaves the same trace as record(1);
        // record(2). The order of entries is the order of execution, across nested evaluations
        // too.
        reg("record", [this](const Value&, const ValueList& args) {
            for (const Value& a : args) records.push_back(describe(a));
            return Value();
        });
        reg("fail",
            [](const Value&, const ValueList& args) -> Value { throw std::runtime_error(args.at(0).toString()); });
        // Enters the same engine again while the outer motion is still running, with the same
        // context and this-object. An x = 3 made inside is therefore read by the outer record(x).
        // The distinct source and motion number show in an error which of the two evaluations it
        // came from.
        reg("nest", [this](const Value&, const ValueList& args) {
            engine.evaluate(args.at(0).toString(), context, self, {"inner.xml", 9});
            return Value();
        });
        reg("greet", [](const Value&, const ValueList&) { return Value("first"); });
        // reg is captured by value because it is a local of the constructor, which has returned
        // long before a script calls this. The replacement happens in the middle of a motion, and
        // the next greet() in that motion must already answer "second".
        reg("reregister", [reg](const Value&, const ValueList&) {
            reg("greet", [](const Value&, const ValueList&) { return Value("second"); });
            return Value();
        });
        reg("shadow", [](const Value&, const ValueList&) { return Value("global"); });
        reg("echo", [](const Value&, const ValueList&) { return Value("global"); });
        // The parameters mix required and optional ones. With cmd() the missing required values
        // arrive as undefined rather than as an error, and the optional ones as 7 and true. With
        // cmd(5, '5', 0, [1]) the text becomes "5", the number 5 and the flag false, while the
        // last argument passes unchanged. The flag of cmd(null, true, 'no', 'x') is true, since
        // 'no' is a text that is not empty.
        engine.registerFunction(
            "cmd", ScriptEngine::makeCommand("cmd",
                                             {CommandParameter::required("text", ParamType::Text),
                                              CommandParameter::optional("num", ParamType::Number, Value(7)),
                                              CommandParameter::optional("flag", ParamType::Flag, Value(true)),
                                              CommandParameter::required("any", ParamType::Any)},
                                             [this](const ValueList& args) {
                                                 for (const Value& a : args) records.push_back(describe(a));
                                                 return Value();
                                             }));
    }
};

// Rows are filled by position and may stop early, because the fields after programs have defaults.
// A row that needs a later field writes {} for those it skips. Take care with the order: records
// and outcomes have the same type, so exchanging them would still compile.
struct Case {
    std::string name;
    std::vector<std::string> programs;  // run in order on one fixture, program i as motion i
    // Entries put into the context before the first program runs.
    std::vector<std::pair<std::string, Value>> context = {};
    // What all programs of the row recorded together, in order, including what was recorded before
    // an error.
    std::vector<std::string> records = {};
    // One per program, each a prefix of outcomeOf(); empty: every program succeeds.
    std::vector<std::string> outcomes = {};
    // Context entries afterwards, described; "absent" for a name that must not be there.
    std::vector<std::pair<std::string, std::string>> contextAfter = {};
    // Left empty, the counter is not checked at all, which differs from expecting 0.
    std::optional<int> countAfter = {};
};

// GoogleTest finds this through the namespace of Case, so the two have to stay together. It makes
// a failing row print its name instead of the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Line numbers in the expected errors count the \n in a program from 1, and the motion number is
// the program's index in its row. Syntax rows expect no records even from lines above the mistake,
// because nothing of such a motion runs; run-time rows keep what was recorded before the failing
// line.
std::vector<Case> cases() {
    // Some rows depend on the order of evaluation or on exact sums. In record(hits, hit()) hits is
    // read as 2 before the third call raises it, and hit() returns the untouched count, 0. The
    // long loop adds 0 to 49999, which is 1249975000 and still fits an Int. Case labels match
    // loosely: with v = 5 the label v > 0 ? '5' : 0 gives the text '5', which is taken before the
    // later case 5.
    return {
        // 1. Own environments; nesting.
        {"nested evaluation returns to the outer motion",
         {"record(1); nest('record(2); x = 3'); record(x)"},
         {},
         {"Int 1", "Int 2", "Int 3"}},
        {"an error in a nested evaluation carries the inner motion",
         {"record(1)\nnest('record(2)\\nboom()')\nrecord(3)"},
         {},
         {"Int 1", "Int 2"},
         {"runtime inner.xml motion 9, line 2: ReferenceError: boom is not a function"}},

        // 2. Statement forms.
        {"loops with break and continue",
         {"for (var i = 0; i < 5; i++) { if (i == 1) continue; if (i == 3) break; record(i) }"},
         {},
         {"Int 0", "Int 2"}},
        {"do-while and while", {"var n = 0\ndo { n++ } while (n < 3)\nwhile (n < 5) n += 1\nrecord(n)"}, {}, {"Int 5"}},
        {"return ends the motion", {"record(1); return; record(2)"}, {}, {"Int 1"}},
        {"throw is a run-time error",
         {"record(1)\nthrow new Error('stop here')"},
         {},
         {"Int 1"},
         {"runtime motion 0, line 2: Error: stop here"}},
        {"case \"1\" matches the number 1",
         {"switch (v) { case \"1\": record('one'); break; default: record('other') }"},
         {{"v", Value(1)}},
         {"String:one"}},
        {"nested switches, break and default",
         {"switch (a) {\n"
          " case 1:\n"
          "  switch (b) { case 'x': record('ax'); break; default: record('a?') }\n"
          "  record('after');\n"
          "  break;\n"
          " case 2: record('two')\n"
          "}"},
         {{"a", Value("1")}, {"b", Value("x")}},
         {"String:ax", "String:after"}},
        {"switch on an unset lastSelect takes default",
         {"switch (lastSelect) { case 'A': record('A'); break; default: record('picked ' + lastSelect) }"},
         {},
         {"String:picked null"}},
        {"case label with a conditional expression",
         {"switch (v) { case v > 0 ? '5' : 0: record('matched'); break; case 5: record('strict') }"},
         {{"v", Value(5)}},
         {"String:matched"}},
        {"switch inside a declared function",
         {"function pick(x) { switch (x) { case '2': return 'two' } return 'none' }\nrecord(pick(2)); record(pick(3))"},
         {},
         {"String:two", "String:none"}},

        // 3, 4. Reading and calling names.
        {"context shadows this-object shadows global",
         {"record(shadow, echo, typeof greet)"},
         {{"shadow", Value("context")}},
         {"String:context", "String:this-object", "String:function"}},
        {"a context entry that is null still shadows the global",
         {"record(parseInt)"},
         {{"parseInt", Value(nullptr)}},
         {"Null"}},
        {"standard globals and registered functions are found",
         {"record(parseInt('42px') + Math.max(1, 2)); record(typeof cmd); record(typeof undefined)"},
         {},
         {"Int 44", "String:function", "String:undefined"}},
        {"a name found nowhere reads as null",
         {"record(nowhere); record(typeof nowhere)"},
         {},
         {"Null", "String:object"}},
        {"this-object members: properties, methods, this",
         {"bump(); bump(2); record(count, label, this.label)"},
         {},
         {"Int 3", "String:counter", "String:counter"},
         {},
         {},
         3},
        {"a name found nowhere cannot be called",
         {"record(1)\n\ntalkx('a')\nrecord(2)"},
         {},
         {"Int 1"},
         {"runtime motion 0, line 3: ReferenceError: talkx is not a function"}},
        {"calling a member of null",
         {"record(1)\nnothing.talk()"},
         {},
         {"Int 1"},
         {"runtime motion 0, line 2: TypeError"}},
        {"a method's argument count is checked",
         {"bump(1, 2)"},
         {},
         {},
         {"runtime motion 0, line 1: test::Counter.bump expects 0 to 1 argument(s), got 2"}},

        // 5. Assigning and declaring.
        {"var and assignment of new names go to the context",
         {"var x = 5; y = 'a'; var z", "record(x, y)"},
         {},
         {"Int 5", "String:a"},
         {},
         {{"x", "Int 5"}, {"y", "String:a"}, {"z", "absent"}}},
        {"assignment to a this-object property changes the C++ object",
         {"count = 4; this.count = this.count + 1"},
         {},
         {},
         {},
         {{"count", "absent"}},
         5},
        {"assignment to a read-only property is an error",
         {"label = 'x'"},
         {},
         {},
         {"runtime motion 0, line 1: property label of test::Counter is read-only"}},
        {"assignment to a global name stays global",
         {"isNaN = 5; record(isNaN)"},
         {},
         {"Int 5"},
         {},
         {{"isNaN", "absent"}}},
        {"function declarations are hoisted into the context",
         {"record(twice(2))\nfunction twice(n) { return n * 2 }", "record(twice(5))"},
         {},
         {"Int 4", "Int 10"},
         {},
         {{"twice", "Function"}}},
        {"declared functions resolve names through the motion's scope",
         {"function hit() { hits = hits + 1; return count }\nhit(); hit(); record(hits, hit())"},
         {{"hits", Value(0)}},
         {"Int 2", "Int 0"}},

        // 6. Commands: counts, defaults, conversions.
        {"missing arguments take defaults; a text without one stays undefined",
         {"cmd()"},
         {},
         {"Undefined", "Int 7", "Bool true", "Undefined"}},
        {"arguments are converted to the parameter types",
         {"cmd(5, '5', 0, [1])", "cmd(null, true, 'no', 'x')"},
         {},
         {"String:5", "Int 5", "Bool false", "Array [1]", "Null", "Int 1", "Bool true", "String:x"}},
        {"too many arguments are an error naming the command",
         {"record(1)\ncmd(1, 2, 3, 4, 5)"},
         {},
         {"Int 1"},
         {"runtime motion 0, line 2: cmd: takes at most 4 arguments, 5 given"}},

        // 7. No exception handling, no classes.
        {"try/catch is a syntax error and nothing runs",
         {"record(1)\ntry { record(2) } catch (e) { record(3) }"},
         {},
         {},
         {"syntax motion 0, line 2: SyntaxError: 'try' is not allowed"}},
        {"class is a syntax error",
         {"record(1)\n\nclass A {}"},
         {},
         {},
         {"syntax motion 0, line 3: SyntaxError: 'class' is not allowed"}},
        {"finally is a syntax error",
         {"finally"},
         {},
         {},
         {"syntax motion 0, line 1: SyntaxError: 'finally' is not allowed"}},
        {"the words are fine in texts, comments, regular expressions and as keys",
         {"record('try catch') // class\n/* finally */ record(/try/.test('try'))\nvar o = {class: 1, try: 2}; "
          "record(o.class + o.try)"},
         {},
         {"String:try catch", "Bool true", "Int 3"}},
        {"an engine syntax error reports its line, runs nothing and stores nothing",
         {"record(1)\nfunction f() {}\nrecord(2"},
         {},
         {},
         {"syntax motion 0, line 3: SyntaxError"},
         {{"f", "absent"}}},

        // Text literals.
        {"escapes in text literals",
         {"record('a\\rb', \"\\u4F60\\t\", '\\u4F60'.length, '\\uD83D\\uDE00'.length, '\\uD83D\\uDE00')"},
         {},
         {"String:a\rb", "String:你\t", "Int 1", "Int 2", "String:\xF0\x9F\x98\x80"}},
        {"a text literal may not run over a line end", {"record('a\nb')"}, {}, {}, {"syntax motion 0, line 1"}},

        // 8. The step limit.
        {"an endless loop stops, and the next evaluation runs",
         {"record(1);\n(function () { var k = 0; while (true) { k++ } })()", "record(2)"},
         {},
         {"Int 1", "Int 2"},
         {"step-limit motion 0, line 2: step limit exceeded", "ok"}},
        {"the step limit covers nested evaluations",
         {"nest('while(true){}')", "record(3)"},
         {},
         {"Int 3"},
         {"step-limit inner.xml motion 9, line 1: step limit exceeded", "ok"}},
        {"100000 control steps complete",
         {"record((function () { var n = 0; for (var i = 0; i < 50000; i++) { n += i } return n })())"},
         {},
         {"Int 1249975000"}},

        // Errors of C++ functions; registration.
        {"an exception in a C++ function keeps its message, motion and line",
         {"record(1)\nfail('bad thing')\nrecord(2)"},
         {},
         {"Int 1"},
         {"runtime motion 0, line 2: bad thing"}},
        {"registering again replaces the function",
         {"record(greet()); reregister(); record(greet())"},
         {},
         {"String:first", "String:second"}},

        // Values both ways.
        {"maps and arrays of the context are the C++ objects",
         {"list.push(3); m.k = 'v'; var alias = list; record(alias === list, list.length, m.k)"},
         {{"list", Value(Array::make({Value(1), Value(2)}))}, {"m", Value(Map::make())}},
         {"Bool true", "Int 3", "String:v"},
         {},
         {{"list", "Array [1,2,3]"}, {"m", "Map {\"k\":\"v\"}"}}},
        {"numbers, objects and dates cross over",
         {"record(1.5, -0, 2147483648, 3, {a: 1, b: [true, null]}, new Date(86400000))"},
         {},
         {"Double 1.5", "Double 0", "Double 2147483648", "Int 3", "Map {\"a\":1,\"b\":[true,null]}",
          "Date \"1970-01-02T00:00:00.000Z\""}},
    };
}

// Holds no state: the test body builds its own Fixture, so one row cannot affect the next.
class ScriptEngineCase : public testing::TestWithParam<Case> {};

TEST_P(ScriptEngineCase, Runs) {
    const Case& c = GetParam();
    Fixture f;
    for (const auto& [name, value] : c.context) f.context->set(name, value);
    std::vector<std::string> outcomes;
    // The loop goes on after a failed program on purpose. The step-limit rows rely on this to show
    // that the engine still runs the next motion.
    for (size_t i = 0; i < c.programs.size(); ++i) {
        std::exception_ptr error;
        try {
            // With an empty source name, messages start at "motion 0", whereas the nested
            // evaluations show "inner.xml motion 9".
            f.engine.evaluate(c.programs[i], f.context, f.self, {"", static_cast<int>(i)});
        } catch (const ScriptError&) {
            error = std::current_exception();
        }
        outcomes.push_back(outcomeOf(error));
    }
    EXPECT_EQ(f.records, c.records);
    for (size_t i = 0; i < outcomes.size(); ++i) {
        // A row lists outcomes for all its programs or for none; with too few, at() throws and the
        // row fails.
        std::string expected = c.outcomes.empty() ? "ok" : c.outcomes.at(i);
        EXPECT_EQ(outcomes[i].substr(0, expected.size()), expected) << "program " << i << ": " << outcomes[i];
    }
    for (const auto& [name, expected] : c.contextAfter) {
        // has() comes first so that a missing entry reads "absent" and is not confused with one
        // that holds null. Here too a prefix is enough, so "Function" matches without its details.
        EXPECT_EQ(f.context->has(name) ? describe(f.context->get(name)).substr(0, expected.size()) : "absent", expected)
            << name;
    }
    if (c.countAfter) {
        EXPECT_EQ(f.self->count, *c.countAfter);
    }
}

// A record with a cycle that a script replaces (a motion that runs again assigns its variable
// anew, or overwrites a list's element) is freed, not kept alive by its own cycle; one that the
// context still holds elsewhere stays.
TEST(ScriptEngine, ARecordWithACycleThatIsReplacedIsFreed) {
    struct Case {
        const char* name;
        const char* first;   // makes the cyclic record, reachable as `watched` afterwards
        const char* second;  // replaces it
        // Whether the watched record must be gone after the second program and the end of the
        // engine.
        bool freed;
    };
    // In each first program the record refers to itself, so its reference count cannot reach zero
    // merely because the variable changes. The second program drops the named references, watched
    // among them. In the last row other still holds the record, and freeing it there would take
    // away a value in use.
    const Case cases[] = {
        {"a variable assigned again", "var a = {}; a.self = a; a.list = [a]; watched = a",
         "var a = {}; a.self = a; watched = null", true},
        {"an element of a list", "list = [{}]; list[0].self = list[0]; watched = list[0]",
         "list[0] = 1; watched = null", true},
        {"an entry of a record", "rec = {x: []}; rec.x.push(rec.x); watched = rec.x", "rec.x = 2; watched = null",
         true},
        {"still held by another entry", "var a = {}; a.self = a; other = a; watched = a", "var a = 1; watched = null",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapPtr context = Map::make();
        // A weak pointer observes the record without keeping it alive. It points to void because
        // the record is a map in some rows and an array in the row with rec.x.
        std::weak_ptr<void> watch;
        {
            ScriptEngine engine;
            engine.evaluate(c.first, Value(context), Value());
            {
                // made is a strong reference, so it has to go out of scope before the second
                // program runs; otherwise the record could not be freed and the test would fail.
                const Value made = context->get("watched");
                watch = made.isMap() ? std::weak_ptr<void>(made.asMap()) : std::weak_ptr<void>(made.asArray());
            }
            engine.evaluate(c.second, Value(context), Value());
        }
        // The evaluator is gone too, with whatever it still held of the record.
        EXPECT_EQ(watch.expired(), c.freed);
        // The context's owner lets go of what stays, as the runner does.
        CycleCollector::release(Value(std::move(context)));
    }
}

// The context may be a reflected object instead of a map, and the this-object may be null.
TEST(ScriptEngine, ObjectContextAndNullThis) {
    Fixture f;
    auto context = std::make_shared<Counter>();
    // Since the this-object is null, count, bump and label can only come from the context object.
    // The assignment stores 5 through the property's setter and bump() makes it 6, which the C++
    // member shows as well.
    f.engine.evaluate("count = 5; bump(); record(count, label)", context, Value());
    EXPECT_EQ(f.records, (std::vector<std::string>{"Int 6", "String:counter"}));
    EXPECT_EQ(context->count, 6);
    // A new name cannot become an entry of an object whose class has no run-time members.
    EXPECT_THROW(f.engine.evaluate("fresh = 1", context, Value()), ScriptError);
    // A null context is the C++ caller's mistake, so it is reported as std::invalid_argument and
    // not as a ScriptError.
    EXPECT_THROW(f.engine.evaluate("record(1)", Value(nullptr), Value()), std::invalid_argument);
}

// A function that a motion defines lives on in the context, callable from C++, until the engine
// is gone; then calling it is an error, not a crash.
TEST(ScriptEngine, ScriptFunctionsOutliveTheirEvaluation) {
    // Declared outside the block so that it, and the function stored in it, outlast the engine.
    MapPtr context = Map::make();
    {
        Fixture f;
        f.engine.evaluate("var offset = 10\nfunction add(a, b) { return a + b + offset }", context, f.self);
        ASSERT_TRUE(context->get("add").isFunction());
        FunctionPtr add = context->get("add").asFunction();
        EXPECT_EQ(describe(add->call({Value(1), Value(2)})), "Int 13");
        // offset is looked up anew at each call: the first call gave 1 + 2 + 10 = 13, and after
        // this change from C++ the same arguments give 3.5.
        context->set("offset", Value(0.5));
        EXPECT_EQ(describe(add->call({Value(1), Value(2)})), "Double 3.5");
        try {
            // A text argument is no error, since + then joins texts. The exception awaited below
            // has to come from the evaluation that follows, as its source and motion number
            // confirm.
            add->call({Value(1), Value("x")});
            f.engine.evaluate("add(1, undefinedThing())", context, f.self, {"doc", 4});
            FAIL() << "expected a ScriptError";
        } catch (const ScriptError& e) {
            EXPECT_EQ(std::string(e.what()), "doc motion 4, line 1: ReferenceError: undefinedThing is not a function");
        }
    }
    // The engine died with the fixture at the end of the block, while the context still holds the
    // function object. Calling it has to throw.
    EXPECT_THROW(context->get("add").asFunction()->call({Value(1), Value(2)}), std::runtime_error);
}

// Test names may contain only letters, digits and underscores and must be unique, so "return ends
// the motion" becomes return_ends_the_motion. Two rows whose names differ only in punctuation
// would clash.
INSTANTIATE_TEST_SUITE_P(Evaluator, ScriptEngineCase, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string name;
                             // The cast below is needed because std::isalnum is undefined for
                             // negative values, which a plain char can have.
                             for (char ch : info.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

}  // namespace
}  // namespace platform
