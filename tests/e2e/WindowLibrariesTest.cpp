// Only a window run loads the window's libraries: a headless run, a check and a new story are
// started and ended without them, which the dynamic loader's own account of what it loaded shows.
// No run loads the libraries that the programs have linked in from their archives.
#include "HuabenRun.h"

#include <gtest/gtest.h>

namespace {

using e2e::fs::path;

bool loaded(const e2e::RunResult& run, const std::string& library) {
    return run.err.find("/" + library) != std::string::npos;
}

TEST(WindowLibraries, OnlyAWindowRunLoadsThem) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    const path steps = e2e::writeText(dir / "steps.txt", "wait 500\nstate\nquit\n");
    const path quit = e2e::writeText(dir / "quit.txt", "quit\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool window;
    };
    const std::vector<Case> cases = {
        {"headless", {"--headless", "--steps", steps.string(), "--assets", story.assets().string()}, false},
        {"check", {"--check", "--assets", story.assets().string()}, false},
        {"new story", {"--new", (dir / "fresh").string()}, false},
        // Whether a window opens or not on this machine, its libraries are loaded, and the
        // window's script ends the run.
        {"window", {"--assets", story.assets().string(), "--data", (dir / "data").string()}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const e2e::RunResult run =
            e2e::runTool(dir, c.args, {"LD_DEBUG=libs", "HUABEN_DESKTOP_SCRIPT=" + quit.string()});
        ASSERT_TRUE(loaded(run, "libcairo.so")) << "the loader's account is missing:\n" << run.err.substr(0, 2000);
        EXPECT_EQ(loaded(run, "libSDL2"), c.window);
        for (const char* linkedIn : {"libsqlite3.so", "libturbojpeg.so", "libpugixml.so", "libopusfile.so"})
            EXPECT_FALSE(loaded(run, linkedIn)) << linkedIn;
        if (!c.window) {
            EXPECT_EQ(run.status, 0) << run.err.substr(run.err.size() > 3000 ? run.err.size() - 3000 : 0);
        }
    }
}

}  // namespace
