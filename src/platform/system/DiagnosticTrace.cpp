#include "platform/system/DiagnosticTrace.h"

namespace platform {

void DiagnosticTrace::always(std::source_location location) noexcept {
    try {
        Diagnostics::note(TraceFormat::line(location, {}));
    } catch (...) {
        // A diagnostic must never be what breaks the program.
    }
}

void DiagnosticTrace::debug(std::source_location location) {
    if (!SystemInfo::isDebugRuntime()) return;
    Diagnostics::report(Severity::Debug, TraceFormat::line(location, {}));
}

}  // namespace platform
