#include "platform/script/ScriptError.h"

#include <utility>

namespace platform {

ScriptError::ScriptError(Kind kind, std::string message, std::string document, int motion, int line)
    : std::runtime_error(describe(message, document, motion, line)),
      _kind(kind),
      _message(std::move(message)),
      _document(std::move(document)),
      _motion(motion),
      _line(line) {}

ScriptError ScriptError::locatedAt(const std::string& document, int motion) const {
    return ScriptError(_kind, _message, document, motion, _line);
}

std::string ScriptError::describe(const std::string& message, const std::string& document, int motion, int line) {
    std::string where = document;
    if (motion >= 0) {
        if (!where.empty()) where += ' ';
        where += "motion " + std::to_string(motion);
    }
    if (line > 0) {
        if (!where.empty()) where += ", ";
        where += "line " + std::to_string(line);
    }
    return where.empty() ? message : where + ": " + message;
}

}  // namespace platform
