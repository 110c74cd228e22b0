// The statement evaluator: runs a motion's statements (ECMAScript syntax) against a context and a
// this-object, and keeps the functions registered for every later evaluation.
#pragma once

#include "platform/core/Value.h"
#include "platform/script/CommandParameter.h"
#include "platform/script/ScriptError.h"
#include "platform/script/ScriptPrepass.h"
#include "platform/script/ScriptSource.h"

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
class ScriptEngine {
public:
    // The evaluator counts the engine's execution-timeout hook, which it calls once per
    // INSTRUCTIONS_PER_HOOK_CALL bytecode instructions. A control step of the statement language
    // (a block of straight-line statements) takes at most about INSTRUCTIONS_PER_STEP
    // instructions, so CONTROL_STEP_LIMIT steps fit in DEFAULT_STEP_LIMIT hook calls; the first
    // interval of an evaluation may be cut short, hence one more.
    static constexpr int CONTROL_STEP_LIMIT = 100000;
    static constexpr int INSTRUCTIONS_PER_STEP = 20;
    static constexpr int INSTRUCTIONS_PER_HOOK_CALL = 256 * 1024;
    static constexpr int DEFAULT_STEP_LIMIT =
        (CONTROL_STEP_LIMIT * INSTRUCTIONS_PER_STEP + INSTRUCTIONS_PER_HOOK_CALL - 1) / INSTRUCTIONS_PER_HOOK_CALL + 1;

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

    // The step limit in calls of the execution-timeout hook, counted from the start of the
    // outermost evaluation (nested ones included). Past it the evaluation stops with a
    // ScriptError whose isStepLimit() is true.
    void setStepLimit(int hookCalls);
    int stepLimit() const;

    // A function that takes the declared parameters by position: missing trailing arguments take
    // their defaults, each argument is converted to its parameter's type (CommandParameter::accept), and
    // more arguments than parameters are an error naming the command and both counts. `body`
    // receives exactly one argument per parameter.
    static FunctionPtr makeCommand(const std::string& name, std::vector<CommandParameter> params, CommandBody body);

private:
    std::shared_ptr<ScriptRuntime> _runtime;
};

}  // namespace platform
