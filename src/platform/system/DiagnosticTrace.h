// The two ways of printing a diagnostic line "[Caller/function()] arg1,arg2,..." through
// DiagnosticOutput: always, never failing the caller, and only in a debug runtime
// (SystemInfo::isDebugRuntime()).
#pragma once

#include "platform/system/DiagnosticOutput.h"
#include "platform/system/SystemInfo.h"
#include "platform/system/TraceFormat.h"

#include <source_location>

namespace platform {

class DiagnosticTrace {
public:
    DiagnosticTrace() = delete;

    // Building or printing the line never fails the caller: an argument whose text form throws,
    // or a failing sink, prints nothing and raises nothing.
    template <class... Rest>
    static void always(const TraceArgument& first, const Rest&... rest) noexcept {
        try {
            DiagnosticOutput::write(
                TraceFormat::line(first.location(), {first.text(), TraceFormat::argumentText(rest)...}));
        } catch (...) {
            // A diagnostic must never be what breaks the program.
        }
    }
    // The caller's name alone.
    static void always(std::source_location location) noexcept;

    template <class... Rest>
    static void debug(const TraceArgument& first, const Rest&... rest) {
        if (!SystemInfo::isDebugRuntime()) return;
        DiagnosticOutput::write(
            TraceFormat::line(first.location(), {first.text(), TraceFormat::argumentText(rest)...}));
    }
    static void debug(std::source_location location);
};

}  // namespace platform
