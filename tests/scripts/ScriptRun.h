// Runs one of the repository's scripts with an argument and collects what it prints.
#pragma once

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace test {

struct ScriptRun {
    int status;          // the exit status, or -1 when the script did not exit normally
    std::string output;  // standard output and standard error together
};

// `script` is relative to the source tree; `argument` is passed quoted.
inline ScriptRun runScript(const std::string& script, const std::string& argument) {
    const std::string command = "'" HUABEN_SOURCE_DIR "/" + script + "' '" + argument + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    ScriptRun run{-1, {}};
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

}  // namespace test
