// The statement evaluator: runs a motion's statements (ECMAScript syntax) against a context and a
// this-object, and keeps the functions registered for every later evaluation.
#pragma once

#include "platform/core/Value.h"
#include "platform/script/CommandParameter.h"
#include "platform/script/ScriptError.h"
#include "platform/script/ScriptPrepass.h"
#include "platform/script/ScriptSource.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class ScriptRuntime;

// How a name resolves: reading looks at the context's own entries, then the this-object's public
// members (properties, methods bound to it, run-time members), then the global table (the
// standard globals and the registered functions); a name found nowhere reads as null. Assigning
// (and `var`) stores into the first of those three that has the name, else into a new context
// entry; function declarations of the motion are stored in the context before its first
// statement. `this` is the this-object. `try`, `catch`, `finally` and `class` are syntax errors,
// and `case` labels match by loose equality.
//
// Maps and arrays (and objects) reach scripts as views onto the C++ values, so what a script
// changes in them is changed for C++ too; within an evaluation the same C++ value is always the
// same script value. Evaluations nest: a registered function may evaluate again.
//
// Errors reach the caller as ScriptError: syntax errors before anything ran, run-time errors
// with the line where they happened, and an exception from a registered function with its own
// message (a ScriptError from a nested evaluation arrives as it was).
//
// Every evaluation is bounded, counted from the start of the outermost one (nested ones
// included): its control steps (see setStepLimit), the script heap (see setHeapLimit) and the
// recursion inside built-in functions, which bounds a backtracking regular expression. Past a
// bound the evaluation stops with a ScriptError whose isLimit() is true and whose message names
// the bound; the engine stays usable. Values that scripts handed to C++ and that C++ did not
// keep give up their cycles when the outermost evaluation ends (see CycleCollector).
class ScriptEngine {
public:
    static constexpr int DEFAULT_STEP_LIMIT = 100000;
    static constexpr size_t DEFAULT_HEAP_LIMIT = size_t(64) << 20;
    // About a second of a catastrophically backtracking regular expression on this kind of
    // machine, and far more than any built-in call of a story needs.
    static constexpr uint64_t DEFAULT_BUILTIN_WORK_LIMIT = 10000000;

    using CommandBody = std::function<Value(const ValueList& args)>;

    ScriptEngine();
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    // Runs `program`. `context` is a Map or an Object; `thisObject` an Object, a Map or null.
    // Throws ScriptError; std::invalid_argument for a context of another kind.
    void evaluate(const std::string& program, const Value& context, const Value& thisObject,
                  const ScriptSource& where = {});

    // Compiles `program` as evaluate would, running none of it, and gives what the pre-pass
    // found in it (its calls, case labels and declared functions). Throws ScriptError for a
    // syntax error, exactly as evaluate would.
    ScriptPrepass::Result compile(const std::string& program, const ScriptSource& where = {});

    // The line, within its motion's text, of the statement being run: while a registered
    // function runs, the line of its call. 0 outside an evaluation.
    int currentLine() const;

    // Whether the global table has `name`: a standard global (parseInt, Math, ...) or a
    // registered function.
    bool hasGlobal(const std::string& name) const;

    // Makes `fn` callable as `name` from every later evaluation, replacing an earlier function of
    // that name. A call with more arguments than the function's arity is a run-time error.
    void registerFunction(const std::string& name, FunctionPtr fn);

    // The step limit in control steps: one for each pass of a loop (each test of its condition),
    // each `if` and `switch` reached and each call of a script function, so a block of
    // straight-line statements counts once however long it is. Past it the evaluation stops with
    // a ScriptError whose isStepLimit() is true.
    void setStepLimit(int steps);
    int stepLimit() const;

    // The most the script heap may hold, in bytes. Compiling and running both allocate from it;
    // what the heap holds between evaluations (registered functions, compiled motions, script
    // functions kept by C++) counts too.
    void setHeapLimit(size_t bytes);
    size_t heapLimit() const;
    size_t heapBytes() const;  // what the heap holds now
    // The most native recursion checks that built-in functions may make in one evaluation.
    void setBuiltinWorkLimit(uint64_t checks);

    // A function that takes the declared parameters by position: missing trailing arguments take
    // their defaults, each argument is converted to its parameter's type (CommandParameter::accept), and
    // more arguments than parameters are an error naming the command and both counts. `body`
    // receives exactly one argument per parameter.
    static FunctionPtr makeCommand(const std::string& name, std::vector<CommandParameter> params, CommandBody body);

private:
    std::shared_ptr<ScriptRuntime> _runtime;
};

}  // namespace platform
