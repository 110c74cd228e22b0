#include "app/utils/powerTrace.h"

namespace app {

void powerTrace(std::source_location location) {
    if (!platform::SystemInfo::isDebugRuntime()) return;
    DiagnosticOutput::write(TraceFormat::line(location, {}));
}

}  // namespace app
