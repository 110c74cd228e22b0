// The command line: a window that plays the story, or a headless run of a step script.
#include "host/headless/HeadlessHost.h"
#include "host/session/CommandLine.h"
#ifdef HUABEN_HAVE_SDL2
#include "host/desktop/DesktopHost.h"
#endif

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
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
    if (line.headless) return host::HeadlessHost::run(line, std::cout, std::cerr);
#ifdef HUABEN_HAVE_SDL2
    return host::DesktopHost::run(line, std::cout, std::cerr);
#else
    std::cerr << "huaben: this build has no window (SDL2 was not found when it was made); use --headless\n";
    return 2;
#endif
}
