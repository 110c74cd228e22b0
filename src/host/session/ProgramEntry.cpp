#include "host/session/ProgramEntry.h"

#include "host/headless/HeadlessHost.h"
#include "host/lsp/LanguageServer.h"
#include "host/session/AuthorTools.h"
#include "host/session/PackageBuilder.h"

#include <malloc.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

namespace host {

int ProgramEntry::run(int argc, char** argv, WindowRunner window) {
    // Decoded pictures and sounds come and go with their caches; mapped on their own, a freed
    // one goes back to the system at once instead of staying in the heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    CommandLine line;
    try {
        line = CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        std::cerr << "huaben: " << error.what() << "\n\n" << CommandLine::usage();
        return 2;
    }
    if (line.help) {
        std::cout << CommandLine::usage();
        return 0;
    }
    if (line.version) return AuthorTools::version(line, std::cout, std::cerr);
    if (line.package) return PackageBuilder::run(line, std::cout, std::cerr);
    if (line.lsp) {
        // The protocol owns standard output; anything else printed goes to standard error.
        const int protocol = dup(STDOUT_FILENO);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        return LanguageServer::serve(STDIN_FILENO, protocol, std::cerr);
    }
    if (line.check) return AuthorTools::check(line, std::cout, std::cerr);
    if (!line.newStory.empty()) return AuthorTools::newStory(line, std::cout, std::cerr);
    if (line.headless) return HeadlessHost::run(line, std::cout, std::cerr);
    return window(line, argv, std::cout, std::cerr);
}

}  // namespace host
