// scripts/check-layers run over small trees written by the test: a clean tree passes, and each
// kind of include that crosses the layers is caught and named.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "ScriptRun.h"

namespace {

namespace fs = std::filesystem;

// Each entry is a module, a colon and the modules it may stand on, separated by spaces. Permission
// carries through: ui lists util alone, yet Button.cpp of the clean tree may include
// platform/core/Value.h, reached through util and platform_render.
const char* const TABLE = R"(
  "platform_core:"
  "platform_render:platform_core"
  "util:platform_render"
  "ui:util"
)";

// A tree that keeps every rule: each module includes only what the table lets it stand on, and
// the renderer keeps cairo to itself.
std::map<std::string, std::string> cleanTree() {
    // Every dependency in the table is used by at least one include, since an unused one is a
    // fault of its own. Renderer.cpp includes cairo, not Renderer.h, so the files that include the
    // header do not see the library. The files need not compile: Host.cpp names ui/Button.h, which
    // is not in this tree.
    return {
        {"src/platform/core/Value.h", "#pragma once\n#include <string>\n"},
        {"src/platform/render/Renderer.h", "#pragma once\n#include \"platform/core/Value.h\"\n"},
        {"src/platform/render/Renderer.cpp", "#include \"platform/render/Renderer.h\"\n#include <cairo.h>\n"},
        {"src/util/Draw.h", "#pragma once\n#include \"platform/render/Renderer.h\"\n"},
        {"src/ui/Button.cpp", "#include \"util/Draw.h\"\n#include \"platform/core/Value.h\"\n"},
        {"src/host/Host.cpp", "#include \"ui/Button.h\"\n"},
    };
}

void writeTree(const fs::path& root, const std::string& table, const std::map<std::string, std::string>& files) {
    // Clears what an earlier run left, as a stray file could add or hide a fault. Everything under
    // root is deleted, so it must be a directory that belongs to the test.
    fs::remove_all(root);
    fs::create_directories(root);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the script reads it.
    std::ofstream(root / "CMakeLists.txt") << "set(HUABEN_MODULES" << table << ")\n";
    for (const auto& [path, text] : files) {
        // Opening an output stream does not create missing directories.
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    }
}

TEST(CheckLayersTest, CleanTreePasses) {
    const fs::path root = fs::path(HUABEN_TEST_OUTPUT) / "check-layers" / "clean";
    writeTree(root, TABLE, cleanTree());
    const test::ScriptRun run = test::runScript("scripts/check-layers", root.string());
    EXPECT_EQ(run.status, 0) << run.output;
    // The output includes standard error, so a warning from the script fails this test too.
    EXPECT_EQ(run.output, "");
}

TEST(CheckLayersTest, EachCrossingIsCaught) {
    struct Case {
        const char* name;
        std::string table;
        std::map<std::string, std::string> changes;  // files added or replaced
        std::string expected;                        // a piece of the fault line
    };
    const Case cases[] = {
        {"runtime includes the system",
         TABLE,
         {{"src/platform/core/Value.h", "#pragma once\n#include \"util/Draw.h\"\n"}},
         "src/platform/core/Value.h:2: the runtime includes util/Draw.h of util, a layer above it"},
        {"include the table does not allow",
         R"("platform_core:" "platform_render:platform_core" "platform_text:platform_core" "util:platform_render" "ui:util")",
         {{"src/platform/text/TextField.h",
           "#pragma once\n#include \"platform/core/Value.h\"\n#include \"platform/render/Renderer.h\"\n"}},
         "src/platform/text/TextField.h:3: platform_text includes platform/render/Renderer.h, but the module "
         "table does not let platform_text stand on platform_render"},
        {"stale table entry",
         R"("platform_core:" "platform_render:platform_core" "util:platform_render platform_core" "ui:util")",
         {},
         "CMakeLists.txt: util lists platform_core, but no file of util includes it"},
        {"cycle in the table",
         R"("platform_core:" "platform_render:platform_core" "util:platform_render ui" "ui:util")",
         {{"src/util/Draw.cpp", "#include \"ui/Button.h\"\n"}, {"src/ui/Button.h", "#pragma once\n"}},
         "CMakeLists.txt: the module table has a cycle: util -> ui -> util"},
        {"system includes a host",
         TABLE,
         {{"src/ui/Button.cpp", "#include \"util/Draw.h\"\n#include \"host/Host.h\"\n"},
          {"src/host/Host.h", "#pragma once\n"}},
         "src/ui/Button.cpp:2: the system includes host/Host.h of the hosts"},
        {"graphics library outside its home",
         TABLE,
         {{"src/util/Draw.h", "#pragma once\n#include \"platform/render/Renderer.h\"\n#include <pango/pango.h>\n"}},
         "src/util/Draw.h:3: <pango/pango.h> is included outside platform/render and platform/text"},
        {"graphics library seen through a header",
         TABLE,
         {{"src/platform/render/Renderer.h", "#pragma once\n#include \"platform/core/Value.h\"\n#include <cairo.h>\n"}},
         "src/ui/Button.cpp: sees the graphics libraries through util/Draw.h -> platform/render/Renderer.h -> "
         "<cairo.h>"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> files = cleanTree();
        // A path already in the tree is replaced and a new one is added; with no changes, the
        // table alone makes the fault.
        for (const auto& [path, text] : c.changes) files[path] = text;
        // Each case has its own directory, case0 onwards, so a failing tree is still there to look
        // at after the run.
        const fs::path root = fs::path(HUABEN_TEST_OUTPUT) / "check-layers" / ("case" + std::to_string(index++));
        writeTree(root, c.table, files);
        const test::ScriptRun run = test::runScript("scripts/check-layers", root.string());
        // Exactly 1: a script that did not exit normally gives -1 and must not count as a fault
        // found.
        EXPECT_EQ(run.status, 1);
        // Searches for a piece, not the whole output, because one change may break more than one
        // rule and add other lines.
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
    }
}

}  // namespace
