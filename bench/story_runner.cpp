// The story runner's two costs: running one motion (a single `talk` against a command that does
// nothing, through the runner's position, document lookup and evaluation), and indexing the keys
// of a long story when its document becomes current.
#include "engine/ScriptManager.h"
#include "platform/core/Value.h"
#include "platform/script/ScriptEngine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace platform;
using engine::ScriptManager;

std::shared_ptr<ScriptManager> runnerWithTalk() {
    auto engine = std::make_shared<ScriptEngine>();
    engine->registerFunction(
        "talk", ScriptEngine::makeCommand("talk",
                                          {CommandParameter::optional("charName", ParamType::Text, Value("")),
                                           CommandParameter::optional("content", ParamType::Text, Value("")),
                                           CommandParameter::optional("clickNext", ParamType::Flag, Value(true))},
                                          [](const ValueList&) { return Value(); }));
    return ScriptManager::make(engine);
}

void BM_RunOneTalkMotion(benchmark::State& state) {
    auto runner = runnerWithTalk();
    runner->scriptDic()->set(
        "assets/Main.xml",
        Value(XmlDocument::parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<data>\n"
                                 "  <motion>talk(\"林小雨\", \"雨停了。我们去海边走走吧？\")</motion>\n"
                                 "</data>\n")));
    runner->runScript(0, "assets/Main.xml");
    for (auto _ : state) runner->runScript(0);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("motions");
}
BENCHMARK(BM_RunOneTalkMotion);

// Each iteration stores a freshly parsed copy of the document under the name that is not current
// and selects it, so the runner reads the motions of a new document object and indexes its keys.
// Parsing the XML itself is the loader's work and is left out of the timing.
void BM_IndexKeysOf10000Motions(benchmark::State& state) {
    constexpr int MOTIONS = 10000;
    std::string markup = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<data>\n";
    for (int i = 0; i < MOTIONS; ++i) {
        markup += "  <motion key=\"scene" + std::to_string(i) + "\">talk(\"旁白\", \"第" + std::to_string(i) +
                  "段。\")</motion>\n";
    }
    markup += "</data>\n";

    auto runner = runnerWithTalk();
    const std::string names[] = {"a.xml", "b.xml"};
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = XmlDocument::make(markup);
        document->document();
        runner->scriptDic()->set(names[next], Value(document));
        state.ResumeTiming();
        runner->setXmlName(Value(names[next]));
        next = 1 - next;
    }
    state.SetItemsProcessed(state.iterations() * MOTIONS);
    state.SetLabel("motions indexed");
}
BENCHMARK(BM_IndexKeysOf10000Motions)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
