// The diagnostic lines of a run, kept for the step "state" to report: every line of the
// program's diagnostic output, and whatever the host adds (loading problems, errors that escaped
// a handler). While a TraceLog lives it is the sink of platform::DiagnosticOutput, so the lines no
// longer go to standard output, which stays free for the state lines; each one is echoed to
// `echo` when one is given.
#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace host {

class TraceLog {
public:
    explicit TraceLog(std::ostream* echo);
    // Gives the diagnostic output its default sink back.
    ~TraceLog();
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    // Thread-safe.
    void add(const std::string& line);
    // The lines added since the last call, oldest first.
    std::vector<std::string> take();

private:
    std::ostream* _echo;
    std::mutex _mutex;
    std::vector<std::string> _lines;
};

}  // namespace host
