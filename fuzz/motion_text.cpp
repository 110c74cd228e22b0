// A motion's text run through the evaluator against a context, a this-object and commands of
// every parameter type, with the limits the program uses (a smaller step limit keeps runs quick).
#include "platform/core/CycleCollector.h"
#include "platform/core/Object.h"
#include "platform/script/ScriptEngine.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace {

// Made on the first input and kept for the rest of the process; nothing deletes it. The registered
// commands are therefore shared by all inputs, while the context and the this-object are new for
// each one.
platform::ScriptEngine& engine() {
    static platform::ScriptEngine* e = [] {
        auto* made = new platform::ScriptEngine();
        made->setStepLimit(2000);
        using platform::CommandParameter;
        using platform::ParamType;
        made->registerFunction(
            "talk", platform::ScriptEngine::makeCommand(
                        "talk",
                        {CommandParameter::required("name", ParamType::Text),
                         CommandParameter::optional("content", ParamType::Text, platform::Value("")),
                         CommandParameter::optional("clickNext", ParamType::Flag, platform::Value(true))},
                        [](const platform::ValueList&) { return platform::Value(); }));
        // The handler reads args[1] without looking at the list's size, so it relies on both
        // parameters being declared required.
        made->registerFunction("setValue", platform::ScriptEngine::makeCommand(
                                               "setValue",
                                               {CommandParameter::required("key", ParamType::Text),
                                                CommandParameter::required("value", ParamType::Any)},
                                               [](const platform::ValueList& args) { return args[1]; }));
        // Here args[0] relies on the declared default: a call that leaves out the time is meant to
        // reach the handler with 1.
        made->registerFunction(
            "fadeOut", platform::ScriptEngine::makeCommand(
                           "fadeOut", {CommandParameter::optional("time", ParamType::Number, platform::Value(1))},
                           [](const platform::ValueList& args) { return args[0]; }));
        return made;
    }();
    return *e;
}

}  // namespace

// ScriptError is the expected answer to a bad text and is swallowed. Another exception type leaves
// the function, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Fresh maps for each input, so values that one text stores in them do not carry over to the
    // next.
    platform::MapPtr context = platform::Map::make({{"lastSelect", platform::Value("A")}});
    platform::MapPtr self = platform::Map::make({{"count", platform::Value(0)}});
    try {
        engine().evaluate(std::string(reinterpret_cast<const char*>(data), size), context, self, {"fuzz.xml", 0});
    } catch (const platform::ScriptError&) {
    }
    // As the play screen and the runner do with the values they drop.
    const platform::Value dropped[] = {platform::Value(std::move(context)), platform::Value(std::move(self))};
    // Stands after the try block so that it also runs when the text failed halfway. A text can
    // make the maps refer to themselves or to each other, and reference counting alone would not
    // free such a cycle.
    platform::CycleCollector::release(std::span<const platform::Value>(dropped));
    return 0;
}
