#include "platform/system/DiagnosticTrace.h"

namespace platform {

void DiagnosticTrace::always(std::source_location location) noexcept {
    try {
        DiagnosticOutput::write(TraceFormat::line(location, {}));
    } catch (...) {
        // A diagnostic must never be what breaks the program.
    }
}

void DiagnosticTrace::debug(std::source_location location) {
    if (!SystemInfo::isDebugRuntime()) return;
    DiagnosticOutput::write(TraceFormat::line(location, {}));
}

}  // namespace platform
