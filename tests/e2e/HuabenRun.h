// Runs the built program as a user would, and builds the little stories it plays.
//
//     e2e::Story story("branch");                 // tests/e2e/fixtures/branch, plus pictures and sounds
//     e2e::RunResult run = e2e::runHuaben({"--headless", "--steps", steps, "--assets", story.assets()});
//     run.states[0].get("screen")
//
// Every test works in a directory of its own under the test output, emptied first.
#pragma once

#include "JsonReader.h"
#include "platform/codec/JpegCodec.h"
#include "platform/codec/PngCodec.h"
#include "platform/core/Value.h"
#include "platform/display/PixelData.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

// The directory of the running test, emptied.
inline fs::path testDirectory() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    const fs::path dir = fs::path(HUABEN_TEST_OUTPUT) / "e2e" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

inline std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline fs::path writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

struct RunResult {
    int status = -1;  // the exit status; -1 when the program did not exit by itself
    std::string out;
    std::string err;
    std::vector<platform::Value> states;  // the "state" lines, read back

    const platform::Value& lastState() const {
        if (states.empty()) throw std::logic_error("the run printed no state");
        return states.back();
    }
};

// Each line of `out` read as one JSON state.
inline std::vector<platform::Value> readStates(const std::string& out) {
    std::vector<platform::Value> states;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) states.push_back(JsonReader::parse(line));
    }
    return states;
}

// Runs the program `argv` (its first entry, by full path) in `dir`, keeping what it prints as
// text. `environment` holds "NAME=value" entries that are added to the test's own environment or
// replace its entries of the same name.
inline RunResult runProgram(const fs::path& dir, std::vector<std::string> argv,
                            const std::vector<std::string>& environment = {}) {
    std::vector<std::string> env = environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        const bool replaced = std::any_of(environment.begin(), environment.end(),
                                          [&](const std::string& mine) { return mine.rfind(name + "=", 0) == 0; });
        if (!replaced) env.push_back(entry);
    }
    std::vector<char*> argp, envp;
    for (std::string& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const fs::path outPath = dir / "stdout.txt";
    const fs::path errPath = dir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    RunResult result;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(spawned);
        return result;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readText(outPath);
    result.err = readText(errPath);
    return result;
}

// Runs HUABEN_BINARY with `args` in `dir`, keeping what it prints as text (for the tools, whose
// output is not state lines); `environment` as runProgram takes it. A `launcher` (its program by
// full path, then its arguments) runs HUABEN_BINARY in its place, as a virtual display does.
inline RunResult runTool(const fs::path& dir, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment = {},
                         const std::vector<std::string>& launcher = {}) {
    std::vector<std::string> argv = launcher;
    argv.push_back(HUABEN_BINARY);
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(dir, std::move(argv), environment);
}

// runTool, with the state lines of standard output read back.
inline RunResult runHuaben(const fs::path& dir, const std::vector<std::string>& args,
                           const std::vector<std::string>& environment = {},
                           const std::vector<std::string>& launcher = {}) {
    RunResult result = runTool(dir, args, environment, launcher);
    result.states = readStates(result.out);
    return result;
}

// A launcher (for runTool) that runs the program in a mount namespace of its own: the shell
// commands `before` run first (to mount a small or read-only file system), then the program, then
// `after` (to look at what it left there before the namespace goes), and the program's exit
// status is the run's. Empty when this machine does not let a test make one.
inline std::vector<std::string> inOwnMounts(const std::string& before, const std::string& after = "true") {
    const char* const unshare = "/usr/bin/unshare";
    if (!fs::exists(unshare) ||
        std::system("/usr/bin/unshare -m /bin/sh -c 'mount -t tmpfs none /mnt' 2>/dev/null") != 0)
        return {};
    return {unshare, "-m", "/bin/sh", "-c",
            "set -e; " + before + "; set +e; \"$0\" \"$@\"; s=$?; " + after + "; exit $s"};
}

// A story to play: the files of tests/e2e/fixtures/<fixture> (its Main.xml at least) in
// <dir>/assets, with the menu picture, a background "assets/Background/Room.png", the menu music
// and a piece of music "assets/BGM/Theme.mp3" added unless the fixture has its own.
class Story {
public:
    static constexpr uint32_t MENU_COLOUR = 0xFF336699;
    static constexpr uint32_t ROOM_COLOUR = 0xFF87CEEB;

    Story(const fs::path& dir, const std::string& fixture) : _assets(dir / "assets") {
        fs::create_directories(_assets);
        fs::copy(fs::path(HUABEN_E2E_FIXTURES) / fixture, _assets, fs::copy_options::recursive);
        if (!fs::exists(_assets / "MenuBg.jpg"))
            platform::JpegCodec::encodeFile(*platform::PixelData::make(320, 180, MENU_COLOUR),
                                            (_assets / "MenuBg.jpg").string());
        fs::create_directories(_assets / "Background");
        if (!fs::exists(_assets / "Background" / "Room.png"))
            platform::PngCodec::encodeFile(*platform::PixelData::make(160, 90, ROOM_COLOUR),
                                           (_assets / "Background" / "Room.png").string());
        const fs::path shipped = fs::path(HUABEN_SOURCE_DIR) / "assets" / "SE";
        addFile(shipped / "Chime.mp3", "MenuBgm.mp3");
        addFile(shipped / "Waves.mp3", "BGM/Theme.mp3");
    }

    const fs::path& assets() const { return _assets; }

    // Copies `source` to assets/<key> unless the story has that file already.
    void addFile(const fs::path& source, const std::string& key) const {
        const fs::path target = _assets / key;
        if (fs::exists(target)) return;
        fs::create_directories(target.parent_path());
        fs::copy_file(source, target);
    }

private:
    fs::path _assets;
};

// The trace lines of every state of a run, in order.
inline std::vector<std::string> traceOf(const RunResult& run) {
    std::vector<std::string> lines;
    for (const platform::Value& state : run.states) {
        for (const platform::Value& line : state.get("trace").asArray()->elements) lines.push_back(line.asString());
    }
    return lines;
}

inline std::vector<std::string> texts(const platform::Value& array) {
    std::vector<std::string> out;
    for (const platform::Value& v : array.asArray()->elements) out.push_back(v.toString());
    return out;
}

}  // namespace e2e
