// Sections: names; writing files; the pieces of a package (program, libraries, fonts, notices);
// the folder; the archive; the Debian package; the run.
#include "host/session/PackageBuilder.h"

#include "host/session/AssetDirectory.h"
#include "host/session/AuthorTools.h"
#include "host/session/HostError.h"
#include "host/session/LibraryBundle.h"
#include "host/session/ProgramIcon.h"
#include "host/session/Subprocess.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/FontContext.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace host {

namespace fs = std::filesystem;

namespace {

// ---- names ----

bool asciiAlphanumeric(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The font family Chinese text is drawn with where the asked-for face is missing (the alias file
// names it too), and the Debian package that has it.
constexpr const char* TEXT_FONT_FAMILY = "WenQuanYi Micro Hei";
// Appears only in the message of textFontFile, to tell the packager what to install; the package
// whose notice is carried comes from dpkg instead.
constexpr const char* TEXT_FONT_PACKAGE = "fonts-wqy-microhei";
// The packages whose code is compiled or linked into the programs, so their notices go with
// them: the evaluator's engine, and the libraries the build links in from their archives.
std::set<std::string> compiledInPackages() {
    std::set<std::string> packages = {"duktape-dev"};
    std::istringstream linked(HUABEN_LINKED_PACKAGES);
    for (std::string package; linked >> package;) packages.insert(package);
    return packages;
}

// Rounds to one decimal for the closing report: 1572864 bytes give "1.5 MiB", and 10 KiB already
// shows as "0.0 MiB".
std::string mib(uintmax_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

// ---- writing files ----

void writeFile(const fs::path& path, std::string_view bytes, fs::perms mode = fs::perms(0644)) {
    // The parent directories are made here, so callers may name a path deep in a tree that does
    // not exist yet.
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a full disk may show only now. Testing the stream
    // after it catches a failed open, write or flush in one place.
    file.close();
    if (!file) throw HostError("cannot write " + path.string());
    // Set explicitly because a new file's mode depends on the umask and an existing file keeps its
    // old one.
    fs::permissions(path, mode);
}

// Copies a file's contents (a link's target), with the given mode.
void copyContents(const fs::path& from, const fs::path& to, fs::perms mode = fs::perms(0644)) {
    fs::create_directories(to.parent_path());
    std::error_code error;
    // Follows a link to its target, so a library reached through a versioned link arrives as a
    // real file and the package does not point back into this machine.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error) throw HostError("cannot copy " + from.string() + " to " + to.string() + ": " + error.message());
    fs::permissions(to, mode);
}

// The story's files as the loader reads them: every regular file under `from` (through links).
void copyStory(const fs::path& from, const fs::path& to) {
    std::error_code error;
    // Advancing with increment(error) instead of ++ turns an unreadable directory into an error
    // code that ends the loop, rather than an exception without the story's path in it.
    for (fs::recursive_directory_iterator it(from, fs::directory_options::follow_directory_symlink, error), end;
         !error && it != end; it.increment(error)) {
        // Directories are passed over too. They come into being in the copy as parents of copied
        // files, so an empty directory is not packaged.
        if (!it->is_regular_file(error)) continue;
        copyContents(it->path(), to / fs::relative(it->path(), from));
    }
    // The loop also ends on an error; without this test a half-read story would be packaged as if
    // it were whole.
    if (error) throw HostError("cannot read the story's files in " + from.string() + ": " + error.message());
}

// Adds up file lengths, not disk blocks, and takes a single file as well as a directory: run
// passes the folder and the archives, buildDeb its staged root. A directory that cannot be walked
// ends the sum early without an exception.
uintmax_t sizeOf(const fs::path& path) {
    uintmax_t total = 0;
    std::error_code error;
    if (fs::is_regular_file(path, error)) return fs::file_size(path, error);
    for (fs::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error) && !it->is_symlink(error)) total += it->file_size(error);
    return total;
}

// ".<target's name><suffix>", built by appending (GCC 12 takes "." + name for an overlapping
// copy in a Release build).
std::string hiddenName(const fs::path& target, const char* suffix) {
    // With target "out/moon-1.0" and suffix ".building" the result is ".moon-1.0.building": a bare
    // file name, which the callers join to the target's own directory.
    std::string name = ".";
    name += target.filename().string();
    name += suffix;
    return name;
}

// A directory beside `target` to build it in, removed by the destructor unless kept.
class Staging {
public:
    // The directory is made beside the target, not in the system's temporary directory, because
    // moveTo renames it and a rename cannot cross file systems. The target's parent must therefore
    // exist already; run makes the output directory first.
    explicit Staging(const fs::path& target) {
        // mkdtemp requires the six X at the end and overwrites them in place, hence a modifiable
        // string that holds the real path afterwards.
        std::string pattern = (target.parent_path() / hiddenName(target, ".building-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) throw HostError("cannot make a directory beside " + target.string());
        _path = pattern;
        // mkdtemp gives the directory to its owner alone (0700). It later becomes the package
        // folder itself, which other users must be able to enter.
        fs::permissions(_path, fs::perms(0755));
    }
    // Runs on success and while an exception unwinds, so removal takes an error code and does not
    // throw. buildDeb does not call moveTo, so its whole work tree goes here and just the finished
    // .deb stays.
    ~Staging() {
        std::error_code error;
        if (!_path.empty()) fs::remove_all(_path, error);
    }
    // A copy would make two owners of one directory, and the first to be destroyed would delete it
    // under the other.
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    const fs::path& path() const { return _path; }

    // Puts the staged directory at `target` in place of an earlier package there.
    void moveTo(const fs::path& target) {
        std::error_code error;
        // symlink_status looks at the link itself, so a dangling link counts as something being
        // there, and a link to a directory is refused below because it is not a directory.
        if (fs::exists(fs::symlink_status(target, error))) {
            // The presence of bin/huaben is what marks a directory as an earlier package. This
            // test must stay ahead of remove_all, or a folder of the author's that happens to have
            // the same name would be deleted.
            if (!fs::is_directory(fs::symlink_status(target, error)) || !fs::exists(target / "bin" / "huaben", error))
                throw HostError(target.string() +
                                " is there already and is not a package of this program; nothing "
                                "was replaced");
            // Needed because a rename can replace an empty directory but not a filled one.
            fs::remove_all(target, error);
            if (error) throw HostError("cannot replace " + target.string() + ": " + error.message());
        }
        fs::rename(_path, target, error);
        if (error) throw HostError("cannot move the package to " + target.string() + ": " + error.message());
        // An empty path tells the destructor that the directory has been handed over.
        _path.clear();
    }

private:
    fs::path _path;
};

// Makes `target` through a temporary file beside it, moved into place only when whole.
void replaceFile(const fs::path& target, const std::function<void(const fs::path&)>& make) {
    // The name is fixed, unlike that of a Staging directory, so a leftover of an interrupted run
    // is found and removed before `make` starts.
    const fs::path temporary = target.parent_path() / hiddenName(target, ".building");
    std::error_code error;
    fs::remove(temporary, error);
    // If `make` or the rename throws, the temporary file is removed and the exception goes on to
    // run, which reports it. An earlier file at `target` stays as it was, since the rename is the
    // first step that touches it.
    try {
        make(temporary);
        fs::rename(temporary, target);
    } catch (...) {
        fs::remove(temporary, error);
        throw;
    }
}

// ---- the pieces ----

// The program's files: the running program, and any library or helper program the build put
// beside it under the program's name (the window host, when it is built apart).
std::vector<fs::path> programFiles() {
    // The kernel's link gives the real path of the running program, however it was started. File
    // names are kept in the package, and both launchers and moveTo look for "huaben", so the
    // program must have that name when it packages.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    std::vector<fs::path> files = {self};
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(self.parent_path(), error)) {
        const std::string file = entry.path().filename().string();
        if (!entry.is_regular_file(error) || entry.path() == self) continue;
        // ".so" may stand anywhere in the name, so a versioned "libhuaben-x.so.1" is taken as well
        // as "libhuaben-x.so".
        if (file.starts_with("libhuaben") && file.find(".so") != std::string::npos) files.push_back(entry.path());
        // The test for execute permission keeps out plain files that merely share the prefix, such
        // as "huaben-notes.txt".
        if (file.starts_with("huaben-") && access(entry.path().c_str(), X_OK) == 0) files.push_back(entry.path());
    }
    return files;
}

// Works in place, so callers pass the copy inside the package and the build's own files keep their
// symbols. --strip-unneeded leaves the dynamic symbols, without which a library could not be
// loaded.
void strip(const fs::path& file) {
    const Subprocess::Result run = Subprocess::run({"strip", "--strip-unneeded", file.string()});
    if (!run.ok())
        throw HostError("cannot strip " + file.string() + " (the strip program of binutils)" +
                        (run.err.empty() ? "" : ": " + run.err.substr(0, run.err.find('\n'))));
}

// The Debian packages that own `paths` (each as the loader gave it or as its real file), by path.
std::map<std::string, std::string> owningPackages(const std::vector<std::string>& paths) {
    // Asks dpkg once for everything. Each path is entered under several spellings, and
    // `candidates` leads whichever spelling dpkg answers with back to the path the caller gave. A
    // path that no package owns has no entry in the result.
    std::vector<std::string> argv = {"dpkg", "-S"};
    std::map<std::string, std::string> candidates;  // a path dpkg may know → the path asked for
    for (const std::string& path : paths) {
        std::error_code error;
        // For a path that cannot be resolved this is empty, and the loop below skips it.
        const std::string real = fs::canonical(path, error).string();
        for (std::string candidate : {path, real}) {
            if (candidate.empty()) continue;
            candidates.emplace(candidate, path);
            // Debian 12 merges /lib into /usr/lib; dpkg knows each file under one of the two.
            if (candidate.starts_with("/usr/lib/")) candidates.emplace(candidate.substr(4), path);
            // The two rewrites mirror each other: "/usr/lib/a/libz.so.1" also goes in as
            // "/lib/a/libz.so.1" and the other way round.
            if (candidate.starts_with("/lib/")) candidates.emplace("/usr" + candidate, path);
        }
    }
    for (const auto& [candidate, asked] : candidates) argv.push_back(candidate);
    // dpkg -S says 1 when any one path is unknown; the ones it knows are still listed.
    const Subprocess::Result run = Subprocess::run(argv);
    std::map<std::string, std::string> owners;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        // For "libz1:amd64: /lib/a/libz.so.1" the first colon followed by a space is the one after
        // "amd64". The package part "libz1:amd64" is then cut to "libz1", and the path starts two
        // characters after that colon.
        const size_t colonSpace = line.find(": ");
        if (colonSpace == std::string::npos || line.starts_with("diversion")) continue;
        std::string package = line.substr(0, colonSpace);
        // A file shared by several packages is listed as "a, b: /path"; the first package stands
        // for it.
        if (const size_t comma = package.find(','); comma != std::string::npos) package.erase(comma);
        if (const size_t arch = package.find(':'); arch != std::string::npos) package.erase(arch);
        const auto asked = candidates.find(line.substr(colonSpace + 2));
        if (asked != candidates.end()) owners.emplace(asked->second, package);
    }
    return owners;
}

// The font file that draws TEXT_FONT_FAMILY, as fontconfig finds it.
fs::path textFontFile() {
    // fc-match answers with the closest font it has even when the family is not installed, so the
    // family it reports must be checked, or a substitute would be packaged. It may report several
    // names for one font, which is why the test searches the text instead of comparing it.
    const Subprocess::Result run =
        Subprocess::run({"fc-match", "--format=%{family}\n%{file}\n", std::string(TEXT_FONT_FAMILY)});
    std::istringstream lines(run.out);
    std::string family, file;
    std::getline(lines, family);
    std::getline(lines, file);
    if (!run.ok() || family.find(TEXT_FONT_FAMILY) == std::string::npos || file.empty())
        throw HostError(std::string("the font ") + TEXT_FONT_FAMILY +
                        " that Chinese text is drawn with is not installed (" + TEXT_FONT_PACKAGE + ")");
    return file;
}

// The relative prefix is resolved from this file's own place, so the folder can be moved and the
// font must lie beside the file. The cache goes to the user's cache directory because the game's
// folder may not be writable. The launcher script points FONTCONFIG_FILE here.
std::string fontconfigFile() {
    return "<?xml version=\"1.0\"?>\n"
           "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
           "<!-- The fonts of this folder alone, so the text looks the same on every machine. -->\n"
           "<fontconfig>\n"
           "  <dir prefix=\"relative\">.</dir>\n"
           "  <cachedir prefix=\"xdg\">fontconfig</cachedir>\n"
           "</fontconfig>\n";
}

// A desktop entry's value: its escapes for the characters the format reserves.
std::string entryValue(const std::string& text) {
    // A raw line break would end the value and the rest of a title would be read as another key.
    // The backslash is doubled so that a title containing the two characters \n is not taken for a
    // line break.
    std::string value;
    for (const char c : text) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '\n')
            value += "\\n";
        else
            value += c;
    }
    return value;
}

// Title and comment are escaped here, but `exec` and `icon` go in as given, so the caller must
// have them in the format's own quoting. An empty `icon` leaves the line out.
std::string desktopEntry(const engine::StoryIdentity& story, const std::string& name, const std::string& exec,
                         const std::string& icon) {
    std::string entry =
        "[Desktop Entry]\nType=Application\nName=" + entryValue(story.title.empty() ? name : story.title) +
        "\nComment=" + entryValue("A visual novel, played by Huaben") + "\nExec=" + exec + "\n";
    if (!icon.empty()) entry += "Icon=" + icon + "\n";
    entry += "Terminal=false\nCategories=Game;AdventureGame;\n";
    return entry;
}

// What the package carries of the machine: the libraries and the packages they come from.
struct Carried {
    LibraryBundle libraries;
    fs::path font;
    // Keyed by the path as LibraryBundle or fontconfig gave it, not by the spelling dpkg knows.
    std::map<std::string, std::string> owners;  // path → Debian package
    std::set<std::string> compiledIn;           // packages whose code is in the programs
    // The owners' packages and compiledIn together; buildDeb uses compiledIn to separate the two
    // again.
    std::set<std::string> packages;             // every package whose notice goes along
};

// Gathered once for both the folder and the Debian package. run calls it before it stages
// anything, so an absent font or library stops the work before a directory is made.
Carried carriedPieces(const std::vector<fs::path>& program) {
    Carried carried;
    std::vector<std::string> files;
    for (const fs::path& file : program) files.push_back(file.string());
    carried.libraries = LibraryBundle::of(files);
    carried.font = textFontFile();
    // The font goes through the same dpkg query as the libraries, so its package's notice is
    // carried too.
    std::vector<std::string> paths = {carried.font.string()};
    for (const LibraryBundle::Library& library : carried.libraries.carried()) paths.push_back(library.path);
    carried.owners = owningPackages(paths);
    for (const auto& [path, package] : carried.owners) carried.packages.insert(package);
    carried.compiledIn = compiledInPackages();
    carried.packages.insert(carried.compiledIn.begin(), carried.compiledIn.end());
    return carried;
}

void copyNotices(const std::set<std::string>& packages, const fs::path& doc) {
    for (const std::string& package : packages) {
        const fs::path notice = fs::path("/usr/share/doc") / package / "copyright";
        std::error_code error;
        // A missing notice stops the packaging: a package must not go out with code or a font
        // whose notice is left behind.
        if (!fs::is_regular_file(notice, error))
            throw HostError("the copyright notice of " + package + " is missing (" + notice.string() + ")");
        copyContents(notice, doc / package / "copyright");
    }
}

// ---- the folder ----

void buildFolder(const engine::StoryIdentity& story, const fs::path& assets, const std::vector<fs::path>& program,
                 const Carried& carried, const fs::path& root) {
    // `root` is the staging directory, so nothing appears under the final name until run calls
    // moveTo.
    const std::string name = PackageBuilder::name(story);
    const std::string launcher = PackageBuilder::launcherName(story);
    copyStory(assets, root / AssetDirectory::ASSETS);
    for (const fs::path& file : program) {
        const fs::path target = root / "bin" / file.filename();
        copyContents(file, target, fs::perms(0755));
        strip(target);
    }
    const std::string aliases = platform::FontContext::instance().aliasFile();
    if (aliases.empty()) throw HostError("the program's font aliases (fonts/huaben-fonts.conf) are missing");
    copyContents(aliases, root / "bin" / "fonts" / fs::path(aliases).filename());
    // Saved under the soname, not the name of the file behind the link, because the soname is what
    // the loader looks for in lib/ when the launcher puts that directory on LD_LIBRARY_PATH.
    for (const LibraryBundle::Library& library : carried.libraries.carried())
        copyContents(library.path, root / "lib" / library.soname);
    // The font and fonts.conf must share a directory, since the configuration names "." as its
    // font directory.
    copyContents(carried.font, root / "share" / "fonts" / carried.font.filename());
    writeFile(root / "share" / "fonts" / "fonts.conf", fontconfigFile());
    copyNotices(carried.packages, root / "share" / "doc");

    std::string system =
        "# The libraries this game takes from the player's system, one a line: the C library and\n"
        "# the dynamic loader, and the graphics drivers' libraries. Everything else is in lib/.\n";
    for (const LibraryBundle::Library& library : carried.libraries.playersLibraries()) system += library.soname + "\n";
    writeFile(root / "share" / "doc" / "SYSTEM-LIBRARIES", system);

    writeFile(root / launcher, PackageBuilder::launcherScript(story), fs::perms(0755));
    writeFile(root / (name + ".png"), ProgramIcon::forStory(story, assets.string()));
    // %k is where the entry itself is, so a double click starts the launcher beside it.
    const std::string exec = "sh -c \"exec \\\\\"\\\\$(dirname \\\\\"\\\\$1\\\\\")/" + launcher + "\\\\\"\" sh %k";
    // Executable because desktops commonly refuse to start an entry outside the menu directories
    // without that bit. The icon stays empty: the key takes a theme name or an absolute path, and
    // the folder may end up anywhere.
    writeFile(root / (name + ".desktop"), desktopEntry(story, name, exec, ""), fs::perms(0755));
}

// ---- the archive ----

void buildArchive(const fs::path& folder, const fs::path& archive) {
    // The fixed order and owner keep this machine's directory order and user out of the archive.
    // Packing the bare folder name from its parent makes it unpack into one folder, so this must
    // run after moveTo has given the folder its final name.
    replaceFile(archive, [&](const fs::path& temporary) {
        Subprocess::output({"tar", "--sort=name", "--owner=0", "--group=0", "--numeric-owner", "-czf",
                            temporary.string(), "-C", folder.parent_path().string(), folder.filename().string()});
    });
}

// ---- the Debian package ----

// What dpkg-shlibdeps finds the program needs of Debian's library packages, with their least
// versions.
std::vector<std::string> libraryDependencies(const std::vector<fs::path>& program, const fs::path& work) {
    // dpkg-shlibdeps reads a control file from debian/ under the directory it runs in.
    writeFile(work / "debian" / "control", "Source: huaben-game\n\nPackage: huaben-game\nArchitecture: any\n");
    // -O prints the result instead of writing it to a file under debian/, and each -e names one
    // program file to examine.
    std::vector<std::string> argv = {"dpkg-shlibdeps", "-O"};
    for (const fs::path& file : program) argv.push_back("-e" + file.string());
    const std::string out = Subprocess::output(argv, work.string());
    std::vector<std::string> depends;
    // From "shlibs:Depends=liba (>= 2), libb | libc" the 15 characters of the key are dropped and
    // the rest is split at commas into "liba (>= 2)" and "libb | libc". Alternatives stay together
    // in one item. Without such a line the list is empty.
    const size_t equals = out.find("shlibs:Depends=");
    if (equals == std::string::npos) return depends;
    std::string list = out.substr(equals + 15);
    list = list.substr(0, list.find('\n'));
    std::istringstream items(list);
    for (std::string item; std::getline(items, item, ',');) {
        // An item of nothing but spaces has no first other character, so the whole of it is erased
        // and the next test drops it.
        item.erase(0, item.find_first_not_of(' '));
        if (!item.empty()) depends.push_back(item);
    }
    return depends;
}

std::string debianDepends(const std::vector<fs::path>& program, const Carried& carried, const fs::path& work) {
    std::vector<std::string> depends = libraryDependencies(program, work);
    std::set<std::string> named;
    // Cuts "liba (>= 2)" to "liba" and "libb | libc" to "libb", so that the names can be compared
    // with those of the owning packages.
    for (const std::string& item : depends) named.insert(item.substr(0, item.find_first_of(" (|")));
    // Libraries opened by name, and the font: the packages that have them, as this machine does.
    std::set<std::string> more;
    // Many paths can belong to one package; the set names it once and gives a steady order.
    // `owners` covers what the folder would carry, so the C library comes in through
    // dpkg-shlibdeps alone.
    for (const auto& [path, package] : carried.owners) more.insert(package);
    for (const std::string& package : more)
        if (named.insert(package).second) depends.push_back(package);
    std::string text;
    for (const std::string& item : depends) text += (text.empty() ? "" : ", ") + item;
    return text;
}

// `root` mirrors the player's file system. Unlike the folder it contains no libraries and no font:
// those become dependencies that the package manager installs. The work files for dpkg-shlibdeps
// lie beside `root`, in the same staging directory, and so stay out of the package.
void buildDeb(const engine::StoryIdentity& story, const fs::path& assets, const std::vector<fs::path>& program,
              const Carried& carried, const fs::path& target) {
    const std::string id = PackageBuilder::name(story);
    const std::string package = PackageBuilder::debianName(story);
    Staging stage(target);
    const fs::path root = stage.path() / "root";
    const fs::path libDir = root / "usr" / "lib" / "games" / id;
    const fs::path shareDir = root / "usr" / "share" / "games" / id;
    copyStory(assets, shareDir / AssetDirectory::ASSETS);
    for (const fs::path& file : program) {
        copyContents(file, libDir / file.filename(), fs::perms(0755));
        strip(libDir / file.filename());
    }
    std::vector<fs::path> staged;
    for (const fs::path& file : program) staged.push_back(libDir / file.filename());
    const std::string aliases = platform::FontContext::instance().aliasFile();
    // buildFolder throws when there is no alias file, and run calls it first, so the path is not
    // tested again here.
    copyContents(aliases, libDir / "fonts" / fs::path(aliases).filename());
    // Sets neither LD_LIBRARY_PATH nor FONTCONFIG_FILE, as the folder's launcher does, because
    // here the libraries and the font are the system's installed ones.
    writeFile(root / "usr" / "games" / id,
              "#!/bin/sh\n# " + (story.title.empty() ? id : story.title) + "\nexec /usr/lib/games/" + id +
                  "/huaben --assets /usr/share/games/" + id + "/assets \"$@\"\n",
              fs::perms(0755));
    // The base name must equal the Icon value of the entry written next, which is looked up by
    // name in the system's icon directories.
    writeFile(root / "usr" / "share" / "pixmaps" / (id + ".png"), ProgramIcon::forStory(story, assets.string()));
    writeFile(root / "usr" / "share" / "applications" / (id + ".desktop"),
              desktopEntry(story, id, "/usr/games/" + id, id));
    // What the programs run on is installed with the game, notices and all; what is compiled
    // into them comes only with the game, so the game carries those notices.
    const fs::path doc = root / "usr" / "share" / "doc" / package;
    std::string compiled;
    std::string notices;
    for (const std::string& owner : carried.packages) {
        if (carried.compiledIn.count(owner)) {
            compiled += "  " + owner + "\n";
            // copyNotices has already checked these files while the folder was built.
            copyContents(fs::path("/usr/share/doc") / owner / "copyright", doc / (owner + ".copyright"));
        } else {
            notices += "  " + owner + "\n";
        }
    }
    writeFile(doc / "copyright",
              "The game " + (story.title.empty() ? id : story.title) +
                  " is played by Huaben. The program has compiled into it the code of these packages, whose "
                  "notices are beside this file (PACKAGE.copyright):\n" +
                  compiled + "and runs on the libraries of these packages, whose notices are in /usr/share/doc:\n" +
                  notices);
    const std::string depends = debianDepends(staged, carried, stage.path());
    // Installed-Size is in KiB and rounded up: 1 byte gives 1, 1024 give 1, 1025 give 2. It is
    // taken before DEBIAN/control is written, so it counts just the files that get installed.
    const uintmax_t kib = (sizeOf(root) + 1023) / 1024;
    std::string summary = story.title.empty() ? id : story.title;
    // In a control file a line break ends the field, and the summary goes into two of them.
    std::replace(summary.begin(), summary.end(), '\n', ' ');
    writeFile(root / "DEBIAN" / "control",
              "Package: " + package + "\nVersion: " + PackageBuilder::debianVersion(story) +
                  "\nArchitecture: amd64\nMaintainer: " + summary +
                  " <nobody@localhost>\nInstalled-Size: " + std::to_string(kib) + "\nDepends: " + depends +
                  "\nSection: games\nPriority: optional\nDescription: " + summary +
                  "\n A visual novel, played by Huaben " + HUABEN_VERSION + ".\n");
    // dpkg-deb refuses a control directory with other permissions than it expects, and a strict
    // umask could have made it narrower.
    fs::permissions(root / "DEBIAN", fs::perms(0755));
    // --root-owner-group makes the installed files belong to root without the packager having to
    // be root.
    replaceFile(target, [&](const fs::path& temporary) {
        Subprocess::output({"dpkg-deb", "--root-owner-group", "-Zxz", "--build", root.string(), temporary.string()});
    });
}

}  // namespace

// ---- names ----

std::string PackageBuilder::name(const engine::StoryIdentity& story) {
    // The basis of the folder, archive, icon, menu entry and Debian names, so a change of the
    // story's id changes them all.
    return story.hasValidId() ? story.id : PROGRAM_NAME;
}

// A run of other characters becomes one hyphen, and none is put at the start: "1.0 beta (2)" gives
// "1.0-beta-2", the hyphen left by the last bracket being removed at the end. The result is not
// empty, which debianVersion relies on when it reads the first character.
std::string PackageBuilder::fileVersion(const engine::StoryIdentity& story) {
    std::string version;
    for (const char c : story.version) {
        if (asciiAlphanumeric(c) || c == '.' || c == '+' || c == '~')
            version += c;
        else if (!version.empty() && version.back() != '-')
            version += '-';
    }
    while (!version.empty() && (version.back() == '-' || version.back() == '.')) version.pop_back();
    return version.empty() ? "0" : version;
}

std::string PackageBuilder::folderName(const engine::StoryIdentity& story) {
    return name(story) + "-" + fileVersion(story) + "-" + PLATFORM;
}

std::string PackageBuilder::launcherName(const engine::StoryIdentity& story) {
    std::string launcher;
    // Goes byte by byte. The bytes of a Chinese character are all 0x80 or above and pass; the cast
    // to unsigned char matters because as signed values they would be negative and count as
    // control characters.
    for (const char c : story.title) {
        // Kept out: what ends a file name, what the shell or a menu entry reads inside quotes.
        if (c == '/' || c == '"' || c == '\\' || c == '$' || c == '`' || c == '%' ||
            static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            continue;
        launcher += c;
    }
    // A leading dot would hide the file and a leading hyphen would read as an option. A title of
    // nothing but these characters ends up empty and falls back to the story's name.
    const size_t begin = launcher.find_first_not_of(" .-");
    launcher = begin == std::string::npos ? "" : launcher.substr(begin);
    while (!launcher.empty() && launcher.back() == ' ') launcher.pop_back();
    // The folder holds files of the package's own names beside the launcher.
    if (launcher.empty() || launcher == "assets" || launcher == "bin" || launcher == "lib" || launcher == "share")
        return name(story);
    return launcher;
}

// Debian allows lower-case letters, digits, plus, minus and dots, and at least two characters:
// "My_Game" becomes "my-game", and "x" becomes "x-game".
std::string PackageBuilder::debianName(const engine::StoryIdentity& story) {
    std::string package;
    for (const char c : name(story)) {
        if (c >= 'A' && c <= 'Z')
            package += static_cast<char>(c - 'A' + 'a');
        else if (c == '_')
            package += '-';
        else
            package += c;
    }
    if (package.size() < 2) package += "-game";
    return package;
}

std::string PackageBuilder::debianVersion(const engine::StoryIdentity& story) {
    // A Debian version should begin with a digit, so "beta" becomes "0~beta". The tilde sorts
    // before everything, even the end, so that version ranks below a plain "0".
    const std::string version = fileVersion(story);
    return version.front() >= '0' && version.front() <= '9' ? version : "0~" + version;
}

std::string PackageBuilder::launcherScript(const engine::StoryIdentity& story) {
    std::string title = story.title.empty() ? name(story) : story.title;
    // The title stands in a comment of the script; a line break in it would end the comment and
    // the shell would run what follows.
    std::replace(title.begin(), title.end(), '\n', ' ');
    // readlink -f resolves a link to the launcher, so the folder is found from the real file. The
    // package's libraries come first in the search path, and the colon is added just when there
    // was an earlier value, because an empty element would mean the working directory. exec lets
    // the game take the shell's place, so its exit status reaches the caller.
    return "#!/bin/sh\n"
           "# " +
           title +
           ": starts the game in this folder, wherever the folder is and whatever the working directory.\n"
           "here=$(readlink -f \"$0\")\n"
           "here=${here%/*}\n"
           "LD_LIBRARY_PATH=\"$here/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}\"\n"
           "FONTCONFIG_FILE=\"$here/share/fonts/fonts.conf\"\n"
           "export LD_LIBRARY_PATH FONTCONFIG_FILE\n"
           "exec \"$here/bin/huaben\" --assets \"$here/assets\" \"$@\"\n";
}

// ---- the run ----

int PackageBuilder::run(const CommandLine& line, std::ostream& out, std::ostream& err) {
    const auto started = std::chrono::steady_clock::now();
    // The check prints its findings as --check does; warnings do not stop the package.
    const int checked = AuthorTools::check(line, out, err);
    // A result other than 0 is passed on unchanged and ends the run before anything is written;
    // the extra message belongs to result 1 alone.
    if (checked != 0) {
        if (checked == 1) err << "huaben: the story has errors; nothing was packaged" << std::endl;
        return checked;
    }
    try {
        const AssetDirectory directory(line.assets);
        const fs::path assets = directory.assetsDirectory();
        const engine::StoryIdentity story = directory.storyIdentity();
        // Made absolute because the staged paths derive from it and dpkg-shlibdeps is run in
        // another directory, where relative ones would not lead to the files.
        const fs::path output = fs::absolute(line.out.empty() ? fs::current_path() : fs::path(line.out));
        std::error_code error;
        fs::create_directories(output, error);
        // Judged by whether the directory is there now, not by the error code of the attempt to
        // make it.
        if (!fs::is_directory(output, error)) throw HostError("cannot make the output directory " + output.string());

        const std::vector<fs::path> program = programFiles();
        const Carried carried = carriedPieces(program);
        const fs::path folder = output / folderName(story);
        // Everything is built in the staging directory first, so a failure in buildFolder leaves
        // an earlier package in place.
        Staging stage(folder);
        buildFolder(story, assets, program, carried, stage.path());
        stage.moveTo(folder);
        const fs::path archive = output / (folderName(story) + ".tar.gz");
        buildArchive(folder, archive);
        std::string made = folder.filename().string() + "/ (" + mib(sizeOf(folder)) + "), " +
                           archive.filename().string() + " (" + mib(sizeOf(archive)) + ")";
        if (line.deb) {
            const fs::path deb = output / (debianName(story) + "_" + debianVersion(story) + "_amd64.deb");
            // Built afresh from the assets and the program files, not from the finished folder,
            // since the layout differs and the libraries are left out.
            buildDeb(story, assets, program, carried, deb);
            made += ", " + deb.filename().string() + " (" + mib(sizeOf(deb)) + ")";
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        char took[32];
        std::snprintf(took, sizeof took, "%.1f s", seconds);
        out << "packaged " << (story.title.empty() ? name(story) : story.title) << " "
            << (story.version.empty() ? "(no version)" : story.version) << " in " << output.string() << ": " << made
            << ", in " << took << std::endl;
        return 0;
    } catch (const std::exception& failure) {
        // HostError, file system errors and other standard exceptions from the steps above end
        // here, as one message and the result 1.
        err << "huaben: the package was not made: " << failure.what() << std::endl;
        return 1;
    }
}

}  // namespace host
