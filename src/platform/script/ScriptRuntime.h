// The evaluator's engine side: one Duktape heap, the bridge between its values and ours, and the
// scope through which a motion's names resolve. ScriptEngine is its public face.
#pragma once

#include "platform/core/Value.h"
#include "platform/script/ScriptError.h"
#include "platform/script/ScriptPrepass.h"
#include "platform/script/ScriptSource.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct duk_hthread;

namespace platform {

class ScriptRuntime : public std::enable_shared_from_this<ScriptRuntime> {
public:
    // Use make_shared: script functions handed to C++ hold the runtime weakly.
    ScriptRuntime(int stepLimit, size_t heapLimit);
    ~ScriptRuntime();
    ScriptRuntime(const ScriptRuntime&) = delete;
    ScriptRuntime& operator=(const ScriptRuntime&) = delete;

    void evaluate(const std::string& program, const Value& context, const Value& thisObject, const ScriptSource& where);
    void registerFunction(const std::string& name, const FunctionPtr& fn);
    ScriptPrepass::Result compile(const std::string& program, const ScriptSource& where);
    int currentLine() const;
    bool hasGlobal(const std::string& name) const;
    void setStepLimit(int steps) { _stepLimit = steps; }
    int stepLimit() const { return _stepLimit; }
    void setHeapLimit(size_t bytes) { _heapLimit = bytes; }
    size_t heapLimit() const { return _heapLimit; }
    size_t heapBytes() const { return _heapBytes; }
    void setBuiltinWorkLimit(uint64_t checks) { _builtinWorkLimit = checks; }

    // Called by the engine's execution-timeout hook and its native stack check (through the
    // runtime whose evaluation runs on this thread); true stops the running program.
    bool onTimeoutCheck();
    bool onNativeCheck();
    static ScriptRuntime* running();

private:
    struct ScopeData;
    struct Compiled;
    struct Frame;
    class FrameGuard;
    struct EvaluateCall;
    struct ScriptCall;
    struct ErrorReport;
    struct ScriptFunctionRef;

    using duk_context = duk_hthread;
    using NativeResult = int;

    static ScriptRuntime& from(duk_context* ctx);

    // Evaluation and calls of script functions from C++.
    std::shared_ptr<Compiled> compiledFor(const std::string& program, Frame& frame);
    static NativeResult protectedCompile(duk_context* ctx, void* udata);
    static NativeResult protectedEvaluate(duk_context* ctx, void* udata);
    static NativeResult protectedCallScript(duk_context* ctx, void* udata);
    static NativeResult protectedRegister(duk_context* ctx, void* udata);
    static NativeResult protectedCleanup(duk_context* ctx, void* udata);
    Value callScriptFunction(uint64_t id, const Value& thisValue, const ValueList& args);
    void releaseScriptFunction(uint64_t id, const Function* fn);
    void endOutermostFrame();

    // Errors.
    template <class Body>
    static NativeResult guarded(duk_context* ctx, Body&& body);
    [[noreturn]] void throwHostFailure(std::exception_ptr failure, const std::string& message);
    std::exception_ptr errorAtTop(const Frame& frame, bool compiling);
    static NativeResult protectedInspectError(duk_context* ctx, void* udata);
    static NativeResult onErrorThrow(duk_context* ctx);
    static int innermostScriptLine(duk_context* ctx);
    ScriptError limitError(const std::string& document, int motion) const;
    std::string nameUncalledFunction(const std::string& message, const Frame& frame, int line) const;

    // Values both ways.
    void pushValue(const Value& v);
    Value toValue(int idx, int depth = 0);
    void pushText(std::string_view utf8);
    std::string textAt(int idx);
    std::string keyAt(int idx);  // a trap's property key (index 1) as text
    void pushHostReference(const Value& v);
    void pushHostFunction(const Value& fn);
    void pushBoundMethod(const ObjectPtr& object, const std::string& name);
    Value wrapScriptFunction(int idx);
    void remember(const void* hostId, int idx);
    template <class T>
    void attachRef(int idx, const char* key, std::unique_ptr<T> pointer);

    // Members of host values (the context, the this-object, host objects in scripts).
    static bool hostHas(const Value& host, std::string_view name);
    bool pushHostMember(const Value& host, std::string_view name);
    void setHostMember(const Value& host, std::string_view name, const Value& value);
    bool pushInherited(int targetIdx);

    // Natives: traps of the scope and host proxies, host functions, hooks.
    static NativeResult scopeHas(duk_context* ctx);
    static NativeResult scopeGet(duk_context* ctx);
    static NativeResult scopeSet(duk_context* ctx);
    static NativeResult scopeDelete(duk_context* ctx);
    static NativeResult hostGet(duk_context* ctx);
    static NativeResult mapSet(duk_context* ctx);
    static NativeResult mapHas(duk_context* ctx);
    static NativeResult mapDelete(duk_context* ctx);
    static NativeResult mapKeys(duk_context* ctx);
    static NativeResult arrayGet(duk_context* ctx);
    static NativeResult arraySet(duk_context* ctx);
    static NativeResult arrayHas(duk_context* ctx);
    static NativeResult arrayDelete(duk_context* ctx);
    static NativeResult arrayKeys(duk_context* ctx);
    static NativeResult objectSet(duk_context* ctx);
    static NativeResult objectHas(duk_context* ctx);
    static NativeResult objectDelete(duk_context* ctx);
    static NativeResult objectKeys(duk_context* ctx);
    static NativeResult callHostFunction(duk_context* ctx);
    static NativeResult callBoundMethod(duk_context* ctx);
    static NativeResult looseEquals(duk_context* ctx);
    static NativeResult xmlToString(duk_context* ctx);
    static NativeResult finalizeRefs(duk_context* ctx);
    static NativeResult countStep(duk_context* ctx);
    void pushOwnKeys(const std::vector<std::string>& keys);

    // The heap's allocator: every block carries its size, so the heap's total is known and kept
    // under the limit.
    static void* allocate(void* udata, size_t size);
    static void* reallocate(void* udata, void* block, size_t size);
    static void release(void* udata, void* block);
    bool admit(size_t grow);

    void setUpHeap();
    void* makeHandler(const char* stashKey, NativeResult (*get)(duk_context*), NativeResult (*set)(duk_context*),
                      NativeResult (*has)(duk_context*), NativeResult (*del)(duk_context*),
                      NativeResult (*keys)(duk_context*));
    void* stashObject(const char* key, bool array = false);

    // Which bound stopped the running evaluation; once set, the engine's hooks keep answering
    // "stop" until the outermost frame ends, so the error unwinds through nested evaluations.
    enum class Limit { None, Steps, Memory, BuiltinWork };

    duk_context* _ctx = nullptr;
    int _stepLimit;
    size_t _heapLimit;
    size_t _heapBytes = 0;
    uint64_t _builtinWorkLimit;
    uint64_t _steps = 0;        // control steps of the outermost evaluation, nested ones included
    uint64_t _builtinWork = 0;  // native checks of the outermost evaluation
    size_t _allocated = 0;      // bytes the outermost evaluation allocated, freed or not
    bool _memoryRefused = false;
    size_t _refusedBytes = 0;  // the largest request refused in the outermost evaluation
    size_t _reserveUsed = 0;   // taken past a bound to report it (see admit())
    bool _reporting = false;   // describing an error: the heap limit does not apply
    Limit _limitHit = Limit::None;
    ScriptRuntime* _previousRunning = nullptr;
    int _lastThrowLine = 0;
    std::vector<Frame*> _frames;

    // Engine objects that live as long as the heap (kept reachable from the global stash).
    void* _scopeHandler = nullptr;
    void* _mapHandler = nullptr;
    void* _arrayHandler = nullptr;
    void* _objectHandler = nullptr;
    void* _finalizer = nullptr;
    void* _looseEquals = nullptr;
    void* _stepFunction = nullptr;
    void* _dateConstructor = nullptr;
    void* _xmlPrototype = nullptr;
    void* _functionStash = nullptr;  // script functions held by C++ values, by id
    void* _compiledStash = nullptr;  // compiled motions, by cache key
    void* _keepAlive = nullptr;      // the objects of the identity tables below
    void* _globalObject = nullptr;

    // Identity within an outermost evaluation: the same host reference gives the same script
    // value, and the same script object converts to the same host value.
    std::unordered_map<const void*, void*> _hostToScript;
    std::unordered_map<void*, Value> _scriptToHost;
    uint32_t _keepAliveCount = 0;
    // Host exceptions travelling through script frames, by the id their script error carries.
    std::unordered_map<uint64_t, std::exception_ptr> _hostFailures;
    uint64_t _nextFailureId = 1;

    // The Functions made for script functions, with their stash ids. An entry whose Function is
    // gone (a copy of it may still hold the script function) does not stand for a later Function
    // at the same address.
    struct ScriptFunctionEntry {
        uint64_t id;
        std::weak_ptr<const Function> function;
    };
    std::unordered_map<const Function*, ScriptFunctionEntry> _scriptFunctionIds;
    std::vector<uint64_t> _releasedFunctions;  // deleted from the stash at the next safe point
    uint64_t _nextFunctionId = 1;

    std::unordered_map<std::string, std::shared_ptr<Compiled>> _compiled;
    uint64_t _nextCompiledId = 1;
};

}  // namespace platform
