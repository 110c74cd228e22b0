#include "host/session/LibraryBundle.h"

#include "host/session/HostError.h"
#include "host/session/Subprocess.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace host {

namespace {

struct Rule {
    std::string_view prefix;  // a soname that begins with this ("libnss_" covers every NSS module)
    std::string_view why;
};

constexpr std::string_view C_LIBRARY = "the C library and the dynamic loader must be the system's own";
constexpr std::string_view GPU = "the GPU drivers' libraries must match the player's graphics hardware";

// The one table of what a package leaves out. The C library's parts come as one set with its
// loader and must never be mixed with another version's; the GPU libraries are each a driver or
// a front of one that dispatches to the installed driver.
constexpr Rule PLAYERS_OWN[] = {
    {"ld-linux", C_LIBRARY},
    {"libc.so.", C_LIBRARY},
    {"libm.so.", C_LIBRARY},
    {"libmvec.so.", C_LIBRARY},
    {"libdl.so.", C_LIBRARY},
    {"libpthread.so.", C_LIBRARY},
    {"librt.so.", C_LIBRARY},
    {"libresolv.so.", C_LIBRARY},
    {"libutil.so.", C_LIBRARY},
    {"libanl.so.", C_LIBRARY},
    {"libnsl.so.", C_LIBRARY},
    {"libBrokenLocale.so.", C_LIBRARY},
    {"libthread_db.so.", C_LIBRARY},
    {"libnss_", C_LIBRARY},
    {"libGL.so.", GPU},
    {"libGLX", GPU},
    {"libGLdispatch.so.", GPU},
    {"libOpenGL.so.", GPU},
    {"libGLES", GPU},
    {"libEGL", GPU},
    {"libdrm", GPU},
    {"libgbm.so.", GPU},
    {"libvulkan.so.", GPU},
};

// Libraries that choose others while the program runs and open them by name.
constexpr std::string_view OPEN_OTHERS_BY_NAME[] = {"libSDL2-"};

// What `ldd` prints for one file: soname → path, in its order. A line without a path is the
// kernel's virtual library or the loader itself.
std::vector<LibraryBundle::Library> loadedBy(const std::string& file) {
    const Subprocess::Result run = Subprocess::run({"ldd", file});
    if (!run.ok()) {
        throw HostError("cannot list the libraries of " + file + " (ldd" +
                        (run.err.empty() ? std::string(")") : "): " + run.err.substr(0, run.err.find('\n'))));
    }
    std::vector<LibraryBundle::Library> libraries;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        const size_t arrow = line.find(" => ");
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        if (arrow == std::string::npos) {
            // "/lib64/ld-linux-x86-64.so.2 (0x...)": the loader, by its path.
            const std::string path = line.substr(first, line.find(' ', first) - first);
            if (path.front() == '/') libraries.push_back({path.substr(path.rfind('/') + 1), path});
            continue;
        }
        const std::string soname = line.substr(first, arrow - first);
        std::string path = line.substr(arrow + 4);
        if (path.starts_with("not found"))
            throw HostError(file + " needs " + soname + ", which this machine does not have");
        path = path.substr(0, path.rfind(" ("));
        libraries.push_back({soname, path});
    }
    return libraries;
}

// The loader's cache: soname → path, for the machine's own (x86-64) libraries.
std::map<std::string, std::string> loaderCache() {
    std::map<std::string, std::string> cache;
    const Subprocess::Result run = Subprocess::run({"ldconfig", "-p"});
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        const size_t first = line.find_first_not_of(" \t");
        const size_t arrow = line.find(" => ");
        if (first == std::string::npos || arrow == std::string::npos || line.find("x86-64") == std::string::npos)
            continue;
        cache.emplace(line.substr(first, line.find(' ', first) - first), line.substr(arrow + 4));
    }
    return cache;
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw HostError("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::string_view LibraryBundle::playersOwn(std::string_view soname) {
    for (const Rule& rule : PLAYERS_OWN)
        if (soname.starts_with(rule.prefix)) return rule.why;
    return {};
}

bool LibraryBundle::opensOthersByName(std::string_view soname) {
    return std::any_of(std::begin(OPEN_OTHERS_BY_NAME), std::end(OPEN_OTHERS_BY_NAME),
                       [&](std::string_view prefix) { return soname.starts_with(prefix); });
}

std::vector<std::string> LibraryBundle::namesWithin(std::string_view bytes) {
    std::vector<std::string> names;
    std::set<std::string, std::less<>> seen;
    auto nameChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '+' || c == '.';
    };
    size_t at = 0;
    while ((at = bytes.find("lib", at)) != std::string_view::npos) {
        // A name stands alone between NULs (or at the start): "libX11.so.6\0".
        if (at > 0 && bytes[at - 1] != '\0') {
            at += 3;
            continue;
        }
        size_t end = at;
        while (end < bytes.size() && nameChar(bytes[end])) ++end;
        const std::string_view name = bytes.substr(at, end - at);
        at = end;
        if (end < bytes.size() && bytes[end] != '\0') continue;
        const size_t so = name.find(".so");
        if (so == std::string_view::npos || so == 3) continue;
        // A version must follow ".so" (".so.6", ".so.0.2"): the bare name is a link for building.
        const std::string_view version = name.substr(so + 3);
        bool numbered = !version.empty();
        for (size_t i = 0; i < version.size(); ++i) {
            const char c = version[i];
            if (c == '.' ? (i + 1 == version.size() || version[i + 1] == '.') : !(c >= '0' && c <= '9'))
                numbered = false;
            if (i == 0 && c != '.') numbered = false;
        }
        if (numbered && seen.insert(std::string(name)).second) names.emplace_back(name);
    }
    return names;
}

LibraryBundle LibraryBundle::of(const std::vector<std::string>& programs) {
    std::map<std::string, std::string> found;  // soname → path
    std::vector<std::string> pending = programs;
    std::set<std::string> looked;
    std::map<std::string, std::string> cache;
    bool cacheRead = false;
    while (!pending.empty()) {
        const std::string file = pending.back();
        pending.pop_back();
        if (!looked.insert(file).second) continue;
        for (const Library& library : loadedBy(file)) {
            if (!found.emplace(library.soname, library.path).second) continue;
            if (!opensOthersByName(library.soname)) continue;
            if (!cacheRead) {
                cache = loaderCache();
                cacheRead = true;
            }
            for (const std::string& name : namesWithin(readWhole(library.path))) {
                const auto known = cache.find(name);
                // A library the machine does not have is one the program goes on without.
                if (known == cache.end() || found.count(name) || !playersOwn(name).empty()) continue;
                found.emplace(name, known->second);
                pending.push_back(known->second);
            }
        }
    }
    LibraryBundle bundle;
    for (const auto& [soname, path] : found) {
        (playersOwn(soname).empty() ? bundle._carried : bundle._players).push_back({soname, path});
    }
    return bundle;
}

}  // namespace host
