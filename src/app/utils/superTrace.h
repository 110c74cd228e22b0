// The diagnostic line of powerTrace, printed whatever the runtime. Building or printing the line
// never fails the caller: an argument whose text form throws, or a failing sink, prints nothing
// and raises nothing.
#pragma once

#include "app/utils/DiagnosticOutput.h"
#include "app/utils/TraceFormat.h"

#include <source_location>
#include <string>
#include <vector>

namespace app {

template <class... Rest>
void superTrace(const TraceArgument& first, const Rest&... rest) noexcept {
    try {
        DiagnosticOutput::write(TraceFormat::line(first.location(), {first.text(), TraceFormat::argumentText(rest)...}));
    } catch (...) {
        // A diagnostic must never be what breaks the program.
    }
}

// The caller's name alone.
void superTrace(std::source_location location = std::source_location::current()) noexcept;

}  // namespace app
