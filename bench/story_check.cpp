// The story check of a 10,000-motion story: the static reading alone (the runner's motions, each
// compiled by the evaluator, and the scan of its calls), and the whole check on top of it against
// the shipped story's files (which also decodes each picture named and the home screen's files
// once). Run side by side, the ratio shows what the checks add to the reading. The shipped story's
// whole check is measured too, beside what decoding each of its pictures and sounds costs (which
// the check does not do: it reads their headers, sizes and lengths).
#include "LongStory.h"
#include "engine/check/StoryCheck.h"
#include "engine/check/StoryReading.h"
#include "platform/codec/ImageCodec.h"
#include "platform/fs/FileTree.h"
#include "platform/media/SoundReader.h"
#include "platform/script/ScriptEngine.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

// Every picture and sound of the shipped story decoded whole, one after the other.
void BM_DecodeShippedFiles(benchmark::State& state) {
    const std::string assets = std::string(HUABEN_SOURCE_DIR) + "/assets";
    const std::vector<platform::FileTree::File> files = platform::FileTree::regularFiles(assets);
    for (auto _ : state) {
        for (const platform::FileTree::File& file : files) {
            const std::string& name = file.relative;
            if (name.ends_with(".mp3") || name.ends_with(".ogg") || name.ends_with(".opus"))
                benchmark::DoNotOptimize(platform::SoundReader::open(file.path)->readAll());
            else if (name.ends_with(".png") || name.ends_with(".jpg"))
                benchmark::DoNotOptimize(platform::ImageCodec::decodeFile(file.path));
        }
    }
    state.SetLabel("stories");
}
BENCHMARK(BM_DecodeShippedFiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
