// Where diagnostic lines go: one line per call, to standard output by default. A host that shows
// its own console, or a test that checks what was printed, installs a sink of its own.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

class DiagnosticOutput {
public:
    using Sink = std::function<void(const std::string& line)>;

    DiagnosticOutput() = delete;

    // Hands one line to the sink; the default sink prints it on standard output and flushes, so
    // a line is visible even when the program dies right after it.
    static void write(const std::string& line);
    // An empty sink brings the standard-output sink back.
    static void setSink(Sink sink);
    static void resetSink();
};

// Prints `text` as one diagnostic line, with no caller's name before it.
void traceLine(std::string_view text);

}  // namespace platform
