// The command line: a window that plays the story, a headless run of a step script, or one of
// the author's tools (checking, a new story, a package for players, the version).
#include "host/headless/HeadlessHost.h"
#include "host/session/AuthorTools.h"
#include "host/session/CommandLine.h"
#include "host/session/PackageBuilder.h"
#ifdef HUABEN_HAVE_SDL2
#include "host/desktop/DesktopHost.h"
#endif

#include <malloc.h>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Decoded pictures and sounds come and go with their caches; mapped on their own, a freed
    // one goes back to the system at once instead of staying in the heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    host::CommandLine line;
    try {
        line = host::CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const host::UsageError& error) {
        std::cerr << "huaben: " << error.what() << "\n\n" << host::CommandLine::usage();
        return 2;
    }
    if (line.help) {
        std::cout << host::CommandLine::usage();
        return 0;
    }
    if (line.version) return host::AuthorTools::version(line, std::cout, std::cerr);
    if (line.package) return host::PackageBuilder::run(line, std::cout, std::cerr);
    if (line.check) return host::AuthorTools::check(line, std::cout, std::cerr);
    if (!line.newStory.empty()) return host::AuthorTools::newStory(line, std::cout, std::cerr);
    if (line.headless) return host::HeadlessHost::run(line, std::cout, std::cerr);
#ifdef HUABEN_HAVE_SDL2
    return host::DesktopHost::run(line, std::cout, std::cerr);
#else
    std::cerr << "huaben: this build has no window (SDL2 was not found when it was made); use --headless\n";
    return 2;
#endif
}
