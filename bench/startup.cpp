// Start-up and idling of the whole program over the shipped assets:
//   - BM_StartToHome/cold: from making Main to the home screen being the top screen, in-process,
//     on the virtual clock with real loading and decoding (every file, the MP3s included, since
//     the loop lets background work finish before its clock moves). The first start of the process.
//   - BM_StartToHome/warm: the same once the sound library holds the decoded sounds, as on every
//     later start in one process: the pictures and the story still load and decode.
//   - BM_DecodeAssets/parallel: what the boot would cost if it decoded every file: every picture
//     and every sound of the shipped assets decoded whole, on all the workers of the program's
//     pool at once. Start to home (cold) over this is the boot's ratio to a parallel decode.
//   - BM_IdleHome: the desktop loop's driving (FrameDriver: run what is due, draw only what
//     changed, sleep until the next timer, frame or posted work) on the system clock, without a
//     window: after the home screen has settled, ten seconds of real time are measured with
//     getrusage. Counters: cpu_percent (user + system time over wall time), frames_drawn in the
//     idle period, and turns (wake-ups of the loop).
#include "Main.h"
#include "host/session/FrameDriver.h"
#include "host/session/ProgramSession.h"
#include "platform/codec/ImageCodec.h"
#include "platform/core/Clock.h"
#include "platform/display/Stage.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/Mp3Decoder.h"
#include "platform/media/SilentAudioDevice.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/SystemInfo.h"
#include "platform/time/EventLoop.h"
#include "platform/time/WorkerPool.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
constexpr double IDLE_SECONDS = 10;

std::string dataDirectory() {
    const fs::path dir = fs::path(platform::FileSystem::temporaryDirectory()) / "huaben-bench-startup";
    fs::create_directories(dir);
    return dir.string();
}

host::ProgramSession::Options options() { return {std::string(HUABEN_SOURCE_DIR), dataDirectory(), ""}; }

void startToHome(benchmark::State& state) {
    platform::SystemInfo::setScreenResolution(WIDTH, HEIGHT);
    for (auto _ : state) {
        state.PauseTiming();
        auto clock = std::make_shared<platform::VirtualClock>();
        platform::Clock::setCurrent(clock);
        auto loop = std::make_unique<platform::EventLoop>(clock);
        loop->makeCurrent();
        loop->setBackgroundPolicy(platform::BackgroundPolicy::FinishBeforeClockMoves);
        auto stage = platform::Stage::make(WIDTH, HEIGHT);
        state.ResumeTiming();

        {
            host::ProgramSession session(*loop, stage, std::make_shared<platform::SilentAudioDevice>(*loop), options());
            int frames = 0;
            while (session.main()->currentViewName() != "HomeView") {
                loop->advance(platform::EventLoop::FRAME_INTERVAL_MS);
                if (++frames > 6000) throw std::runtime_error("no home screen after 100 s of virtual time");
            }
            state.PauseTiming();
        }
        loop.reset();
        platform::Clock::setCurrent(std::make_shared<platform::SystemClock>());
        state.ResumeTiming();
    }
}
BENCHMARK(startToHome)->Name("BM_StartToHome/cold")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(startToHome)->Name("BM_StartToHome/warm")->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_DecodeAssets(benchmark::State& state) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(HUABEN_SOURCE_DIR) / "assets"))
        if (entry.is_regular_file()) files.push_back(entry.path());
    platform::WorkerPool& pool = platform::WorkerPool::shared();
    for (auto _ : state) {
        auto tasks = std::make_shared<platform::TaskGroup>();
        std::atomic<size_t> decoded{0};
        for (const fs::path& file : files) {
            pool.submit(tasks, [&decoded, file] {
                const std::string ext = file.extension().string();
                if (ext == ".mp3") {
                    decoded += platform::Mp3Decoder::decode(platform::FileSystem::readFile(file.string()))->frames();
                } else if (ext == ".png" || ext == ".jpg") {
                    decoded += static_cast<size_t>(platform::ImageCodec::decodeFile(file.string())->width());
                } else {
                    decoded += platform::FileSystem::readFile(file.string()).size();
                }
            });
        }
        tasks->wait();
        benchmark::DoNotOptimize(decoded.load());
    }
    state.counters["workers"] = pool.size();
}
BENCHMARK(BM_DecodeAssets)
    ->Name("BM_DecodeAssets/parallel")
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_IdleHome(benchmark::State& state) {
    platform::SystemInfo::setScreenResolution(WIDTH, HEIGHT);
    auto clock = std::make_shared<platform::SystemClock>();
    platform::Clock::setCurrent(clock);
    platform::EventLoop loop(clock);
    loop.makeCurrent();
    // Posted work ends the sleep, as the window's SDL user event does.
    std::mutex mutex;
    std::condition_variable woken;
    bool posted = false;
    loop.setWakeHandler([&] {
        std::lock_guard lock(mutex);
        posted = true;
        woken.notify_one();
    });
    auto stage = platform::Stage::make(WIDTH, HEIGHT);
    long turns = 0;
    {
        host::ProgramSession session(loop, stage, std::make_shared<platform::SilentAudioDevice>(loop), options());
        host::FrameDriver driver(loop, *stage);
        auto turn = [&] {
            driver.turn();
            ++turns;
            std::unique_lock lock(mutex);
            // With nothing due at all the loop would sleep for good; the benchmark looks at its
            // clock once a second.
            const auto wait = std::chrono::duration<double, std::milli>(std::min(driver.msUntilNext(), 1000.0));
            woken.wait_for(lock, wait, [&] { return posted; });
            posted = false;
        };
        using Clock = std::chrono::steady_clock;
        // The home screen, once it has slid in and every pending change is drawn.
        const auto limit = Clock::now() + std::chrono::seconds(30);
        while (session.main()->currentViewName() != "HomeView" && Clock::now() < limit) turn();
        if (session.main()->currentViewName() != "HomeView") throw std::runtime_error("no home screen after 30 s");
        for (int i = 0; i < 30; ++i) turn();

        for (auto _ : state) {
            const long framesBefore = driver.framesDrawn();
            const long turnsBefore = turns;
            const double cpuBefore = cpuSeconds();
            const auto start = Clock::now();
            const auto end =
                start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(IDLE_SECONDS));
            while (Clock::now() < end) turn();
            const double wall = std::chrono::duration<double>(Clock::now() - start).count();
            state.counters["cpu_percent"] = 100 * (cpuSeconds() - cpuBefore) / wall;
            state.counters["frames_drawn"] = static_cast<double>(driver.framesDrawn() - framesBefore);
            state.counters["turns"] = static_cast<double>(turns - turnsBefore);
        }
    }
    loop.setWakeHandler({});
}
BENCHMARK(BM_IdleHome)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The program's diagnostic lines would break up the table; an error of the shipped story
    // would make every figure meaningless.
    const platform::Diagnostics::Sink quiet([](const platform::Diagnostic& diagnostic) {
        if (diagnostic.severity != platform::Severity::Error) return;
        std::cerr << "a shipped file failed: " << diagnostic.text << std::endl;
        std::exit(1);
    });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
