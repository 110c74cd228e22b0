// The cost of writing a typical saved game to disk: one flush of the record "default" holding
// the motion index, the document name, a scene record of ~20 entries and ~10 user values, in a
// database with full syncs.
#include "platform/fs/FileSystem.h"
#include "platform/store/Store.h"
#include "platform/store/StoreRecord.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

using namespace platform;

// Twenty entries mixing UTF-8 Chinese text, asset paths, flags and numbers. The map is built once
// per benchmark call, before the timed loop, so its construction is not part of the measured cost.
MapPtr sceneRecord() {
    return Map::make({
        {"talkName", Value("林小雨")},
        {"talkContent", Value("雨停了。我们去海边走走吧，好吗？")},
        {"talkClickNext", Value(true)},
        {"talkVisible", Value(true)},
        {"bgUrl", Value("assets/Background/seaside_evening.jpg")},
        {"charUrl", Value("assets/Face/xiaoyu_smile.png")},
        {"charVisible", Value(true)},
        {"picUrl", Value("assets/Background/letter.jpg")},
        {"picVisible", Value(false)},
        {"musicUrl", Value("assets/BGM/waves.mp3")},
        {"musicPlay", Value(true)},
        {"musicTime", Value(83412.5)},
        {"charX", Value(0.5)},
        {"charAlign", Value("BC")},
        {"bgScaleMode", Value("fullFill")},
        {"shake", Value(false)},
        {"fade", Value(false)},
        {"optionsVisible", Value(false)},
        {"lastMotion", Value(41)},
        {"chapter", Value("第三章")},
    });
}

MapPtr userValues() {
    return Map::make({
        {"affection", Value(12)},
        {"trust", Value(7)},
        {"metAtStation", Value(true)},
        {"giftGiven", Value(false)},
        {"playerName", Value("阿杰")},
        {"route", Value("seaside")},
        {"umbrella", Value(1)},
        {"letterRead", Value(true)},
        {"day", Value(3)},
        {"mood", Value(0.75)},
    });
}

// Opening the store, filling the record and deleting the directory stay outside the loop, so the
// time covers one changed value and one flush. Google Benchmark may call this function several
// times with different iteration counts; each call starts again from an empty directory and a
// count of 0.
void BM_FlushSavedGame(benchmark::State& state) {
    std::string directory = FileSystem::temporaryDirectory() + "/huaben-bench-store";
    // A run that was interrupted leaves its directory behind; removing it first keeps old saved
    // data out of the record.
    std::filesystem::remove_all(directory);
    auto store = Store::open(directory);
    auto record = store->record("default");
    MapPtr data = record->data();
    data->set("xmlName", Value("assets/Main.xml"));
    data->set("statusData", Value(sceneRecord()));
    data->set("userValues", Value(userValues()));
    int32_t count = 0;
    for (auto _ : state) {
        // The count goes 1, 2, 3 and so on, so no flush finds the record equal to what the
        // previous one wrote. The other entries stay the same throughout.
        data->set("count", Value(++count));
        record->flush();
    }
    state.SetItemsProcessed(state.iterations());
    // The store is closed before its directory is removed, so the files are not deleted under an
    // open database.
    store->close();
    std::filesystem::remove_all(directory);
}
BENCHMARK(BM_FlushSavedGame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
