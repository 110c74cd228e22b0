// `huaben --package`: a story with errors is refused, and a packaged game plays from a folder put
// anywhere (spaces and Chinese in its path, read-only, any working directory), writing only into
// the player's data directory for its id. The library list it carries, the names it gives and
// `--version` are checked here too; scripts/test-package tries the package on a clean system.
#include "HuabenRun.h"
#include "host/session/LibraryBundle.h"
#include "host/session/PackageBuilder.h"
#include "host/session/Subprocess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <string>

namespace {

using e2e::fs::path;
using host::LibraryBundle;
using host::PackageBuilder;

// The title and the version hold spaces, and the title Chinese too, so the tests see where each is
// kept as written ("1.2 beta") and where it is made fit for a file name ("1.2-beta").
const char* const ROOT = R"(<data title="分岔路 Demo" id="test.branch" version="1.2 beta" icon="assets/Icon.png">)";

// Every file below `dir`, relative to it.
std::set<std::string> filesBelow(const path& dir) {
    // Directories are left out, so an empty one goes unnoticed. Being a set, two listings compare
    // equal whatever order the file system gives; names are compared, not contents.
    std::set<std::string> files;
    for (const auto& entry : e2e::fs::recursive_directory_iterator(dir))
        if (!entry.is_directory()) files.insert(e2e::fs::relative(entry.path(), dir).generic_string());
    return files;
}

// The branch fixture with an id, a version and an icon, packaged into <test directory>/out.
class PackageTest : public ::testing::Test {
protected:
    // Called by each test instead of a SetUp, since the tests differ in whether they want the
    // Debian package. It asserts nothing about the outcome: check made.status before using
    // `folder`.
    void package(bool deb) {
        dir = e2e::testDirectory();
        e2e::Story story(dir / "story", "branch");
        std::string markup = e2e::readText(story.assets() / "Main.xml");
        const size_t begin = markup.find("<data");
        // Swaps the whole start tag, from "<data" through its ">" (hence the + 1), and leaves the
        // motions as they are.
        markup.replace(begin, markup.find('>', begin) + 1 - begin, ROOT);
        e2e::writeText(story.assets() / "Main.xml", markup);
        // ROOT names this file as the icon, so it has to be there before the packaging runs.
        platform::PngCodec::encodeFile(*platform::PixelData::make(64, 64, 0xFFCC3344),
                                       (story.assets() / "Icon.png").string());
        std::vector<std::string> args = {"--package", "--assets", "story/assets", "--out", "out"};
        if (deb) args.push_back("--deb");
        made = e2e::runTool(dir, args);
        // The id, the version with its space turned into a hyphen, and the platform: "test.branch"
        // and "1.2 beta" give test.branch-1.2-beta-linux-x86_64.
        folder = dir / "out" / "test.branch-1.2-beta-linux-x86_64";
    }

    void TearDown() override {
        // The folder made read-only, so that the next run can empty the test's directory.
        if (!dir.empty()) host::Subprocess::run({"chmod", "-R", "u+w", dir.string()});
    }

    // Empty until package() has run, which is how TearDown knows whether there is anything to make
    // writable.
    path dir;
    path folder;
    e2e::RunResult made;
};

TEST_F(PackageTest, BuildsTheFolderTheArchiveAndTheDebianPackage) {
    package(true);
    ASSERT_EQ(made.status, 0) << made.err << made.out;
    EXPECT_NE(made.out.find("no errors, no warnings\n"), std::string::npos) << made.out;
    EXPECT_NE(made.out.find("packaged 分岔路 Demo 1.2 beta in "), std::string::npos) << made.out;
    EXPECT_NE(made.out.find("test.branch-1.2-beta-linux-x86_64/ ("), std::string::npos) << made.out;
    EXPECT_NE(made.out.find(" MiB)"), std::string::npos) << made.out;

    // Kept for the whole test: the unpacked archive is compared with this same listing below.
    const std::set<std::string> files = filesBelow(folder);
    for (const char* file :
         {"分岔路 Demo", "test.branch.desktop", "bin/huaben-window", "test.branch.png", "assets/Main.xml",
          "assets/Icon.png", "assets/BGM/Theme.mp3", "bin/huaben", "bin/fonts/huaben-fonts.conf",
          "share/fonts/fonts.conf", "share/fonts/wqy-microhei.ttc", "share/doc/SYSTEM-LIBRARIES",
          "share/doc/libcairo2/copyright", "share/doc/fonts-wqy-microhei/copyright", "share/doc/duktape-dev/copyright",
          "share/doc/libsqlite3-dev/copyright", "lib/libcairo.so.2", "lib/libpango-1.0.so.0"})
        EXPECT_TRUE(files.count(file)) << file;
    // Compared byte for byte, so a re-encoded picture would fail.
    EXPECT_EQ(e2e::readText(folder / "test.branch.png"), e2e::readText(folder / "assets" / "Icon.png"))
        << "the story's icon is the package's";
    // These belong to the player's system and its graphics drivers. The prefix "lib/libc.so" is
    // long enough not to catch libcairo, which must be carried.
    for (const std::string& file : files) {
        EXPECT_FALSE(file.starts_with("lib/libc.so") || file.starts_with("lib/ld-linux") ||
                     file.starts_with("lib/libGL") || file.starts_with("lib/libEGL") ||
                     file.starts_with("lib/libdrm") || file.starts_with("lib/libgbm"))
            << file << " is the player's own";
    }
    // Stripped: no symbol table is left.
    const host::Subprocess::Result symbols = host::Subprocess::run({"nm", (folder / "bin" / "huaben").string()});
    // nm reports a missing symbol table on standard error, so that is the text searched.
    EXPECT_NE(symbols.err.find("no symbols"), std::string::npos) << symbols.err;

    // The archive holds the folder as it is.
    const path unpacked = dir / "unpacked";
    // tar's -C enters a directory but does not create it.
    e2e::fs::create_directories(unpacked);
    ASSERT_EQ(host::Subprocess::run({"tar", "-xzf", (dir / "out" / "test.branch-1.2-beta-linux-x86_64.tar.gz").string(),
                                     "-C", unpacked.string()})
                  .status,
              0);
    // The archive has the folder itself at its top. Equal sets mean that no file is missing and
    // none was added.
    EXPECT_EQ(filesBelow(unpacked / folder.filename()), files);

    // The Debian package: the program, the story, the menu entry and computed dependencies.
    const std::string deb = (dir / "out" / "test.branch_1.2-beta_amd64.deb").string();
    // The control fields use the Debian forms of the names, so the version reads 1.2-beta here,
    // not 1.2 beta.
    const std::string control = host::Subprocess::output({"dpkg-deb", "-f", deb});
    EXPECT_NE(control.find("Package: test.branch\n"), std::string::npos) << control;
    EXPECT_NE(control.find("Version: 1.2-beta\n"), std::string::npos) << control;
    // The entries with "(>= " stop before the number, which depends on the system the package is
    // built on; what matters is that a minimum version was worked out.
    for (const char* package : {"libc6 (>= ", "libsdl2-2.0-0 (>= ", "libcairo2 (>= ", "fonts-wqy-microhei", "libx11-6"})
        EXPECT_NE(control.find(package), std::string::npos) << package << " in\n" << control;
    const std::string contents = host::Subprocess::output({"dpkg-deb", "-c", deb});
    for (const char* file :
         {"./usr/games/test.branch", "./usr/lib/games/test.branch/huaben", "./usr/lib/games/test.branch/huaben-window",
          "./usr/lib/games/test.branch/fonts/huaben-fonts.conf", "./usr/share/games/test.branch/assets/Main.xml",
          "./usr/share/applications/test.branch.desktop", "./usr/share/pixmaps/test.branch.png",
          "./usr/share/doc/test.branch/copyright", "./usr/share/doc/test.branch/duktape-dev.copyright",
          "./usr/share/doc/test.branch/libsqlite3-dev.copyright"})
        EXPECT_NE(contents.find(file), std::string::npos) << file;
    // Unlike the folder, which carries libraries in lib/, the Debian package leaves them to the
    // dependencies checked above.
    EXPECT_EQ(contents.find("/lib/libSDL2"), std::string::npos) << "Debian's own libraries, not copies";
}

// The packaged game from a read-only folder under a path with spaces and Chinese, started from
// another working directory: it plays, saves into the player's data directory for its id, and
// the next run continues the save.
TEST_F(PackageTest, ThePackagedGamePlaysWhereverTheFolderIs) {
    package(false);
    ASSERT_EQ(made.status, 0) << made.err;
    const path place = dir / "游戏 文件夹" / "只读 的";
    e2e::fs::create_directories(place);
    // -a keeps the modes, so the launcher stays executable in the copy.
    ASSERT_EQ(host::Subprocess::run({"cp", "-a", folder.string(), place.string()}).status, 0);
    const path game = place / folder.filename();
    // Write permission goes only after the copy is complete, from directories as well as files. It
    // does not stop root, so the listings taken before and after the runs are compared too.
    ASSERT_EQ(host::Subprocess::run({"chmod", "-R", "a-w", game.string()}).status, 0);
    const std::set<std::string> before = filesBelow(game);

    const path elsewhere = dir / "elsewhere";
    e2e::fs::create_directories(elsewhere);
    const path steps = path(HUABEN_E2E_FIXTURES) / "steps";
    // Keeps the game out of the real user's data and cache; both runs share it, so the second
    // finds the first one's save.
    const std::vector<std::string> environment = {"XDG_DATA_HOME=" + (dir / "home").string(),
                                                  "XDG_CACHE_HOME=" + (dir / "cache").string()};
    const std::vector<std::string> launcher = {(game / "分岔路 Demo").string()};
    // The script's $0 is "sh" and its $1 the directory to enter; after the shift, "$@" is the
    // launcher with its arguments, quoted so that spaces survive. Neither --assets nor --data is
    // passed, so the package has to find both by itself. exec makes the exit status the game's
    // own.
    auto runGame = [&](const char* stepFile) {
        std::vector<std::string> argv = {
            "/bin/sh",    "-c",      "cd \"$1\" && shift && exec \"$@\"", "sh", elsewhere.string(), launcher[0],
            "--headless", "--steps", (steps / stepFile).string()};
        // Entries go in at the front, so "env" has to be inserted last to end up as the program
        // that is run.
        for (const std::string& entry : environment) argv.insert(argv.begin(), entry);
        argv.insert(argv.begin(), "env");
        return host::Subprocess::run(argv);
    };
    const host::Subprocess::Result first = runGame("save-and-quit.txt");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(e2e::fs::exists(dir / "home" / "huaben" / "test.branch" / "store.sqlite"));
    const host::Subprocess::Result second = runGame("continue.txt");
    ASSERT_EQ(second.status, 0) << second.err;
    // The game ran through Subprocess rather than runHuaben, so its state lines have to be read
    // here.
    const std::vector<platform::Value> states = e2e::readStates(second.out);
    ASSERT_EQ(states.size(), 1u) << second.out;
    EXPECT_EQ(states[0].get("loads").toNumber(), 1) << second.err;
    EXPECT_EQ(states[0].get("statusData").get("talkContent").toString(), "海风吹过。");
    EXPECT_EQ(filesBelow(game), before) << "nothing is written into the game's folder";

    // Started from the root directory, the launcher must find its own folder by its path alone.
    // The path is passed as $0, so its spaces need no escaping.
    const host::Subprocess::Result version =
        host::Subprocess::run({"sh", "-c", "cd / && exec \"$0\" --version", launcher[0]});
    EXPECT_TRUE(version.out.starts_with("huaben ")) << version.out;
    // The version appears as the author wrote it, not in its file name form.
    EXPECT_NE(version.out.find("\ntitle: 分岔路 Demo\nid: test.branch\nversion: 1.2 beta\n"), std::string::npos)
        << version.out;
}

TEST(Package, AStoryWithAnErrorIsNotPackaged) {
    const path dir = e2e::testDirectory();
    const e2e::Story story(dir, "branch");
    e2e::writeText(story.assets() / "Main.xml",
                   "<data id=\"t\">\n<motion>tlak(\"\", \"x\");</motion>\n<motion>gameOver();</motion>\n</data>\n");
    // --deb is asked for as well, to show that the error stops both kinds of package.
    const e2e::RunResult run = e2e::runTool(dir, {"--package", "--assets", "assets", "--out", "out", "--deb"});
    EXPECT_EQ(run.status, 1);
    // The whole output is compared. The place 2:9 counts from one: "<motion>" fills the first
    // eight columns of the second line, so "tlak" begins at the ninth.
    EXPECT_EQ(run.out,
              "assets/Main.xml:2:9: error: \"tlak\" is neither a command, a standard function nor a function declared "
              "in the story; did you mean \"talk\"?\n1 error, no warnings\n");
    EXPECT_NE(run.err.find("the story has errors; nothing was packaged"), std::string::npos) << run.err;
    // Not even the output directory may appear, so the story has to be checked before anything is
    // made.
    EXPECT_FALSE(e2e::fs::exists(dir / "out"));
}

TEST(Package, NamesFitFilesAndDebian) {
    struct Case {
        const char* id;
        const char* version;
        const char* title;
        const char* folder;
        const char* launcher;
        const char* debName;
        const char* debVersion;
    };
    // Empty fields fall back to "huaben" and "0", and so does an id with a space. Runs of spaces
    // and slashes in a version become one hyphen and its ends are trimmed: " 1.0 / rc " gives
    // 1.0-rc. A Debian version must start with a digit, so "beta 3" becomes 0~beta-3, and a Debian
    // name needs two characters, so "x" becomes x-game. The title "bin" would clash with the
    // package's bin directory, so its launcher takes the id "g".
    const std::vector<Case> cases = {
        {"com.example.Last_Tram", "2.0", "末班车", "com.example.Last_Tram-2.0-linux-x86_64", "末班车",
         "com.example.last-tram", "2.0"},
        {"", "", "", "huaben-0-linux-x86_64", "huaben", "huaben", "0"},
        {"bad id", "beta 3", "a/b \"c\" $d", "huaben-beta-3-linux-x86_64", "ab c d", "huaben", "0~beta-3"},
        {"x", " 1.0 / rc ", "..Last", "x-1.0-rc-linux-x86_64", "Last", "x-game", "1.0-rc"},
        {"g", "1", "bin", "g-1-linux-x86_64", "g", "g-game", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        engine::StoryIdentity story;
        story.id = c.id;
        story.version = c.version;
        story.title = c.title;
        EXPECT_EQ(PackageBuilder::folderName(story), c.folder);
        EXPECT_EQ(PackageBuilder::launcherName(story), c.launcher);
        EXPECT_EQ(PackageBuilder::debianName(story), c.debName);
        EXPECT_EQ(PackageBuilder::debianVersion(story), c.debVersion);
    }
}

TEST(Package, TheLibraryRulesLeaveTheCLibraryAndTheGpuDriversToThePlayer) {
    struct Case {
        const char* soname;
        bool playersOwn;
    };
    // playersOwn answers with a text that is empty for a library to carry. libcap and libcairo
    // begin like libc but must not be taken for it.
    for (const Case& c : {Case{"libc.so.6", true}, Case{"ld-linux-x86-64.so.2", true}, Case{"libm.so.6", true},
                          Case{"libpthread.so.0", true}, Case{"libnss_files.so.2", true}, Case{"libGL.so.1", true},
                          Case{"libGLX_mesa.so.0", true}, Case{"libEGL.so.1", true}, Case{"libdrm.so.2", true},
                          Case{"libgbm.so.1", true}, Case{"libvulkan.so.1", true}, Case{"libcairo.so.2", false},
                          Case{"libstdc++.so.6", false}, Case{"libX11.so.6", false}, Case{"libmpg123.so.0", false},
                          Case{"libcap.so.2", false}}) {
        EXPECT_EQ(!LibraryBundle::playersOwn(c.soname).empty(), c.playersOwn) << c.soname;
    }
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes; a plain literal would end at the first one. Rejected are
    // libfoo.so (no version), xlibbar.so.1 (does not start with lib), libbaz.so.1a (a letter in
    // the version), lib.so.1 (no name) and "libq.so.1." (ends in a dot). The repeated libX11.so.6
    // is listed once, at its first place.
    const std::string bytes =
        "\0libX11.so.6\0libasound.so.2\0libwayland-client.so.0\0libX11.so.6\0"
        "libfoo.so\0xlibbar.so.1\0libbaz.so.1a\0lib.so.1\0libdecor-0.so.0\0libq.so.1.\0"s;
    EXPECT_EQ(LibraryBundle::namesWithin(bytes),
              (std::vector<std::string>{"libX11.so.6", "libasound.so.2", "libwayland-client.so.0", "libdecor-0.so.0"}));
}

// The program's libraries as the package carries them: nothing a carried library needs is
// missing from the set, and the window's libraries are there with those it opens by name.
TEST(Package, TheCarriedLibrariesAreWhatTheProgramLoads) {
    std::vector<std::string> programs = {HUABEN_BINARY};
    const path window = path(HUABEN_BINARY).parent_path() / "huaben-window";
    // The window program is not there in every build, so it is added only where it is found.
    if (e2e::fs::exists(window)) programs.push_back(window.string());
    const LibraryBundle bundle = LibraryBundle::of(programs);
    // Carried libraries and the player's together: everything that the programs were found to
    // load.
    std::set<std::string> all;
    for (const auto& library : bundle.carried()) all.insert(library.soname);
    for (const auto& library : bundle.playersLibraries()) {
        EXPECT_FALSE(LibraryBundle::playersOwn(library.soname).empty()) << library.soname;
        all.insert(library.soname);
    }
    for (const char* soname : {"libcairo.so.2", "libpangocairo-1.0.so.0", "libmpg123.so.0"})
        EXPECT_TRUE(all.count(soname)) << soname;
    // Linked into the programs, not loaded.
    EXPECT_FALSE(all.count("libsqlite3.so.0"));
    EXPECT_TRUE(all.count("libc.so.6") && !LibraryBundle::playersOwn("libc.so.6").empty());
    // Each carried library is examined as if it were a program. What it needs must already be in
    // the set, or the package would fail to load on a system without it; needs left to the player
    // are not in own.carried() and so are not asked for.
    for (const auto& library : bundle.carried()) {
        const LibraryBundle own = LibraryBundle::of({library.path});
        for (const auto& needed : own.carried())
            EXPECT_TRUE(all.count(needed.soname)) << library.soname << " needs " << needed.soname;
    }
#ifdef HUABEN_HAVE_SDL2
    // Only a build with SDL2 has a window whose libraries can be expected here.
    EXPECT_TRUE(all.count("libSDL2-2.0.so.0"));
    EXPECT_TRUE(all.count("libX11.so.6"));
#endif
}

}  // namespace
