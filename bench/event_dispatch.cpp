// Dispatching a bubbling event through a display tree 20 levels deep, with a capture and a bubble
// listener on every level: the cost of one pointer click's delivery path.
#include "platform/display/DisplayContainer.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_BubblingDispatchThroughDepth(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    auto stage = platform::Stage::make(1280, 720);
    std::shared_ptr<platform::DisplayContainer> parent = stage;
    long delivered = 0;
    for (int i = 0; i < depth; ++i) {
        auto child = std::make_shared<platform::DisplayContainer>();
        parent->addChild(child);
        child->addEventListener(
            "ping", [&delivered](platform::Event&) { ++delivered; }, true);
        child->addEventListener("ping", [&delivered](platform::Event&) { ++delivered; });
        parent = child;
    }
    for (auto _ : state) {
        parent->dispatchEvent(std::make_shared<platform::Event>("ping", true));
    }
    benchmark::DoNotOptimize(delivered);
    state.counters["listeners/dispatch"] = static_cast<double>(delivered) / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_BubblingDispatchThroughDepth)->Arg(20);
BENCHMARK_MAIN();
