// Runs another program of the machine to its end and keeps what it printed: the packaging
// tools (ldd, strip, tar, dpkg) are used this way. No shell is involved, so arguments reach the
// program as they are, spaces and all.
#pragma once

#include <string>
#include <vector>

namespace host {

class Subprocess {
public:
    struct Result {
        int status = -1;  // the exit status; -1 when it could not start or did not exit by itself
        std::string out;
        std::string err;
        bool ok() const { return status == 0; }
    };

    Subprocess() = delete;

    // Runs argv[0] (looked for on PATH) with the rest as its arguments, standard input empty, in
    // `directory` (empty: the working directory).
    static Result run(const std::vector<std::string>& argv, const std::string& directory = "");
    // run(), throwing HostError with the program's own words unless it exits with status 0.
    static std::string output(const std::vector<std::string>& argv, const std::string& directory = "");
};

}  // namespace host
