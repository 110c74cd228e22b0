// Evaluations per second of a one-call motion, `talk("A", "你好")`, against a registered command
// that does nothing: the evaluator's own cost per motion. "Repeated" runs the same text each time
// (a motion run again, as after a restore); "Fresh" runs a text not seen before each time, as a
// story that moves on does, so it includes the pre-pass and the compilation.
#include "platform/script/ScriptEngine.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace platform;

void registerTalk(ScriptEngine& engine) {
    engine.registerFunction(
        "talk", ScriptEngine::makeCommand("talk",
                                          {CommandParameter::optional("charName", ParamType::Text, Value("")),
                                           CommandParameter::optional("content", ParamType::Text, Value("")),
                                           CommandParameter::optional("clickNext", ParamType::Flag, Value(true))},
                                          [](const ValueList&) { return Value(); }));
}

void BM_EvaluateRepeated(benchmark::State& state) {
    ScriptEngine engine;
    registerTalk(engine);
    MapPtr context = Map::make();
    const std::string motion = "talk(\"A\", \"你好\")";
    for (auto _ : state) engine.evaluate(motion, context, Value());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateRepeated);

void BM_EvaluateFresh(benchmark::State& state) {
    ScriptEngine engine;
    registerTalk(engine);
    MapPtr context = Map::make();
    long n = 0;
    for (auto _ : state) engine.evaluate("talk(\"A\", \"你好\") // " + std::to_string(n++), context, Value());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateFresh);

}  // namespace

BENCHMARK_MAIN();
