// The toolkit's deferred layout: one flush that lays out many containers after their parent
// resized, and many coalescing requests onto fewer components. Both report time per component.
#include "platform/display/Stage.h"
#include "ui/ZuvelUI.h"
#include "ui/components/Component.h"
#include "ui/components/Container.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The rate counter multiplies the items by the iterations and divides by the elapsed time; the
// inversion then turns items per second into seconds per item. For example, 10,000 items over 100
// iterations in 2 s give 500,000 per second, reported as 2 µs each.
benchmark::Counter perItem(double items) {
    return benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FlushAfterParentResize(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto stage = platform::Stage::make(1280, 720);
    ui::ZuvelUI::init(stage);
    auto parent = ui::Component::create<ui::Container>();
    parent->setSize(1280, 720);
    std::vector<ui::ContainerPtr> children;
    children.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto child = ui::Component::create<ui::Container>();
        child->setLeft(10);
        child->setRight(10);
        child->setPercentHeight(0.3);
        child->setBottom(10);
        parent->addChild(child);
        children.push_back(child);
    }
    // Runs the layout left pending by the setup, so the first timed iteration does not pay for it.
    stage->advanceFrame();

    double width = 1280;
    for (auto _ : state) {
        // Starts from the parent's initial width, so the first iteration sets 1000, the next 1280,
        // and each one is a real change of size.
        width = width == 1280 ? 1000 : 1280;
        parent->setWidth(width);
        stage->advanceFrame();  // the parent's resize, then every child's layout
    }
    benchmark::DoNotOptimize(children.back()->width());
    state.counters["per_component"] = perItem(count);
    // Undoes the init above while the local stage still exists; the next benchmark call
    // initialises the toolkit with a stage of its own.
    ui::ZuvelUI::reset();
}
BENCHMARK(BM_FlushAfterParentResize)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CoalescedRequests(benchmark::State& state) {
    const int components = static_cast<int>(state.range(0));
    const int requests = static_cast<int>(state.range(1));
    auto stage = platform::Stage::make(1280, 720);
    ui::ZuvelUI::init(stage);
    std::vector<ui::ComponentPtr> targets;
    targets.reserve(components);
    for (int i = 0; i < components; ++i) targets.push_back(ui::Component::create<ui::Component>());
    stage->advanceFrame();

    for (auto _ : state) {
        // Requests go round the components in turn: with 100,000 requests on 1,000 components,
        // each is asked 100 times per frame, its repeats 1,000 requests apart.
        for (int i = 0; i < requests; ++i) targets[i % components]->callLater("resize");
        stage->advanceFrame();  // each component's one resize
    }
    // Both counters divide the same time, queuing and flush together: a 10 ms iteration reads as
    // 10 µs per component and 100 ns per request.
    state.counters["per_component"] = perItem(components);
    state.counters["per_request"] = perItem(requests);
    ui::ZuvelUI::reset();
}
BENCHMARK(BM_CoalescedRequests)->Args({1000, 100000})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
