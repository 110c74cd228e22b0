/*
 * Passes the caller's location alone to the unconditional trace.
 */
#include "app/utils/superTrace.h"

namespace app {

void superTrace(std::source_location location) noexcept { platform::DiagnosticTrace::always(location); }

}  // namespace app
