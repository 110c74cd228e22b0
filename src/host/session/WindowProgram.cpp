/*
 * Finds the window program beside the running executable and puts it in this process's place, so
 * code after execv() runs only on failure.
 */
#include "host/session/WindowProgram.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace host {

std::string WindowProgram::path() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::path(NAME) : self.parent_path() / NAME).string();
}

int WindowProgram::start(const CommandLine&, char** argv, std::ostream& out, std::ostream& err) {
    const std::string program = path();
    // execv() discards this process's memory, and with it any text still buffered in the streams.
    out.flush();
    err.flush();
    std::string self = program;
    argv[0] = self.data();
    execv(program.c_str(), argv);
    err << "huaben: cannot start the window program " << program << ": " << std::strerror(errno)
        << "; use --headless\n";
    return 2;
}

}  // namespace host
