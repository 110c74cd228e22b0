/*
 * Gathers each diagnostic's text under a mutex; take() swaps the list for an empty one, so no line
 * is handed out twice.
 */
#include "host/session/TraceLog.h"

#include <utility>

namespace host {

TraceLog::TraceLog(std::ostream* echo)
    : _echo(echo), _sink([this](const platform::Diagnostic& diagnostic) { add(diagnostic.text); }) {}

void TraceLog::add(const std::string& line) {
    std::lock_guard lock(_mutex);
    _lines.push_back(line);
    if (_echo) *_echo << line << std::endl;
}

std::vector<std::string> TraceLog::take() {
    std::lock_guard lock(_mutex);
    return std::exchange(_lines, {});
}

}  // namespace host
