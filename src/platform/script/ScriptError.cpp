/*
 * Builds the text of a script error from its message and whatever is known of its place. Errors
 * are not relocated in place: each step returns a copy with the new location and a rebuilt what().
 */
#include "platform/script/ScriptError.h"

#include <algorithm>
#include <utility>

namespace platform {

// The base is initialised first, so describe reads the strings before they are moved into the
// members.
ScriptError::ScriptError(Kind kind, std::string message, std::string document, int motion, int line)
    : std::runtime_error(describe(message, document, motion, line)),
      _kind(kind),
      _message(std::move(message)),
      _document(std::move(document)),
      _motion(motion),
      _line(line) {}

ScriptError ScriptError::locatedAt(const std::string& document, int motion) const {
    ScriptError located(_kind, _message, document, motion, _line);
    // The constructor leaves the document line at 0, so it is carried over by hand.
    located._documentLine = _documentLine;
    return located;
}

ScriptError ScriptError::placedAt(int motionFirstLine) const {
    ScriptError placed(*this);
    placed._documentLine = motionFirstLine + std::max(_line, 1) - 1;
    // The text of what() lives in the base class, so only that part is replaced.
    static_cast<std::runtime_error&>(placed) =
        std::runtime_error(describePlaced(_message, _document, placed._documentLine));
    return placed;
}

std::string ScriptError::describePlaced(const std::string& message, const std::string& document, int documentLine) {
    // The evaluator's own "(line N)" counts within the motion, which the document line replaces.
    std::string text = message;
    if (const size_t at = text.rfind(" (line "); at != std::string::npos && text.back() == ')') text.erase(at);
    return document + ":" + std::to_string(documentLine) + ": " + text;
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
