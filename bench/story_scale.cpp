// How the boot and the memory grow with a story: the program itself (the huaben executable,
// headless) on the shipped story and on generated ones, each in a child process of its own.
//   - shipped: the shipped assets as they are.
//   - pictures10x, pictures100x: the same with every picture copied 9 or 99 more times under
//     other names (loaded at boot, never shown).
//   - longTrack: the menu music replaced by a 10-minute track.
// Counters: boot_ms (start to the home screen and quit, the best of three runs), peak_mib (the
// child's peak resident memory over a playthrough of the whole story) and the same as ratios to
// the shipped story (boot_vs_shipped, peak_vs_shipped). The stories are generated at run time in
// the temporary directory; nothing large is kept in the tree.
#include "platform/fs/FileSystem.h"

#include <benchmark/benchmark.h>
#include <lame/lame.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Variant {
    const char* name;
    int pictureCopies;  // further copies of every picture
    bool longTrack;
};

const fs::path& root() {
    static const fs::path dir = fs::path(platform::FileSystem::temporaryDirectory()) / "huaben-bench-scale";
    return dir;
}

// A 10-minute stereo MP3 at 128 kbit/s: two slowly beating tones, encoded a second at a time.
void writeLongTrack(const fs::path& path) {
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, 44100);
    lame_set_num_channels(lame, 2);
    lame_set_brate(lame, 128);
    lame_set_quality(lame, 7);
    if (lame_init_params(lame) < 0) throw std::runtime_error("LAME refused the track's parameters");
    std::ofstream out(path, std::ios::binary);
    std::vector<short> pcm(44100 * 2);
    std::vector<unsigned char> mp3(44100 * 2 + 7200);
    for (int second = 0; second < 600; ++second) {
        for (int i = 0; i < 44100; ++i) {
            const double t = second + i / 44100.0;
            pcm[i * 2] = static_cast<short>(9000 * std::sin(2 * M_PI * 220 * t));
            pcm[i * 2 + 1] = static_cast<short>(9000 * std::sin(2 * M_PI * (330 + 0.5 * std::sin(t)) * t));
        }
        const int n = lame_encode_buffer_interleaved(lame, pcm.data(), 44100, mp3.data(), static_cast<int>(mp3.size()));
        if (n < 0) throw std::runtime_error("LAME failed to encode the track");
        out.write(reinterpret_cast<const char*>(mp3.data()), n);
    }
    const int n = lame_encode_flush(lame, mp3.data(), static_cast<int>(mp3.size()));
    out.write(reinterpret_cast<const char*>(mp3.data()), std::max(n, 0));
    lame_close(lame);
}

// The application directory of a variant, made afresh.
fs::path makeVariant(const Variant& variant) {
    const fs::path app = root() / variant.name;
    fs::remove_all(app);
    fs::create_directories(app);
    const fs::path shipped = fs::path(HUABEN_SOURCE_DIR) / "assets";
    fs::copy(shipped, app / "assets", fs::copy_options::recursive);
    std::vector<fs::path> pictures;
    for (const auto& entry : fs::recursive_directory_iterator(shipped)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".png" || ext == ".jpg"))
            pictures.push_back(fs::relative(entry.path(), shipped));
    }
    for (int copy = 1; copy <= variant.pictureCopies; ++copy) {
        for (const fs::path& picture : pictures) {
            const fs::path target = app / "assets" / "Copies" / std::to_string(copy) / picture;
            fs::create_directories(target.parent_path());
            fs::copy_file(shipped / picture, target);
        }
    }
    if (variant.longTrack) writeLongTrack(app / "assets" / "MenuBgm.mp3");
    return app;
}

fs::path writeSteps(const std::string& name, const std::string& text) {
    const fs::path path = root() / name;
    std::ofstream(path) << text;
    return path;
}

const fs::path& bootSteps() {
    static const fs::path path = writeSteps("boot.txt", "wait 700\nquit\n");
    return path;
}

// Start, then click through the whole story; a click at this place moves the story on, or picks
// the first choice when choices are shown.
const fs::path& playthroughSteps() {
    static const fs::path path = [] {
        std::string text = "wait 700\ntap 开始游戏\nwait 1500\n";
        for (int i = 0; i < 260; ++i) text += "click 640 105\nwait 1200\n";
        text += "quit\n";
        return writeSteps("playthrough.txt", text);
    }();
    return path;
}

struct RunResult {
    double wallMs;
    double peakMib;
};

RunResult runProgram(const fs::path& app, const fs::path& steps) {
    const std::string program = HUABEN_PROGRAM;
    const std::string assets = (app / "assets").string();
    const std::string data = (app / "data").string();
    const std::string stepFile = steps.string();
    std::vector<std::string> args{program, "--headless", "--steps", stepFile, "--assets", assets, "--data", data};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + program);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(std::string("the program failed on ") + app.string());
    return {wall, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

std::map<std::string, RunResult>& results() {
    static std::map<std::string, RunResult> table;
    return table;
}

void storyScale(benchmark::State& state, Variant variant) {
    const fs::path app = makeVariant(variant);
    RunResult result{0, 0};
    for (auto _ : state) {
        double best = 1e300;
        for (int i = 0; i < 3; ++i) best = std::min(best, runProgram(app, bootSteps()).wallMs);
        result = {best, runProgram(app, playthroughSteps()).peakMib};
    }
    results()[variant.name] = result;
    state.counters["boot_ms"] = result.wallMs;
    state.counters["peak_mib"] = result.peakMib;
    const auto shipped = results().find("shipped");
    if (shipped != results().end()) {
        state.counters["boot_vs_shipped"] = result.wallMs / shipped->second.wallMs;
        state.counters["peak_vs_shipped"] = result.peakMib / shipped->second.peakMib;
    }
    fs::remove_all(app);
}

// The shipped story first: the others are measured against it.
BENCHMARK_CAPTURE(storyScale, shipped, Variant{"shipped", 0, false})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(storyScale, pictures10x, Variant{"pictures10x", 9, false})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(storyScale, pictures100x, Variant{"pictures100x", 99, false})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(storyScale, longTrack, Variant{"longTrack", 0, true})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
