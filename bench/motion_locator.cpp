// Finding a saved motion again in a story of 10,000 motions with the same text, which is the
// search's worst case (every motion is a candidate), against finding it in a story of 10,000
// different motions, and against the unchanged story's single check. A frame is 16.7 ms.
#include "engine/utils/MotionLocator.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using engine::MotionLocator;
using engine::ScriptManager;

constexpr int MOTIONS = 10000;
constexpr int SAVED = 5000;

ScriptManager::MotionList identical() {
    return ScriptManager::MotionList(
        MOTIONS, ScriptManager::Motion{"", "talk(\"林夏\", \"……\"); showChar(\"assets/Face/girl.png\");"});
}

ScriptManager::MotionList different() {
    ScriptManager::MotionList motions;
    for (int i = 0; i < MOTIONS; ++i) {
        motions.push_back({i % 50 == 0 ? "scene" + std::to_string(i) : "",
                           "talk(\"林夏\", \"第" + std::to_string(i) + "句。\"); showChar(\"assets/Face/girl.png\");"});
    }
    return motions;
}

// The saved motion's number no longer fits: one motion was added at the top.
void searchAfterAnInsert(benchmark::State& state, const ScriptManager::MotionList& before) {
    ScriptManager::MotionList after = before;
    after.insert(after.begin(), ScriptManager::Motion{"start", "talk(\"\", \"新的开头。\");"});
    const MotionLocator::Mark mark = MotionLocator::markOf(before, SAVED);
    for (auto _ : state) benchmark::DoNotOptimize(MotionLocator::locate(after, mark, SAVED));
}

void BM_IdenticalMotions(benchmark::State& state) { searchAfterAnInsert(state, identical()); }
void BM_DifferentMotions(benchmark::State& state) { searchAfterAnInsert(state, different()); }

void BM_UnchangedStory(benchmark::State& state) {
    const ScriptManager::MotionList motions = different();
    const MotionLocator::Mark mark = MotionLocator::markOf(motions, SAVED);
    for (auto _ : state) benchmark::DoNotOptimize(MotionLocator::locate(motions, mark, SAVED));
}

BENCHMARK(BM_IdenticalMotions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DifferentMotions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnchangedStory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
