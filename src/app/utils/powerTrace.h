// The debug diagnostic line: "[Caller/function()] arg1,arg2,..." through DiagnosticOutput, printed
// only when the runtime is a debug runtime (SystemInfo::isDebugRuntime()).
//
//     powerTrace("no such key:", key);   // [ScriptManager/runScript()] no such key:,intro
//
// A null or undefined argument contributes an empty text; see TraceFormat::argumentText.
#pragma once

#include "app/utils/DiagnosticOutput.h"
#include "app/utils/TraceFormat.h"
#include "platform/system/SystemInfo.h"

#include <source_location>
#include <string>
#include <vector>

namespace app {

template <class... Rest>
void powerTrace(const TraceArgument& first, const Rest&... rest) {
    if (!platform::SystemInfo::isDebugRuntime()) return;
    DiagnosticOutput::write(TraceFormat::line(first.location(), {first.text(), TraceFormat::argumentText(rest)...}));
}

// The caller's name alone.
void powerTrace(std::source_location location = std::source_location::current());

}  // namespace app
