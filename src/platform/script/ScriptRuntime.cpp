// Sections:
//   1. Hidden keys, internal types and the engine's hooks
//   2. Heap set-up and tear-down
//   3. Frames and the step limit
//   4. Evaluation, compiled motions, registration and calls of script functions
//   5. Errors: host failures, the throw hook, reports
//   6. Values both ways
//   7. Members of host values
//   8. The scope proxy
//   9. Proxies over maps, arrays and objects
//  10. Host functions, bound methods and helpers
//
// Every native entry point (trap, host function) runs its C++ inside guarded(): a C++ exception
// must never unwind through the engine's frames, so it is parked in _hostFailures and travels as
// a script error that carries its id, and the evaluation that catches that error rethrows the
// original. Script errors are C++ exceptions of the engine's own (DUK_USE_CPP_EXCEPTIONS) and pass
// through our frames untouched, running destructors on the way.
#include "platform/script/ScriptRuntime.h"

#include "platform/core/CycleCollector.h"
#include "platform/core/Object.h"
#include "platform/script/CommandParameter.h"
#include "platform/script/ScriptConversions.h"
#include "platform/script/ScriptEngine.h"

#include "duktape.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <type_traits>

static_assert(std::is_same_v<duk_ret_t, int> && std::is_same_v<duk_idx_t, int>,
              "ScriptRuntime.h declares natives with int results and indices");

// ---- 1. Hidden keys, internal types and the engine's hooks --------------------------------------

namespace {

// Hidden symbols are never seen by scripts, and reading one through a proxy goes to its target
// without calling a trap.
constexpr const char* REF_KEY = DUK_HIDDEN_SYMBOL("hbRef");          // Value*: the host reference
constexpr const char* BOUND_KEY = DUK_HIDDEN_SYMBOL("hbBound");      // Value*: a bound method's object
constexpr const char* METHOD_KEY = DUK_HIDDEN_SYMBOL("hbMethod");    // a bound method's name
constexpr const char* SCOPE_KEY = DUK_HIDDEN_SYMBOL("hbScope");      // std::shared_ptr<ScopeData>*
constexpr const char* FAILURE_KEY = DUK_HIDDEN_SYMBOL("hbFailure");  // id of a parked host failure

constexpr int MAX_CONVERSION_DEPTH = 200;
constexpr size_t MAX_ARRAY_LENGTH = size_t(1) << 24;
constexpr size_t COMPILE_CACHE_SIZE = 512;
constexpr size_t UNRESOLVED_NAMES_KEPT = 8;
// Each heap block starts with its size; the header keeps the block's alignment.
constexpr size_t BLOCK_HEADER = alignof(std::max_align_t);
constexpr size_t ALLOCATION_FACTOR = 8;
// What an evaluation that crossed a memory bound may still take, at least, to make its error and
// find the line it was at; a sixteenth of the heap limit when that is more. The engine collects
// garbage before each retry of the refused request, and that takes some of it.
constexpr size_t REPORT_RESERVE = size_t(1) << 20;

// The runtime whose evaluation runs on this thread (the native stack check has no argument).
thread_local platform::ScriptRuntime* t_running = nullptr;

std::string describeBytes(size_t bytes) {
    constexpr size_t MIB = size_t(1) << 20;
    return bytes % MIB == 0 ? std::to_string(bytes / MIB) + " MiB" : std::to_string(bytes) + " bytes";
}

// Raises a script error. The engine's header leaves the noreturn attribute out for GCC 5 and
// later, though its raising functions never return.
[[noreturn]] void raise(duk_hthread* ctx, duk_errcode_t code, const char* message) {
    duk_error_raw(ctx, code, __FILE__, __LINE__, "%s", message);
    __builtin_unreachable();
}

// A canonical array index ("0", "17"; not "017" or "-1").
std::optional<size_t> arrayIndex(std::string_view key) {
    if (key.empty() || key.size() > 10 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
    size_t n = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<size_t>(c - '0');
    }
    if (n >= 0xFFFFFFFFu) return std::nullopt;
    return n;
}

}  // namespace

// The engine calls these through the macros of the generated duk_config.h.
extern "C" int huabenScriptTimeoutCheck(void* udata) {
    return udata && static_cast<platform::ScriptRuntime*>(udata)->onTimeoutCheck() ? 1 : 0;
}

extern "C" int huabenScriptNativeCheck(void) {
    platform::ScriptRuntime* rt = platform::ScriptRuntime::running();
    return rt && rt->onNativeCheck() ? 1 : 0;
}

extern "C" double huabenScriptDateNow(void) {
    try {
        return platform::Date::now()->time;
    } catch (const std::exception&) {
        using namespace std::chrono;
        return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
    }
}

namespace platform {

namespace {

// A context or this-object as a scope holds it. Maps and objects are held weakly: a function that
// a motion declares is stored in its context and keeps its scope alive, so a strong reference
// back would keep the context (and everything in it) alive for ever.
class WeakHost {
public:
    explicit WeakHost(const Value& v) {
        if (v.isMap()) {
            _map = v.asMap();
        } else if (v.isObject()) {
            _object = v.asObject();
        } else {
            _plain = v;
        }
        _type = v.type();
    }
    Value lock() const {
        if (_type == ValueType::Map) {
            auto m = _map.lock();
            return m ? Value(m) : Value();
        }
        if (_type == ValueType::Object) {
            auto o = _object.lock();
            return o ? Value(o) : Value();
        }
        return _plain;
    }

private:
    ValueType _type;
    std::weak_ptr<Map> _map;
    std::weak_ptr<Object> _object;
    Value _plain;
};

}  // namespace

struct ScriptRuntime::ScopeData {
    ScopeData(const Value& context, const Value& self) : context(context), thisObject(self) {}
    WeakHost context;
    WeakHost thisObject;
    std::vector<std::string> unresolved;  // the latest names found nowhere, newest last
};

struct ScriptRuntime::Compiled {
    ScriptPrepass::Result prepared;
    void* mainFunction = nullptr;
    void* hoistFunction = nullptr;  // null when the motion declares no functions
};

struct ScriptRuntime::Frame {
    ScriptSource where;
    std::shared_ptr<Compiled> compiled;  // null for calls that run no motion
    std::shared_ptr<ScopeData> scope;
};

class ScriptRuntime::FrameGuard {
public:
    FrameGuard(ScriptRuntime& runtime, ScriptSource where, std::shared_ptr<Compiled> compiled) : _runtime(runtime) {
        frame.where = std::move(where);
        frame.compiled = std::move(compiled);
        runtime._lastThrowLine = 0;
        if (runtime._frames.empty()) {
            runtime._steps = 0;
            runtime._builtinWork = 0;
            runtime._allocated = 0;
            runtime._memoryRefused = false;
            runtime._refusedBytes = 0;
            runtime._reserveUsed = 0;
            runtime._previousRunning = t_running;
            t_running = &runtime;
        }
        runtime._frames.push_back(&frame);
    }
    ~FrameGuard() {
        _runtime._frames.pop_back();
        if (_runtime._frames.empty()) {
            t_running = _runtime._previousRunning;
            _runtime.endOutermostFrame();
        }
    }
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;

    Frame frame;

private:
    ScriptRuntime& _runtime;
};

// A script function held by a host value (a Function). It stays in the function stash until the
// last host value that holds it is gone.
struct ScriptRuntime::ScriptFunctionRef {
    ScriptFunctionRef(std::weak_ptr<ScriptRuntime> r, uint64_t i) : runtime(std::move(r)), id(i) {}
    ~ScriptFunctionRef() {
        if (auto rt = runtime.lock()) rt->releaseScriptFunction(id, owner);
    }
    Value call(const Value& self, const ValueList& args) const {
        auto rt = runtime.lock();
        if (!rt) throw std::runtime_error("a script function was called after its script engine was destroyed");
        return rt->callScriptFunction(id, self, args);
    }

    std::weak_ptr<ScriptRuntime> runtime;
    uint64_t id;
    const Function* owner = nullptr;
};

struct ScriptRuntime::EvaluateCall {
    ScriptRuntime* runtime;
    Frame* frame;
    const Value& context;
    const Value& thisObject;
};

struct ScriptRuntime::ScriptCall {
    explicit ScriptCall(ScriptRuntime* r) : runtime(r) {}
    ScriptRuntime* runtime;
    uint64_t functionId = 0;
    const Value* thisValue = nullptr;
    const ValueList* args = nullptr;
    Value result;
    // Registration and compilation use the same record.
    const std::string* name = nullptr;
    Compiled* compiled = nullptr;
    std::string cacheKey;
    bool resetCache = false;
};

struct ScriptRuntime::ErrorReport {
    explicit ErrorReport(ScriptRuntime* r) : runtime(r) {}
    ScriptRuntime* runtime;
    std::string message;
    uint64_t failureId = 0;
};

ScriptRuntime& ScriptRuntime::from(duk_context* ctx) {
    duk_memory_functions functions;
    duk_get_memory_functions(ctx, &functions);
    return *static_cast<ScriptRuntime*>(functions.udata);
}

// ---- 2. Heap set-up and tear-down ---------------------------------------------------------------

ScriptRuntime::ScriptRuntime(int stepLimit, size_t heapLimit)
    : _stepLimit(stepLimit), _heapLimit(heapLimit), _builtinWorkLimit(ScriptEngine::DEFAULT_BUILTIN_WORK_LIMIT) {
    _ctx = duk_create_heap(allocate, reallocate, release, this, nullptr);
    if (!_ctx) throw std::runtime_error("ScriptEngine: cannot create the script heap");
    auto setUp = [](duk_context* ctx, void*) -> duk_ret_t {
        from(ctx).setUpHeap();
        return 0;
    };
    if (duk_safe_call(_ctx, setUp, nullptr, 0, 1) != DUK_EXEC_SUCCESS) {
        std::string message = duk_safe_to_string(_ctx, -1);
        duk_destroy_heap(_ctx);
        throw std::runtime_error("ScriptEngine: cannot set up the script heap: " + message);
    }
    duk_pop(_ctx);
}

ScriptRuntime::~ScriptRuntime() {
    // Runs the finalizers, which release every host value that scripts still held.
    duk_destroy_heap(_ctx);
}

// Besides what the heap holds, an evaluation may allocate at most ALLOCATION_FACTOR times the
// limit in all: a built-in that builds its result by repeated copying (joining a huge sparse
// array) would otherwise run for minutes before it holds too much.
//
// The engine makes the error of a refused request from the same heap, and the line of the error
// is found with a few allocations more; past the bound, every one of them would be refused as
// well (always so once the evaluation has allocated its all), and the error would come without
// its line. So past a bound, requests smaller than the largest one refused are taken from
// REPORT_RESERVE: the request that crossed the bound, and the engine's retries of it after
// collecting garbage, stay refused.
bool ScriptRuntime::admit(size_t grow) {
    // Only evaluations are bounded: setting up and tearing down the heap always proceeds.
    if (_frames.empty() || _reporting) return true;
    if (_heapBytes + grow <= _heapLimit && _allocated + grow <= _heapLimit * ALLOCATION_FACTOR) {
        _allocated += grow;
        return true;
    }
    if (grow < _refusedBytes && _reserveUsed + grow <= std::max(REPORT_RESERVE, _heapLimit / 16)) {
        _reserveUsed += grow;
        return true;
    }
    _memoryRefused = true;
    _refusedBytes = std::max(_refusedBytes, grow);
    return false;
}

void* ScriptRuntime::allocate(void* udata, size_t size) {
    auto& rt = *static_cast<ScriptRuntime*>(udata);
    if (size > SIZE_MAX - BLOCK_HEADER || !rt.admit(size)) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(BLOCK_HEADER + size));
    if (!block) return nullptr;
    *reinterpret_cast<size_t*>(block) = size;
    rt._heapBytes += size;
    return block + BLOCK_HEADER;
}

void* ScriptRuntime::reallocate(void* udata, void* pointer, size_t size) {
    if (!pointer) return allocate(udata, size);
    auto& rt = *static_cast<ScriptRuntime*>(udata);
    auto* block = static_cast<unsigned char*>(pointer) - BLOCK_HEADER;
    const size_t old = *reinterpret_cast<size_t*>(block);
    if (size > SIZE_MAX - BLOCK_HEADER || (size > old && !rt.admit(size - old))) return nullptr;
    auto* moved = static_cast<unsigned char*>(std::realloc(block, BLOCK_HEADER + size));
    if (!moved) return nullptr;
    *reinterpret_cast<size_t*>(moved) = size;
    rt._heapBytes = rt._heapBytes - old + size;
    return moved + BLOCK_HEADER;
}

void ScriptRuntime::release(void* udata, void* pointer) {
    if (!pointer) return;
    auto& rt = *static_cast<ScriptRuntime*>(udata);
    auto* block = static_cast<unsigned char*>(pointer) - BLOCK_HEADER;
    rt._heapBytes -= *reinterpret_cast<size_t*>(block);
    std::free(block);
}

void* ScriptRuntime::stashObject(const char* key, bool array) {
    if (array) {
        duk_push_array(_ctx);
    } else {
        duk_push_object(_ctx);
    }
    duk_push_global_stash(_ctx);
    duk_dup(_ctx, -2);
    duk_put_prop_string(_ctx, -2, key);
    duk_pop(_ctx);
    void* p = duk_get_heapptr(_ctx, -1);
    duk_pop(_ctx);
    return p;
}

void* ScriptRuntime::makeHandler(const char* stashKey, NativeResult (*get)(duk_context*),
                                 NativeResult (*set)(duk_context*), NativeResult (*has)(duk_context*),
                                 NativeResult (*del)(duk_context*), NativeResult (*keys)(duk_context*)) {
    void* handler = stashObject(stashKey);
    duk_push_heapptr(_ctx, handler);
    duk_push_c_function(_ctx, get, 3);
    duk_put_prop_string(_ctx, -2, "get");
    duk_push_c_function(_ctx, set, 4);
    duk_put_prop_string(_ctx, -2, "set");
    duk_push_c_function(_ctx, has, 2);
    duk_put_prop_string(_ctx, -2, "has");
    duk_push_c_function(_ctx, del, 2);
    duk_put_prop_string(_ctx, -2, "deleteProperty");
    if (keys) {
        duk_push_c_function(_ctx, keys, 1);
        duk_put_prop_string(_ctx, -2, "ownKeys");
    }
    duk_pop(_ctx);
    return handler;
}

void ScriptRuntime::setUpHeap() {
    _scopeHandler = makeHandler("hbScopeHandler", scopeGet, scopeSet, scopeHas, scopeDelete, nullptr);
    _mapHandler = makeHandler("hbMapHandler", hostGet, mapSet, mapHas, mapDelete, mapKeys);
    _arrayHandler = makeHandler("hbArrayHandler", arrayGet, arraySet, arrayHas, arrayDelete, arrayKeys);
    _objectHandler = makeHandler("hbObjectHandler", hostGet, objectSet, objectHas, objectDelete, objectKeys);
    _functionStash = stashObject("hbFunctions");
    _compiledStash = stashObject("hbCompiled");
    _keepAlive = stashObject("hbKeep", true);

    duk_push_global_object(_ctx);
    _globalObject = duk_get_heapptr(_ctx, -1);
    duk_pop(_ctx);
    duk_push_global_stash(_ctx);
    duk_push_c_function(_ctx, finalizeRefs, 2);
    _finalizer = duk_get_heapptr(_ctx, -1);
    duk_put_prop_string(_ctx, -2, "hbFinalizer");
    duk_push_c_function(_ctx, looseEquals, 2);
    _looseEquals = duk_get_heapptr(_ctx, -1);
    duk_put_prop_string(_ctx, -2, "hbLoose");
    duk_push_c_function(_ctx, countStep, 0);
    _stepFunction = duk_get_heapptr(_ctx, -1);
    duk_put_prop_string(_ctx, -2, "hbStep");
    // Scripts may assign to the global Date; conversions keep using the original.
    duk_get_global_string(_ctx, "Date");
    _dateConstructor = duk_get_heapptr(_ctx, -1);
    duk_put_prop_string(_ctx, -2, "hbDate");
    duk_push_object(_ctx);
    duk_push_c_function(_ctx, xmlToString, 0);
    duk_put_prop_string(_ctx, -2, "toString");
    _xmlPrototype = duk_get_heapptr(_ctx, -1);
    duk_put_prop_string(_ctx, -2, "hbXml");
    duk_pop(_ctx);

    // The throw hook lives on the engine's own built-in object, which the engine keeps after the
    // global binding is gone; the global table then holds the standard globals only.
    duk_get_global_string(_ctx, "Duktape");
    duk_push_c_function(_ctx, onErrorThrow, 1);
    duk_put_prop_string(_ctx, -2, "errThrow");
    duk_pop(_ctx);
    duk_push_global_object(_ctx);
    duk_del_prop_string(_ctx, -1, "Duktape");
    duk_del_prop_string(_ctx, -1, "CBOR");
    duk_pop(_ctx);
}

// ---- 3. Frames and the step limit ---------------------------------------------------------------

// Control steps are counted by the compiled motions themselves (see ScriptPrepass); the engine's
// own hooks only keep a stopped evaluation stopped while its error unwinds.
bool ScriptRuntime::onTimeoutCheck() { return !_frames.empty() && _limitHit != Limit::None; }

ScriptRuntime* ScriptRuntime::running() { return t_running; }

// The engine checks its native stack at every level of recursion inside built-ins, the
// backtracking of the regular-expression matcher among them, which no control step sees. It
// answers "stop" once: the calls that report the error (the throw hook) run the same check.
bool ScriptRuntime::onNativeCheck() {
    if (_frames.empty() || _limitHit != Limit::None || ++_builtinWork <= _builtinWorkLimit) return false;
    _limitHit = Limit::BuiltinWork;
    return true;
}

int ScriptRuntime::countStep(duk_context* ctx) {
    ScriptRuntime& rt = from(ctx);
    if (rt._limitHit == Limit::None && ++rt._steps > static_cast<uint64_t>(std::max(rt._stepLimit, 0))) {
        rt._limitHit = Limit::Steps;
    }
    if (rt._limitHit != Limit::None) raise(ctx, DUK_ERR_RANGE_ERROR, "limit exceeded");
    duk_push_true(ctx);
    return 1;
}

void ScriptRuntime::endOutermostFrame() {
    _limitHit = Limit::None;
    _hostToScript.clear();
    _hostFailures.clear();
    // Values dropped here may release script functions, which only queues their stash entries.
    // What scripts handed to C++ may be cyclic (an array holding itself given to a command that
    // only reads it); whatever C++ did not keep gives up its cycles with the table's references.
    std::vector<Value> converted;
    converted.reserve(_scriptToHost.size());
    for (auto& entry : _scriptToHost) converted.push_back(std::move(entry.second));
    _scriptToHost.clear();
    CycleCollector::release(converted);
    converted.clear();
    _keepAliveCount = 0;
    // Only running out of memory makes this fail; what it did not release waits for the next one.
    ScriptCall call{this};
    duk_safe_call(_ctx, protectedCleanup, &call, 0, 1);
    duk_pop(_ctx);
}

int ScriptRuntime::protectedCleanup(duk_context* ctx, void* udata) {
    ScriptRuntime& rt = *static_cast<ScriptCall*>(udata)->runtime;
    rt._keepAlive = rt.stashObject("hbKeep", true);
    duk_push_heapptr(ctx, rt._functionStash);
    while (!rt._releasedFunctions.empty()) {
        duk_del_prop_string(ctx, -1, std::to_string(rt._releasedFunctions.back()).c_str());
        rt._releasedFunctions.pop_back();
    }
    duk_pop(ctx);
    return 0;
}

// ---- 4. Evaluation, compiled motions, registration and calls of script functions ---------------

void ScriptRuntime::evaluate(const std::string& program, const Value& context, const Value& thisObject,
                             const ScriptSource& where) {
    if (!context.isMap() && !context.isObject()) {
        throw std::invalid_argument(
            std::string("ScriptEngine::evaluate: the context must be a map or an object, not ") +
            Value::typeName(context.type()));
    }
    // Compiling runs inside the frame, so the heap limit bounds it too.
    FrameGuard guard(*this, where, nullptr);
    guard.frame.compiled = compiledFor(program, guard.frame);
    EvaluateCall call{this, &guard.frame, context, thisObject};
    if (duk_safe_call(_ctx, protectedEvaluate, &call, 0, 1) != DUK_EXEC_SUCCESS) {
        std::exception_ptr error = errorAtTop(guard.frame, false);
        duk_pop(_ctx);
        std::rethrow_exception(error);
    }
    duk_pop(_ctx);
}

std::shared_ptr<ScriptRuntime::Compiled> ScriptRuntime::compiledFor(const std::string& program, Frame& frame) {
    if (auto it = _compiled.find(program); it != _compiled.end()) return it->second;
    auto compiled = std::make_shared<Compiled>();
    try {
        compiled->prepared = ScriptPrepass::prepare(program);
    } catch (const ScriptError& e) {
        throw e.locatedAt(frame.where.document, frame.where.motion);
    }
    ScriptCall call{this};
    call.compiled = compiled.get();
    call.cacheKey = std::to_string(_nextCompiledId++);
    call.resetCache = _compiled.size() >= COMPILE_CACHE_SIZE;
    if (call.resetCache) _compiled.clear();
    frame.compiled = compiled;
    if (duk_safe_call(_ctx, protectedCompile, &call, 0, 1) != DUK_EXEC_SUCCESS) {
        std::exception_ptr error = errorAtTop(frame, true);
        duk_pop(_ctx);
        frame.compiled = nullptr;
        std::rethrow_exception(error);
    }
    duk_pop(_ctx);
    _compiled.emplace(program, compiled);
    return compiled;
}

int ScriptRuntime::protectedCompile(duk_context* ctx, void* udata) {
    ScriptCall& call = *static_cast<ScriptCall*>(udata);
    ScriptRuntime& rt = *call.runtime;
    // Functions of a dropped cache stay alive while a running evaluation has them on its stack.
    if (call.resetCache) rt._compiledStash = rt.stashObject("hbCompiled");
    auto compile = [&](const std::string& source, const char* suffix) {
        duk_push_lstring(ctx, source.data(), source.size());
        duk_push_string(ctx, "motion");
        duk_compile(ctx, DUK_COMPILE_FUNCTION);
        void* fn = duk_get_heapptr(ctx, -1);
        duk_push_heapptr(ctx, rt._compiledStash);
        duk_swap_top(ctx, -2);
        duk_put_prop_string(ctx, -2, (call.cacheKey + suffix).c_str());
        duk_pop(ctx);
        return fn;
    };
    call.compiled->mainFunction = compile(call.compiled->prepared.mainSource, "m");
    if (!call.compiled->prepared.hoistSource.empty()) {
        call.compiled->hoistFunction = compile(call.compiled->prepared.hoistSource, "h");
    }
    return 0;
}

int ScriptRuntime::protectedEvaluate(duk_context* ctx, void* udata) {
    EvaluateCall& call = *static_cast<EvaluateCall*>(udata);
    return guarded(ctx, [&] {
        ScriptRuntime& rt = *call.runtime;
        const Compiled& compiled = *call.frame->compiled;
        // A safe call shares the caller's value stack frame, which is not empty when nested.
        const duk_idx_t main = duk_get_top(ctx);
        const duk_idx_t hoist = main + 1, self = main + 2, scopeProxy = main + 3, loose = main + 4, step = main + 5;
        duk_push_heapptr(ctx, compiled.mainFunction);
        if (compiled.hoistFunction) {
            duk_push_heapptr(ctx, compiled.hoistFunction);
        } else {
            duk_push_undefined(ctx);
        }
        rt.pushValue(call.thisObject);
        auto scope = std::make_shared<ScopeData>(call.context, call.thisObject);
        call.frame->scope = scope;
        duk_push_object(ctx);
        rt.attachRef(-1, SCOPE_KEY, std::make_unique<std::shared_ptr<ScopeData>>(scope));
        duk_push_heapptr(ctx, rt._scopeHandler);
        duk_push_proxy(ctx, 0);
        duk_push_heapptr(ctx, rt._looseEquals);
        duk_push_heapptr(ctx, rt._stepFunction);
        auto callWithScope = [&](duk_idx_t fn) {
            duk_dup(ctx, fn);
            duk_dup(ctx, self);
            duk_dup(ctx, scopeProxy);
            duk_dup(ctx, loose);
            duk_dup(ctx, step);
            duk_call_method(ctx, 3);
        };

        if (compiled.hoistFunction) {
            callWithScope(hoist);
            const auto& names = compiled.prepared.hoistedNames;
            for (size_t i = 0; i < names.size(); ++i) {
                duk_get_prop_index(ctx, -1, static_cast<duk_uarridx_t>(i));
                Value fn = rt.toValue(-1);
                duk_pop(ctx);
                rt.setHostMember(call.context, names[i], fn);
            }
            duk_pop(ctx);
        }
        callWithScope(main);
        return 0;
    });
}

void ScriptRuntime::registerFunction(const std::string& name, const FunctionPtr& fn) {
    if (!fn) throw std::invalid_argument("ScriptEngine::registerFunction: no function given for \"" + name + "\"");
    FrameGuard guard(*this, {}, nullptr);
    ScriptCall call{this};
    call.name = &name;
    call.result = Value(fn);
    if (duk_safe_call(_ctx, protectedRegister, &call, 0, 1) != DUK_EXEC_SUCCESS) {
        std::exception_ptr error = errorAtTop(guard.frame, false);
        duk_pop(_ctx);
        std::rethrow_exception(error);
    }
    duk_pop(_ctx);
}

int ScriptRuntime::protectedRegister(duk_context* ctx, void* udata) {
    ScriptCall& call = *static_cast<ScriptCall*>(udata);
    duk_push_global_object(ctx);
    call.runtime->pushText(*call.name);
    call.runtime->pushHostFunction(call.result);
    duk_put_prop(ctx, -3);
    duk_pop(ctx);
    return 0;
}

Value ScriptRuntime::callScriptFunction(uint64_t id, const Value& thisValue, const ValueList& args) {
    ScriptSource where = _frames.empty() ? ScriptSource{} : _frames.back()->where;
    FrameGuard guard(*this, std::move(where), nullptr);
    ScriptCall call{this};
    call.functionId = id;
    call.thisValue = &thisValue;
    call.args = &args;
    if (duk_safe_call(_ctx, protectedCallScript, &call, 0, 1) != DUK_EXEC_SUCCESS) {
        std::exception_ptr error = errorAtTop(guard.frame, false);
        duk_pop(_ctx);
        std::rethrow_exception(error);
    }
    duk_pop(_ctx);
    return call.result;
}

int ScriptRuntime::protectedCallScript(duk_context* ctx, void* udata) {
    ScriptCall& call = *static_cast<ScriptCall*>(udata);
    return guarded(ctx, [&] {
        ScriptRuntime& rt = *call.runtime;
        duk_require_stack(ctx, static_cast<duk_idx_t>(call.args->size()) + 4);
        duk_push_heapptr(ctx, rt._functionStash);
        duk_get_prop_string(ctx, -1, std::to_string(call.functionId).c_str());
        rt.pushValue(*call.thisValue);
        for (const Value& arg : *call.args) rt.pushValue(arg);
        duk_call_method(ctx, static_cast<duk_idx_t>(call.args->size()));
        call.result = rt.toValue(-1);
        return 0;
    });
}

void ScriptRuntime::releaseScriptFunction(uint64_t id, const Function* fn) {
    if (auto it = _scriptFunctionIds.find(fn); it != _scriptFunctionIds.end() && it->second.id == id) {
        _scriptFunctionIds.erase(it);
    }
    _releasedFunctions.push_back(id);
}

// ---- 5. Errors: host failures, the throw hook, reports ------------------------------------------

template <class Body>
int ScriptRuntime::guarded(duk_context* ctx, Body&& body) {
    std::exception_ptr failure;
    std::string message;
    try {
        return body();
    } catch (const ScriptError& e) {
        failure = std::current_exception();
        message = e.message();
    } catch (const std::exception& e) {
        failure = std::current_exception();
        message = e.what();
    }
    // Thrown outside the handler, so the engine's exception never nests in ours.
    from(ctx).throwHostFailure(failure, message);
}

void ScriptRuntime::throwHostFailure(std::exception_ptr failure, const std::string& message) {
    uint64_t id = _nextFailureId++;
    _hostFailures.emplace(id, std::move(failure));
    std::string text = ScriptConversions::toEngineText(message);
    duk_push_error_object(_ctx, DUK_ERR_ERROR, "%s", text.c_str());
    duk_push_number(_ctx, static_cast<double>(id));
    duk_put_prop_string(_ctx, -2, FAILURE_KEY);
    duk_throw_raw(_ctx);
    __builtin_unreachable();  // see raise()
}

// Records the line of the innermost script function at every throw, while the call stack is
// still there to look at.
int ScriptRuntime::onErrorThrow(duk_context* ctx) {
    from(ctx)._lastThrowLine = innermostScriptLine(ctx);
    duk_dup(ctx, 0);
    return 1;
}

// The line of the innermost script function on the call stack; 0 when there is none.
int ScriptRuntime::innermostScriptLine(duk_context* ctx) {
    int line = 0;
    for (duk_int_t level = -1;; --level) {
        duk_inspect_callstack_entry(ctx, level);
        if (duk_is_undefined(ctx, -1)) {
            duk_pop(ctx);
            break;
        }
        duk_get_prop_string(ctx, -1, "function");
        bool script = duk_is_ecmascript_function(ctx, -1);
        duk_pop(ctx);
        if (script) {
            duk_get_prop_string(ctx, -1, "lineNumber");
            line = duk_get_int(ctx, -1);
            duk_pop_2(ctx);
            break;
        }
        duk_pop(ctx);
    }
    return line;
}

ScriptPrepass::Result ScriptRuntime::compile(const std::string& program, const ScriptSource& where) {
    // A frame of its own, so the heap limit bounds a compile that runs nothing as well.
    FrameGuard guard(*this, where, nullptr);
    return compiledFor(program, guard.frame)->prepared;
}

bool ScriptRuntime::hasGlobal(const std::string& name) const {
    duk_push_global_object(_ctx);
    const bool has = duk_has_prop_lstring(_ctx, -1, name.data(), name.size()) != 0;
    duk_pop(_ctx);
    return has;
}

int ScriptRuntime::currentLine() const {
    if (_frames.empty()) return 0;
    return innermostScriptLine(_ctx);
}

int ScriptRuntime::protectedInspectError(duk_context* ctx, void* udata) {
    ErrorReport& report = *static_cast<ErrorReport*>(udata);
    const duk_idx_t error = duk_get_top(ctx) - 1;  // the frame is the caller's (see protectedEvaluate)
    if (duk_is_object(ctx, error)) {
        duk_get_prop_string(ctx, error, FAILURE_KEY);
        if (duk_is_number(ctx, -1)) report.failureId = static_cast<uint64_t>(duk_get_number(ctx, -1));
        duk_pop(ctx);
    }
    duk_safe_to_string(ctx, error);
    report.message = report.runtime->textAt(error);
    return 0;
}

std::exception_ptr ScriptRuntime::errorAtTop(const Frame& frame, bool compiling) {
    ErrorReport report{this};
    // Describing the error needs a little memory even when the evaluation ran out of it.
    _reporting = true;
    duk_dup(_ctx, -1);
    if (duk_safe_call(_ctx, protectedInspectError, &report, 1, 1) != DUK_EXEC_SUCCESS) {
        report.message = "Error: (the error could not be described)";
    }
    duk_pop(_ctx);
    _reporting = false;
    const std::string& document = frame.where.document;
    int motion = frame.where.motion;
    if (report.failureId) {
        if (auto it = _hostFailures.find(report.failureId); it != _hostFailures.end()) {
            std::exception_ptr failure = it->second;
            try {
                std::rethrow_exception(failure);
            } catch (const ScriptError&) {
                return failure;
            } catch (const std::exception& e) {
                return std::make_exception_ptr(
                    ScriptError(ScriptError::Kind::Runtime, e.what(), document, motion, _lastThrowLine));
            }
        }
    }
    // Out of memory, the engine reports "alloc failed", or a double error when even the error
    // object could not be made.
    if (_limitHit == Limit::None && _memoryRefused &&
        (report.message.find("alloc failed") != std::string::npos || report.message.starts_with("DoubleError") ||
         report.message.find("could not be described") != std::string::npos)) {
        _limitHit = Limit::Memory;
    }
    if (_limitHit != Limit::None) return std::make_exception_ptr(limitError(document, motion));
    if (compiling) {
        int line = 0;
        if (size_t at = report.message.find("(line "); at != std::string::npos) {
            line = std::atoi(report.message.c_str() + at + 6);
        }
        // An error at the end of the text is found in the closing lines that the pre-pass added.
        if (frame.compiled) line = std::min(line, frame.compiled->prepared.lineCount);
        return std::make_exception_ptr(ScriptError(ScriptError::Kind::Syntax, report.message, document, motion, line));
    }
    return std::make_exception_ptr(ScriptError(ScriptError::Kind::Runtime,
                                               nameUncalledFunction(report.message, frame, _lastThrowLine), document,
                                               motion, _lastThrowLine));
}

ScriptError ScriptRuntime::limitError(const std::string& document, int motion) const {
    switch (_limitHit) {
        case Limit::Steps:
            return ScriptError(ScriptError::Kind::StepLimit,
                               "step limit exceeded: more than " + std::to_string(_stepLimit) + " control steps",
                               document, motion, _lastThrowLine);
        case Limit::Memory: {
            const size_t allocationLimit = _heapLimit * ALLOCATION_FACTOR;
            std::string bound = _allocated > allocationLimit - _heapLimit
                                    ? "an evaluation allocates at most " + describeBytes(allocationLimit) + " in all"
                                    : "the script heap holds at most " + describeBytes(_heapLimit);
            return ScriptError(ScriptError::Kind::ResourceLimit, "memory limit exceeded: " + bound, document, motion,
                               _lastThrowLine);
        }
        case Limit::BuiltinWork:
        case Limit::None: break;
    }
    return ScriptError(ScriptError::Kind::ResourceLimit,
                       "backtracking limit exceeded: more than " + std::to_string(_builtinWorkLimit) +
                           " steps of recursion inside built-in functions (a regular expression that backtracks?)",
                       document, motion, _lastThrowLine);
}

// The engine reports a call of a name found nowhere as "null not callable"; when the line calls a
// name that was just found nowhere, the report names it.
std::string ScriptRuntime::nameUncalledFunction(const std::string& message, const Frame& frame, int line) const {
    if (message != "TypeError: null not callable" && message != "TypeError: undefined not callable") return message;
    if (!frame.compiled || !frame.scope) return message;
    const auto& callees = frame.compiled->prepared.calleesByLine;
    auto it = callees.find(line);
    if (it == callees.end()) return message;
    const auto& unresolved = frame.scope->unresolved;
    for (auto name = unresolved.rbegin(); name != unresolved.rend(); ++name) {
        if (std::find(it->second.begin(), it->second.end(), *name) != it->second.end()) {
            return "ReferenceError: " + *name + " is not a function";
        }
    }
    return message;
}

// ---- 6. Values both ways ------------------------------------------------------------------------

void ScriptRuntime::pushText(std::string_view utf8) {
    std::string text = ScriptConversions::toEngineText(utf8);
    duk_push_lstring(_ctx, text.data(), text.size());
}

std::string ScriptRuntime::textAt(int idx) {
    duk_size_t length = 0;
    const char* s = duk_get_lstring(_ctx, idx, &length);
    return s ? ScriptConversions::fromEngineText(std::string_view(s, length)) : std::string();
}

std::string ScriptRuntime::keyAt(int idx) {
    if (!duk_is_string(_ctx, idx)) duk_to_string(_ctx, idx);
    return textAt(idx);
}

// The finalizer is set first and the pointer handed over only once the object holds it: either
// step may raise (out of memory), and the pointer must then be freed here, not lost.
template <class T>
void ScriptRuntime::attachRef(int idx, const char* key, std::unique_ptr<T> pointer) {
    idx = duk_normalize_index(_ctx, idx);
    duk_push_heapptr(_ctx, _finalizer);
    duk_set_finalizer(_ctx, idx);
    duk_push_pointer(_ctx, pointer.get());
    duk_put_prop_string(_ctx, idx, key);
    pointer.release();
}

void ScriptRuntime::remember(const void* hostId, int idx) {
    void* heap = duk_get_heapptr(_ctx, idx);
    if (!heap) return;
    idx = duk_normalize_index(_ctx, idx);
    duk_push_heapptr(_ctx, _keepAlive);
    duk_dup(_ctx, idx);
    duk_put_prop_index(_ctx, -2, _keepAliveCount++);
    duk_pop(_ctx);
    if (hostId) _hostToScript[hostId] = heap;
}

void ScriptRuntime::pushValue(const Value& v) {
    duk_require_stack(_ctx, 4);
    switch (v.type()) {
        case ValueType::Undefined: duk_push_undefined(_ctx); return;
        case ValueType::Null: duk_push_null(_ctx); return;
        case ValueType::Bool: duk_push_boolean(_ctx, v.asBool()); return;
        case ValueType::Int: duk_push_int(_ctx, v.asInt()); return;
        case ValueType::Double: duk_push_number(_ctx, v.asNumber()); return;
        case ValueType::String: pushText(v.asString()); return;
        case ValueType::Date:
            duk_push_heapptr(_ctx, _dateConstructor);
            duk_push_number(_ctx, v.asDate()->time);
            duk_new(_ctx, 1);
            return;
        case ValueType::Function:
            if (auto it = _scriptFunctionIds.find(v.asFunction().get());
                it != _scriptFunctionIds.end() && !it->second.function.expired()) {
                std::string key = std::to_string(it->second.id);
                duk_push_heapptr(_ctx, _functionStash);
                duk_get_prop_string(_ctx, -1, key.c_str());
                duk_remove(_ctx, -2);
                return;
            }
            pushHostFunction(v);
            return;
        case ValueType::Array:
        case ValueType::Map:
        case ValueType::Object:
        case ValueType::Xml: pushHostReference(v); return;
    }
}

// Maps, arrays and objects become proxies onto the C++ value itself, so what a script changes is
// changed in C++; an XML document becomes an opaque object that converts back to itself.
void ScriptRuntime::pushHostReference(const Value& v) {
    if (auto it = _hostToScript.find(v.referenceId()); it != _hostToScript.end()) {
        duk_push_heapptr(_ctx, it->second);
        return;
    }
    if (v.isXml()) {
        duk_push_object(_ctx);
        duk_push_heapptr(_ctx, _xmlPrototype);
        duk_set_prototype(_ctx, -2);
        attachRef(-1, REF_KEY, std::make_unique<Value>(v));
        remember(v.referenceId(), -1);
        return;
    }
    if (v.isArray()) {
        duk_push_array(_ctx);
    } else {
        duk_push_object(_ctx);
    }
    attachRef(-1, REF_KEY, std::make_unique<Value>(v));
    duk_push_heapptr(_ctx, v.isArray() ? _arrayHandler : v.isMap() ? _mapHandler : _objectHandler);
    duk_push_proxy(_ctx, 0);
    remember(v.referenceId(), -1);
}

void ScriptRuntime::pushHostFunction(const Value& fn) {
    if (auto it = _hostToScript.find(fn.referenceId()); it != _hostToScript.end()) {
        duk_push_heapptr(_ctx, it->second);
        return;
    }
    duk_push_c_function(_ctx, callHostFunction, DUK_VARARGS);
    attachRef(-1, REF_KEY, std::make_unique<Value>(fn));
    remember(fn.referenceId(), -1);
}

void ScriptRuntime::pushBoundMethod(const ObjectPtr& object, const std::string& name) {
    duk_push_c_function(_ctx, callBoundMethod, DUK_VARARGS);
    attachRef(-1, BOUND_KEY, std::make_unique<Value>(object));
    pushText(name);
    duk_put_prop_string(_ctx, -2, METHOD_KEY);
}

Value ScriptRuntime::wrapScriptFunction(int idx) {
    idx = duk_normalize_index(_ctx, idx);
    uint64_t id = _nextFunctionId++;
    duk_push_heapptr(_ctx, _functionStash);
    duk_dup(_ctx, idx);
    duk_put_prop_string(_ctx, -2, std::to_string(id).c_str());
    duk_pop(_ctx);
    std::string name;
    if (duk_get_prop_string(_ctx, idx, "name") && duk_is_string(_ctx, -1)) name = textAt(-1);
    duk_pop(_ctx);
    auto ref = std::make_shared<ScriptFunctionRef>(weak_from_this(), id);
    FunctionPtr fn = Function::make(
        name, [ref](const Value& self, const ValueList& args) { return ref->call(self, args); }, -1);
    ref->owner = fn.get();
    _scriptFunctionIds[fn.get()] = {id, fn};
    Value result(fn);
    remember(nullptr, idx);
    if (void* heap = duk_get_heapptr(_ctx, idx)) _scriptToHost.emplace(heap, result);
    return result;
}

Value ScriptRuntime::toValue(int idx, int depth) {
    duk_context* ctx = _ctx;
    idx = duk_normalize_index(ctx, idx);
    switch (duk_get_type(ctx, idx)) {
        case DUK_TYPE_NULL: return Value(nullptr);
        case DUK_TYPE_BOOLEAN: return Value(static_cast<bool>(duk_get_boolean(ctx, idx)));
        case DUK_TYPE_NUMBER: return ScriptConversions::numberValue(duk_get_number(ctx, idx));
        case DUK_TYPE_STRING: return Value(textAt(idx));
        case DUK_TYPE_LIGHTFUNC: return wrapScriptFunction(idx);
        case DUK_TYPE_OBJECT: break;
        default:  // undefined, and buffers and pointers, which have no host counterpart
            return Value();
    }
    duk_require_stack(ctx, 8);
    if (duk_get_prop_string(ctx, idx, REF_KEY)) {
        auto* ref = static_cast<Value*>(duk_get_pointer(ctx, -1));
        duk_pop(ctx);
        if (ref) return *ref;
    } else {
        duk_pop(ctx);
    }
    if (duk_get_prop_string(ctx, idx, SCOPE_KEY)) {
        auto* scope = static_cast<std::shared_ptr<ScopeData>*>(duk_get_pointer(ctx, -1));
        duk_pop(ctx);
        if (scope) return (*scope)->thisObject.lock();
    } else {
        duk_pop(ctx);
    }
    void* heap = duk_get_heapptr(ctx, idx);
    // The global object is what `this` is in sloppy mode where there is no this-object (and in
    // plain calls); it stands for none rather than being copied whole.
    if (heap == _globalObject) return Value(nullptr);
    if (auto it = _scriptToHost.find(heap); it != _scriptToHost.end()) return it->second;
    if (duk_is_function(ctx, idx)) return wrapScriptFunction(idx);
    if (depth >= MAX_CONVERSION_DEPTH) raise(ctx, DUK_ERR_RANGE_ERROR, "value nested too deeply to hand to the host");

    duk_push_heapptr(ctx, _dateConstructor);
    bool isDate = duk_instanceof(ctx, idx, -1);
    duk_pop(ctx);
    if (isDate) {
        duk_dup(ctx, idx);
        double time = duk_to_number(ctx, -1);
        duk_pop(ctx);
        return Value(Date::make(time));
    }
    // Registered before the members are converted, so cycles and shared parts keep their shape.
    auto record = [&](const Value& result) {
        remember(nullptr, idx);
        _scriptToHost.emplace(heap, result);
    };
    if (duk_is_array(ctx, idx)) {
        ArrayPtr array = Array::make();
        Value result(array);
        record(result);
        auto length = static_cast<size_t>(duk_get_length(ctx, idx));
        if (length > MAX_ARRAY_LENGTH) raise(ctx, DUK_ERR_RANGE_ERROR, "array too long to hand to the host");
        array->elements.reserve(length);
        for (size_t i = 0; i < length; ++i) {
            duk_get_prop_index(ctx, idx, static_cast<duk_uarridx_t>(i));
            array->elements.push_back(toValue(-1, depth + 1));
            duk_pop(ctx);
        }
        duk_enum(ctx, idx, DUK_ENUM_OWN_PROPERTIES_ONLY);
        while (duk_next(ctx, -1, 1)) {
            std::string key = textAt(-2);
            auto index = arrayIndex(key);
            if (!index || *index >= length) array->members.set(key, toValue(-1, depth + 1));
            duk_pop_2(ctx);
        }
        duk_pop(ctx);
        return result;
    }
    MapPtr map = Map::make();
    Value result(map);
    record(result);
    duk_enum(ctx, idx, DUK_ENUM_OWN_PROPERTIES_ONLY);
    while (duk_next(ctx, -1, 1)) {
        std::string key = textAt(-2);
        map->set(key, toValue(-1, depth + 1));
        duk_pop_2(ctx);
    }
    duk_pop(ctx);
    return result;
}

// ---- 7. Members of host values ------------------------------------------------------------------

bool ScriptRuntime::hostHas(const Value& host, std::string_view name) {
    if (host.isMap()) return host.asMap()->has(name);
    return host.isObject() && host.asObject()->has(name);
}

// Properties read through their getter, methods come bound to the object, then run-time members.
bool ScriptRuntime::pushHostMember(const Value& host, std::string_view name) {
    if (host.isMap()) {
        const Map& map = *host.asMap();
        if (!map.has(name)) return false;
        pushValue(map.get(name));
        return true;
    }
    if (!host.isObject()) return false;
    const ObjectPtr& o = host.asObject();
    const ClassInfo& info = o->classInfo();
    if (const PropertyInfo* p = info.property(name)) {
        if (p->readable()) {
            pushValue(p->getter(*o));
        } else {
            duk_push_undefined(_ctx);
        }
        return true;
    }
    if (info.method(name)) {
        pushBoundMethod(o, std::string(name));
        return true;
    }
    if (o->dynamicMembers().has(name)) {
        pushValue(o->dynamicMembers().get(name));
        return true;
    }
    return false;
}

void ScriptRuntime::setHostMember(const Value& host, std::string_view name, const Value& value) {
    if (host.isMap()) {
        // A record a script assigns again (`var a = {}` in a motion that runs again) gives up the
        // cycles it made in the one it replaces; what anything else still holds stays.
        const Value replaced = host.asMap()->get(name);
        host.asMap()->set(name, value);
        CycleCollector::release(replaced);
    } else if (host.isObject()) {
        host.asObject()->set(name, value);
    }
}

// A trap's fallback for names the host value does not have: the target's prototype (so maps and
// objects answer toString and the like, arrays their methods). The key is at index 1.
bool ScriptRuntime::pushInherited(int targetIdx) {
    duk_get_prototype(_ctx, targetIdx);
    if (!duk_is_object(_ctx, -1)) {
        duk_pop(_ctx);
        duk_push_undefined(_ctx);
        return false;
    }
    duk_dup(_ctx, 1);
    bool found = duk_get_prop(_ctx, -2);
    duk_remove(_ctx, -2);
    return found;
}

// ---- 8. The scope proxy -------------------------------------------------------------------------
//
// The with-statement asks `has` for every name; the scope claims all of them except the
// compiled function's own helpers, so each read and write comes to `get` and `set`.

namespace {

template <class T>
T* pointerAt(duk_hthread* ctx, int idx, const char* key) {
    duk_get_prop_string(ctx, idx, key);
    auto* p = static_cast<T*>(duk_get_pointer(ctx, -1));
    duk_pop(ctx);
    if (!p) raise(ctx, DUK_ERR_TYPE_ERROR, "host value no longer available");
    return p;
}

}  // namespace

int ScriptRuntime::scopeHas(duk_context* ctx) {
    bool claimed = false;
    if (duk_is_string(ctx, 1) && !duk_is_symbol(ctx, 1)) {
        duk_size_t length = 0;
        const char* s = duk_get_lstring(ctx, 1, &length);
        claimed = !std::string_view(s, length).starts_with(ScriptPrepass::RESERVED_PREFIX);
    }
    duk_push_boolean(ctx, claimed);
    return 1;
}

int ScriptRuntime::scopeGet(duk_context* ctx) {
    return guarded(ctx, [&] {
        if (duk_is_symbol(ctx, 1)) {
            duk_push_undefined(ctx);
            return 1;
        }
        ScriptRuntime& rt = from(ctx);
        ScopeData& scope = **pointerAt<std::shared_ptr<ScopeData>>(ctx, 0, SCOPE_KEY);
        std::string name = rt.keyAt(1);
        if (rt.pushHostMember(scope.context.lock(), name)) return 1;
        if (rt.pushHostMember(scope.thisObject.lock(), name)) return 1;
        duk_push_global_object(ctx);
        duk_dup(ctx, 1);
        bool global = duk_get_prop(ctx, -2);
        if (global) return 1;
        duk_pop_2(ctx);
        scope.unresolved.push_back(name);
        if (scope.unresolved.size() > UNRESOLVED_NAMES_KEPT) scope.unresolved.erase(scope.unresolved.begin());
        duk_push_null(ctx);
        return 1;
    });
}

// An assignment goes to the first of context, this-object and global table that has the name,
// and otherwise becomes a new context entry.
int ScriptRuntime::scopeSet(duk_context* ctx) {
    return guarded(ctx, [&] {
        duk_push_true(ctx);
        if (duk_is_symbol(ctx, 1)) return 1;
        ScriptRuntime& rt = from(ctx);
        ScopeData& scope = **pointerAt<std::shared_ptr<ScopeData>>(ctx, 0, SCOPE_KEY);
        std::string name = rt.keyAt(1);
        Value context = scope.context.lock();
        Value self = scope.thisObject.lock();
        if (hostHas(context, name)) {
            rt.setHostMember(context, name, rt.toValue(2));
            return 1;
        }
        if (hostHas(self, name)) {
            rt.setHostMember(self, name, rt.toValue(2));
            return 1;
        }
        duk_push_global_object(ctx);
        duk_dup(ctx, 1);
        if (duk_has_prop(ctx, -2)) {
            duk_dup(ctx, 1);
            duk_dup(ctx, 2);
            duk_put_prop(ctx, -3);
            duk_pop(ctx);
            return 1;
        }
        duk_pop(ctx);
        if (context.isNullish()) {
            throw std::runtime_error("cannot store " + name + ": the context of its motion is gone");
        }
        rt.setHostMember(context, name, rt.toValue(2));
        return 1;
    });
}

int ScriptRuntime::scopeDelete(duk_context* ctx) {
    return guarded(ctx, [&] {
        bool deleted = false;
        if (!duk_is_symbol(ctx, 1)) {
            ScriptRuntime& rt = from(ctx);
            ScopeData& scope = **pointerAt<std::shared_ptr<ScopeData>>(ctx, 0, SCOPE_KEY);
            std::string name = rt.keyAt(1);
            Value context = scope.context.lock();
            if (context.isMap()) {
                deleted = context.asMap()->remove(name);
            } else if (context.isObject()) {
                deleted = context.asObject()->dynamicMembers().remove(name);
            }
        }
        duk_push_boolean(ctx, deleted);
        return 1;
    });
}

// ---- 9. Proxies over maps, arrays and objects ---------------------------------------------------
//
// Traps get [target key (value) receiver]; the target carries the host reference.

void ScriptRuntime::pushOwnKeys(const std::vector<std::string>& keys) {
    // The engine keeps only those keys that the target has as own enumerable properties, so the
    // target mirrors them with placeholders; reads never look at the placeholders.
    std::vector<std::string> stale;
    duk_enum(_ctx, 0, DUK_ENUM_OWN_PROPERTIES_ONLY);
    while (duk_next(_ctx, -1, 0)) {
        stale.push_back(textAt(-1));
        duk_pop(_ctx);
    }
    duk_pop(_ctx);
    for (const std::string& key : stale) {
        pushText(key);
        duk_del_prop(_ctx, 0);
    }
    duk_push_array(_ctx);
    for (size_t i = 0; i < keys.size(); ++i) {
        pushText(keys[i]);
        duk_push_true(_ctx);
        duk_put_prop(_ctx, 0);
        pushText(keys[i]);
        duk_put_prop_index(_ctx, -2, static_cast<duk_uarridx_t>(i));
    }
}

// Maps and host objects read alike: their own member, else what the proxy target inherits.
int ScriptRuntime::hostGet(duk_context* ctx) {
    return guarded(ctx, [&] {
        ScriptRuntime& rt = from(ctx);
        if (!duk_is_symbol(ctx, 1)) {
            const Value& ref = *pointerAt<Value>(ctx, 0, REF_KEY);
            if (rt.pushHostMember(ref, rt.keyAt(1))) return 1;
        }
        rt.pushInherited(0);
        return 1;
    });
}

int ScriptRuntime::mapSet(duk_context* ctx) {
    return guarded(ctx, [&] {
        ScriptRuntime& rt = from(ctx);
        if (!duk_is_symbol(ctx, 1)) {
            rt.setHostMember(*pointerAt<Value>(ctx, 0, REF_KEY), rt.keyAt(1), rt.toValue(2));
        }
        duk_push_true(ctx);
        return 1;
    });
}

int ScriptRuntime::mapHas(duk_context* ctx) {
    return guarded(ctx, [&] {
        ScriptRuntime& rt = from(ctx);
        bool has = !duk_is_symbol(ctx, 1) && pointerAt<Value>(ctx, 0, REF_KEY)->asMap()->has(rt.keyAt(1));
        if (!has) has = rt.pushInherited(0);
        duk_push_boolean(ctx, has);
        return 1;
    });
}

int ScriptRuntime::mapDelete(duk_context* ctx) {
    return guarded(ctx, [&] {
        ScriptRuntime& rt = from(ctx);
        if (!duk_is_symbol(ctx, 1)) pointerAt<Value>(ctx, 0, REF_KEY)->asMap()->remove(rt.keyAt(1));
        duk_push_true(ctx);
        return 1;
    });
}

int ScriptRuntime::mapKeys(duk_context* ctx) {
    return guarded(ctx, [&] {
        from(ctx).pushOwnKeys(pointerAt<Value>(ctx, 0, REF_KEY)->asMap()->keys());
        return 1;
    });
}

int ScriptRuntime::arrayGet(duk_context* ctx) {
    return guarded(ctx, [&] {
        ScriptRuntime& rt = from(ctx);
        if (!duk_is_symbol(ctx, 1)) {
            const Array& array = *pointerAt<Value>(ctx, 0, REF_KEY)->asArray();
            std::string key = rt.keyAt(1);
            if (key == "length") {
                duk_push_number(ctx, static_cast<double>(array.length()));
                return 1;
            }
            if (auto index = arrayIndex(key)) {
                rt.pushValue(array.at(*index));
                return 1;
            }
            if (array.members.has(key)) {
                rt.pushValue(array.members.get(key));
                return 1;
            }
        }
        rt.pushInherited(0);
        return 1;
    });
}

int ScriptRuntime::arraySet(duk_context* ctx) {
    return guarded(ctx, [&] {
        ScriptRuntime& rt = from(ctx);
        duk_push_true(ctx);
        if (duk_is_symbol(ctx, 1)) return 1;
        Array& array = *pointerAt<Value>(ctx, 0, REF_KEY)->asArray();
        std::string key = rt.keyAt(1);
        if (key == "length") {
            double length = duk_to_number(ctx, 2);
            if (!(length >= 0 && length == std::trunc(length) && length <= static_cast<double>(MAX_ARRAY_LENGTH))) {
                raise(ctx, DUK_ERR_RANGE_ERROR, "invalid array length");
            }
            array.elements.resize(static_cast<size_t>(length));
        } else if (auto index = arrayIndex(key)) {
            if (*index >= MAX_ARRAY_LENGTH) raise(ctx, DUK_ERR_RANGE_ERROR, "array index too large");
            Value value = rt.toValue(2);
            if (*index >= array.elements.size()) array.elements.resize(*index + 1);
            const Value replaced = std::exchange(array.elements[*index], std::move(value));
            CycleCollector::release(replaced);
        } else {
            array.members.set(key, rt.toValue(2));
        }
        return 1;
    });
}

int ScriptRuntime::arrayHas(duk_context* ctx) {
    return guarded(ctx, [&] {
        ScriptRuntime& rt = from(ctx);
        bool has = false;
        if (!duk_is_symbol(ctx, 1)) {
            const Array& array = *pointerAt<Value>(ctx, 0, REF_KEY)->asArray();
            std::string key = rt.keyAt(1);
            auto index = arrayIndex(key);
            has = key == "length" || (index && *index < array.length()) || array.members.has(key);
        }
        if (!has) has = rt.pushInherited(0);
        duk_push_boolean(ctx, has);
        return 1;
    });
}

int ScriptRuntime::arrayDelete(duk_context* ctx) {
    return guarded(ctx, [&] {
        ScriptRuntime& rt = from(ctx);
        if (!duk_is_symbol(ctx, 1)) {
            Array& array = *pointerAt<Value>(ctx, 0, REF_KEY)->asArray();
            std::string key = rt.keyAt(1);
            // Elements are dense here: a deleted element reads as undefined, as a hole would.
            if (auto index = arrayIndex(key)) {
                if (*index < array.length()) array.elements[*index] = Value();
            } else {
                array.members.remove(key);
            }
        }
        duk_push_true(ctx);
        return 1;
    });
}

int ScriptRuntime::arrayKeys(duk_context* ctx) {
    return guarded(ctx, [&] {
        const Array& array = *pointerAt<Value>(ctx, 0, REF_KEY)->asArray();
        std::vector<std::string> keys;
        keys.reserve(array.length() + array.members.size());
        for (size_t i = 0; i < array.length(); ++i) keys.push_back(std::to_string(i));
        for (const std::string& key : array.members.keys()) keys.push_back(key);
        from(ctx).pushOwnKeys(keys);
        return 1;
    });
}

int ScriptRuntime::objectSet(duk_context* ctx) {
    return guarded(ctx, [&] {
        ScriptRuntime& rt = from(ctx);
        if (!duk_is_symbol(ctx, 1)) {
            const ObjectPtr& o = pointerAt<Value>(ctx, 0, REF_KEY)->asObject();
            std::string name = rt.keyAt(1);
            o->set(name, rt.toValue(2));
        }
        duk_push_true(ctx);
        return 1;
    });
}

int ScriptRuntime::objectHas(duk_context* ctx) {
    return guarded(ctx, [&] {
        ScriptRuntime& rt = from(ctx);
        bool has = !duk_is_symbol(ctx, 1) && hostHas(*pointerAt<Value>(ctx, 0, REF_KEY), rt.keyAt(1));
        if (!has) has = rt.pushInherited(0);
        duk_push_boolean(ctx, has);
        return 1;
    });
}

int ScriptRuntime::objectDelete(duk_context* ctx) {
    return guarded(ctx, [&] {
        ScriptRuntime& rt = from(ctx);
        if (!duk_is_symbol(ctx, 1)) pointerAt<Value>(ctx, 0, REF_KEY)->asObject()->dynamicMembers().remove(rt.keyAt(1));
        duk_push_true(ctx);
        return 1;
    });
}

int ScriptRuntime::objectKeys(duk_context* ctx) {
    return guarded(ctx, [&] {
        const Object& o = *pointerAt<Value>(ctx, 0, REF_KEY)->asObject();
        std::vector<std::string> keys;
        for (const PropertyInfo* p : o.classInfo().allProperties()) {
            if (p->readable()) keys.push_back(p->name);
        }
        for (const std::string& key : o.dynamicMembers().keys()) keys.push_back(key);
        from(ctx).pushOwnKeys(keys);
        return 1;
    });
}

// ---- 10. Host functions, bound methods and helpers ----------------------------------------------

int ScriptRuntime::callHostFunction(duk_context* ctx) {
    return guarded(ctx, [&] {
        ScriptRuntime& rt = from(ctx);
        duk_idx_t count = duk_get_top(ctx);
        duk_push_current_function(ctx);
        // A copy: the call may replace the registration that holds the function.
        FunctionPtr fn = pointerAt<Value>(ctx, -1, REF_KEY)->asFunction();
        duk_pop(ctx);
        checkArgumentCount(fn->name, fn->arity, static_cast<size_t>(count));
        ValueList args;
        args.reserve(static_cast<size_t>(count));
        for (duk_idx_t i = 0; i < count; ++i) args.push_back(rt.toValue(i));
        duk_push_this(ctx);
        Value self = rt.toValue(-1);
        duk_pop(ctx);
        rt.pushValue(fn->call(args, self));
        return 1;
    });
}

int ScriptRuntime::callBoundMethod(duk_context* ctx) {
    return guarded(ctx, [&] {
        ScriptRuntime& rt = from(ctx);
        duk_idx_t count = duk_get_top(ctx);
        duk_push_current_function(ctx);
        ObjectPtr o = pointerAt<Value>(ctx, -1, BOUND_KEY)->asObject();
        duk_get_prop_string(ctx, -1, METHOD_KEY);
        std::string name = rt.textAt(-1);
        duk_pop_2(ctx);
        // Object::call checks the argument count against the method's declaration.
        ValueList args;
        args.reserve(static_cast<size_t>(count));
        for (duk_idx_t i = 0; i < count; ++i) args.push_back(rt.toValue(i));
        rt.pushValue(o->call(name, args));
        return 1;
    });
}

int ScriptRuntime::looseEquals(duk_context* ctx) {
    duk_push_boolean(ctx, duk_equals(ctx, 0, 1));
    return 1;
}

int ScriptRuntime::xmlToString(duk_context* ctx) {
    return guarded(ctx, [&] {
        duk_push_this(ctx);
        const Value& ref = *pointerAt<Value>(ctx, -1, REF_KEY);
        from(ctx).pushText(ref.asXml()->markup);
        return 1;
    });
}

int ScriptRuntime::finalizeRefs(duk_context* ctx) {
    for (const char* key : {REF_KEY, BOUND_KEY}) {
        duk_get_prop_string(ctx, 0, key);
        const std::unique_ptr<Value> ref(static_cast<Value*>(duk_get_pointer(ctx, -1)));
        // A script's last hold on a host value may be the last hold from outside a cycle in it
        // (a record kept in a global that is assigned again): what nothing else holds is freed.
        if (ref) CycleCollector::release(*ref);
        duk_pop(ctx);
    }
    duk_get_prop_string(ctx, 0, SCOPE_KEY);
    delete static_cast<std::shared_ptr<ScopeData>*>(duk_get_pointer(ctx, -1));
    duk_pop(ctx);
    for (const char* key : {REF_KEY, BOUND_KEY, SCOPE_KEY}) duk_del_prop_string(ctx, 0, key);
    return 0;
}

}  // namespace platform
