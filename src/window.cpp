// The window program: the same command line as `huaben`, with the window host built in.
#include "host/desktop/DesktopHost.h"
#include "host/session/ProgramEntry.h"

namespace {

int runWindow(const host::CommandLine& line, char**, std::ostream& out, std::ostream& err) {
    return host::DesktopHost::run(line, out, err);
}

}  // namespace

int main(int argc, char** argv) { return host::ProgramEntry::run(argc, argv, runWindow); }
