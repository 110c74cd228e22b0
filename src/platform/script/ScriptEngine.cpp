/*
 * Forwards evaluation, registration and limits to one shared runtime, which holds the state
 * between calls. The exception is the building of commands, which wraps a C++ body in a function
 * that checks and converts its arguments first and needs no engine.
 */
#include "platform/script/ScriptEngine.h"

#include "platform/script/ScriptRuntime.h"

#include <stdexcept>
#include <utility>

namespace platform {

ScriptEngine::ScriptEngine() : _runtime(std::make_shared<ScriptRuntime>(DEFAULT_STEP_LIMIT, DEFAULT_HEAP_LIMIT)) {}

ScriptEngine::~ScriptEngine() = default;

void ScriptEngine::evaluate(const std::string& program, const Value& context, const Value& thisObject,
                            const ScriptSource& where) {
    _runtime->evaluate(program, context, thisObject, where);
}

ScriptPrepass::Result ScriptEngine::compile(const std::string& program, const ScriptSource& where) {
    return _runtime->compile(program, where);
}

int ScriptEngine::currentLine() const { return _runtime->currentLine(); }

bool ScriptEngine::hasGlobal(const std::string& name) const { return _runtime->hasGlobal(name); }

void ScriptEngine::registerFunction(const std::string& name, FunctionPtr fn) { _runtime->registerFunction(name, fn); }

void ScriptEngine::setStepLimit(int steps) { _runtime->setStepLimit(steps); }

void ScriptEngine::setHeapLimit(size_t bytes) { _runtime->setHeapLimit(bytes); }

size_t ScriptEngine::heapLimit() const { return _runtime->heapLimit(); }

size_t ScriptEngine::heapBytes() const { return _runtime->heapBytes(); }

void ScriptEngine::setBuiltinWorkLimit(uint64_t checks) { _runtime->setBuiltinWorkLimit(checks); }

int ScriptEngine::stepLimit() const { return _runtime->stepLimit(); }

FunctionPtr ScriptEngine::makeCommand(const std::string& name, std::vector<CommandParameter> params, CommandBody body) {
    // Read before `params` is moved into the closure below, after which its size could no longer
    // be relied on.
    int arity = static_cast<int>(params.size());
    auto call = [name, params = std::move(params), body = std::move(body)](const Value&, const ValueList& args) {
        checkArgumentCount(name, static_cast<int>(params.size()), args.size());
        ValueList converted;
        converted.reserve(params.size());
        // The loop runs over the parameters, not the arguments, so a command with three parameters
        // called with one argument still gives its body three values.
        for (size_t i = 0; i < params.size(); ++i) {
            try {
                // A null pointer marks an argument that was not passed, which is what selects the
                // default.
                converted.push_back(params[i].accept(i < args.size() ? &args[i] : nullptr));
            } catch (const std::length_error& e) {
                // Rethrown as the same type with the command's name in front, since the parameter
                // knows only its own name. Other exceptions pass through unchanged.
                throw std::length_error(name + ": " + e.what());
            }
        }
        return body(converted);
    };
    return Function::make(name, std::move(call), arity);
}

}  // namespace platform
