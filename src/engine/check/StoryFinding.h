// One finding of the story check: where it is, how grave, and what an author should know.
#pragma once

#include "platform/system/Diagnostic.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

struct StoryFinding {
    enum class Severity { Error, Warning };

    std::string path;  // the file, as the program opened it
    int line = 0;      // 1-based; 0 for a finding about the whole file
    int column = 0;    // 1-based, in characters; 0 when not known
    Severity severity = Severity::Error;
    std::string message;
    // Where the mistake ends: the line and column just after its last character, so a finding on
    // the one character at line 3, column 5 ends at line 3, column 6. 0 when only the start is
    // known; the finding then covers the rest of its line (all of it without a column).
    int endLine = 0;
    int endColumn = 0;
    // What to write in place of a stretch of the file to mend the finding: the name meant, a file
    // name in its right case, "var" for `let`, the ASCII mark for a full-width one. The stretch
    // is given as the finding's own place is, and need not be the finding's: a finding on a call
    // may be mended in its argument.
    struct Replacement {
        int line = 0;
        int column = 0;
        int endLine = 0;
        int endColumn = 0;
        std::string text;
    };
    std::optional<Replacement> replacement = std::nullopt;

    bool isError() const { return severity == Severity::Error; }
    bool hasEnd() const { return endLine > 0; }
    // The same finding ending `characters` characters after its start, on its line.
    StoryFinding spanning(int characters) const;
    // The same finding mended by writing `text` in place of what it covers; unchanged when its
    // end is not known.
    StoryFinding replacedBy(std::string text) const;
    // The same finding mended by writing `text` in place of the `characters` characters from
    // `line`, `column`.
    StoryFinding replacedBy(std::string text, int line, int column, int characters) const;

    // "PATH:LINE:COLUMN: error: MESSAGE", the form compilers use; "PATH:LINE: ..." without a
    // column and "PATH: ..." without a line.
    std::string format() const;
    // The finding as a report of the diagnostics channel, in the words of format().
    platform::Diagnostic toDiagnostic() const;
    // "2 errors, 1 warning"; "no errors, no warnings" for none.
    static std::string summary(const std::vector<StoryFinding>& findings);
};

}  // namespace engine
