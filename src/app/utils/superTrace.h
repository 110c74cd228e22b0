// The diagnostic line of powerTrace, printed whatever the runtime. Building or printing the line
// never fails the caller: an argument whose text form throws, or a failing sink, prints nothing
// and raises nothing.
#pragma once

#include "platform/system/DiagnosticTrace.h"

#include <source_location>

namespace app {

template <class... Rest>
void superTrace(const platform::TraceArgument& first, const Rest&... rest) noexcept {
    platform::DiagnosticTrace::always(first, rest...);
}

// The caller's name alone.
void superTrace(std::source_location location = std::source_location::current()) noexcept;

}  // namespace app
