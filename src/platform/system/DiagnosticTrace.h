// The diagnostic line "[Caller/function()] arg1,arg2,..." as a report of the diagnostics channel:
// a note, warning or error whatever the runtime, never failing the caller; or a debug line, made
// only in a debug runtime (SystemInfo::isDebugRuntime()).
#pragma once

#include "platform/system/Diagnostics.h"
#include "platform/system/SystemInfo.h"
#include "platform/system/TraceFormat.h"

#include <source_location>

namespace platform {

class DiagnosticTrace {
public:
    DiagnosticTrace() = delete;

    // Building or reporting the line never fails the caller: an argument whose text form throws,
    // or a failing sink, reports nothing and raises nothing.
    template <class... Rest>
    static void always(const TraceArgument& first, const Rest&... rest) noexcept {
        report(Severity::Note, first, rest...);
    }
    template <class... Rest>
    static void warning(const TraceArgument& first, const Rest&... rest) noexcept {
        report(Severity::Warning, first, rest...);
    }
    template <class... Rest>
    static void error(const TraceArgument& first, const Rest&... rest) noexcept {
        report(Severity::Error, first, rest...);
    }
    // The caller's name alone.
    static void always(std::source_location location) noexcept;

    template <class... Rest>
    static void debug(const TraceArgument& first, const Rest&... rest) {
        if (!SystemInfo::isDebugRuntime()) return;
        Diagnostics::report(Severity::Debug,
                            TraceFormat::line(first.location(), {first.text(), TraceFormat::argumentText(rest)...}));
    }
    static void debug(std::source_location location);

private:
    template <class... Rest>
    static void report(Severity severity, const TraceArgument& first, const Rest&... rest) noexcept {
        try {
            Diagnostics::report(
                severity, TraceFormat::line(first.location(), {first.text(), TraceFormat::argumentText(rest)...}));
        } catch (...) {
            // A diagnostic must never be what breaks the program.
        }
    }
};

}  // namespace platform
