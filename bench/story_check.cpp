// The story check of a 10,000-motion story: the static reading alone (the runner's motions, each
// compiled by the evaluator, and the scan of its calls), and the whole check on top of it against
// the shipped story's files (which also decodes each picture named and the home screen's files
// once). Run side by side, the ratio shows what the checks add to the reading. The shipped story's
// whole check is measured too.
#include "LongStory.h"
#include "engine/check/StoryCheck.h"
#include "engine/check/StoryReading.h"
#include "platform/script/ScriptEngine.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_ReadStoryOf10000Motions(benchmark::State& state) {
    const std::string markup = bench::longStory();
    for (auto _ : state) {
        platform::ScriptEngine evaluator;
        benchmark::DoNotOptimize(engine::StoryReading::read("assets/Main.xml", markup, evaluator));
    }
    state.SetLabel("stories");
}
BENCHMARK(BM_ReadStoryOf10000Motions)->Unit(benchmark::kMillisecond);

void BM_CheckStoryOf10000Motions(benchmark::State& state) {
    const std::string markup = bench::longStory();
    const std::string assets = std::string(HUABEN_SOURCE_DIR) + "/assets";
    for (auto _ : state) {
        platform::ScriptEngine evaluator;
        const engine::StoryReading reading = engine::StoryReading::read("assets/Main.xml", markup, evaluator);
        benchmark::DoNotOptimize(engine::StoryCheck::check(reading, assets, "assets"));
    }
    state.SetLabel("stories");
}
BENCHMARK(BM_CheckStoryOf10000Motions)->Unit(benchmark::kMillisecond);

// What `huaben --check` does for the shipped story: read Main.xml from disk, read it statically
// and check it against its files.
void BM_CheckShippedStory(benchmark::State& state) {
    const std::string assets = std::string(HUABEN_SOURCE_DIR) + "/assets";
    for (auto _ : state) benchmark::DoNotOptimize(engine::StoryCheck::checkDirectory(assets, "assets"));
    state.SetLabel("stories");
}
BENCHMARK(BM_CheckShippedStory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
