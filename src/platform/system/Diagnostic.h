// One report of the program: how grave it is, the line as the program writes it, and the place in
// a source file it is about, when there is one.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class Severity { Error, Warning, Note, Debug };

// "error", "warning", "note", "debug".
std::string_view severityName(Severity severity);

struct SourcePosition {
    std::string file;  // empty: the report is about no file
    int line = 0;      // 1-based; 0 when not known
    int column = 0;    // 1-based, in characters; 0 when not known

    bool known() const { return !file.empty(); }
    bool operator==(const SourcePosition&) const = default;
};

struct Diagnostic {
    Severity severity = Severity::Note;
    // The whole line, its place first when it has one ("assets/Main.xml:57: no picture ..."):
    // what a stream sink prints as it stands.
    std::string text;
    SourcePosition where;
};

}  // namespace platform
