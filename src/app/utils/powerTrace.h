// The debug diagnostic line: "[Caller/function()] arg1,arg2,..." as a debug report of the diagnostics channel, made
// only when the runtime is a debug runtime (SystemInfo::isDebugRuntime()).
//
//     powerTrace("no such key:", key);   // [ScriptManager/runScript()] no such key:,intro
//
// A null or undefined argument contributes an empty text; see TraceFormat::argumentText.
#pragma once

#include "platform/system/DiagnosticTrace.h"

#include <source_location>

namespace app {

template <class... Rest>
void powerTrace(const platform::TraceArgument& first, const Rest&... rest) {
    platform::DiagnosticTrace::debug(first, rest...);
}

// The caller's name alone.
void powerTrace(std::source_location location = std::source_location::current());

}  // namespace app
