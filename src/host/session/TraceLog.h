// The diagnostics of a run, kept for the step "state" to report: while a TraceLog lives it is a
// sink of the diagnostics channel and keeps the text of every report (loading problems, errors
// that escaped a handler, the story's problems, debug lines of a debug runtime), each one echoed
// to `echo` when one is given. Standard output stays free for the state lines.
#pragma once

#include "platform/system/Diagnostics.h"

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace host {

class TraceLog {
public:
    explicit TraceLog(std::ostream* echo);
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    // The lines reported since the last call, oldest first.
    std::vector<std::string> take();

private:
    void add(const std::string& line);

    std::ostream* _echo;
    std::mutex _mutex;
    std::vector<std::string> _lines;
    // Last, so that it goes first: no report arrives at a half-destroyed log.
    platform::Diagnostics::Sink _sink;
};

}  // namespace host
