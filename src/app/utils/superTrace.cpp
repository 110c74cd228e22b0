#include "app/utils/superTrace.h"

namespace app {

void superTrace(std::source_location location) noexcept {
    try {
        DiagnosticOutput::write(TraceFormat::line(location, {}));
    } catch (...) {
        // A diagnostic must never be what breaks the program.
    }
}

}  // namespace app
