/*
 * Turns a finding into text or a diagnostic, and derives findings that also know their end or
 * their mend. spanning() and both replacedBy() work on a copy and hand it back unchanged when the
 * place is not known well enough. The one-argument replacedBy() needs an end, so in a chain
 * spanning() comes before it.
 */
#include "engine/check/StoryFinding.h"

#include <algorithm>

namespace engine {

std::string StoryFinding::format() const {
    std::string text = path;
    if (line > 0) {
        text += ':' + std::to_string(line);
        if (column > 0) text += ':' + std::to_string(column);
    }
    text += isError() ? ": error: " : ": warning: ";
    return text + message;
}

platform::Diagnostic StoryFinding::toDiagnostic() const {
    return {isError() ? platform::Severity::Error : platform::Severity::Warning, format(), {path, line, column}};
}

StoryFinding StoryFinding::spanning(int characters) const {
    StoryFinding spanned = *this;
    if (line > 0 && column > 0 && characters > 0) {
        // Column 5 with 3 characters ends at column 8, just after the last one.
        spanned.endLine = line;
        spanned.endColumn = column + characters;
    }
    return spanned;
}

StoryFinding StoryFinding::replacedBy(std::string text) const {
    StoryFinding mended = *this;
    if (hasEnd() && column > 0) mended.replacement = Replacement{line, column, endLine, endColumn, std::move(text)};
    return mended;
}

StoryFinding StoryFinding::replacedBy(std::string text, int atLine, int atColumn, int characters) const {
    StoryFinding mended = *this;
    // Zero characters are allowed: start and end then coincide, and the text is inserted without
    // replacing anything.
    if (atLine > 0 && atColumn > 0 && characters >= 0)
        mended.replacement = Replacement{atLine, atColumn, atLine, atColumn + characters, std::move(text)};
    return mended;
}

std::string StoryFinding::summary(const std::vector<StoryFinding>& findings) {
    const auto errors =
        std::count_if(findings.begin(), findings.end(), [](const StoryFinding& f) { return f.isError(); });
    const auto warnings = static_cast<long>(findings.size()) - errors;
    auto counted = [](long n, const char* one, const char* many) {
        return (n == 0 ? std::string("no") : std::to_string(n)) + ' ' + (n == 1 ? one : many);
    };
    return counted(errors, "error", "errors") + ", " + counted(warnings, "warning", "warnings");
}

}  // namespace engine
