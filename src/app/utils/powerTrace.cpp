/*
 * Passes the caller's location alone to the debug trace.
 */
#include "app/utils/powerTrace.h"

namespace app {

void powerTrace(std::source_location location) { platform::DiagnosticTrace::debug(location); }

}  // namespace app
