// Collects the text of the reports of the diagnostics channel into a list while it lives (only
// those of one severity, when one is given). Declare it after the list it fills.
#pragma once

#include "platform/system/Diagnostics.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class DiagnosticCapture {
public:
    explicit DiagnosticCapture(std::vector<std::string>& lines, std::optional<platform::Severity> only = {})
        : _sink([&lines, only, this](const platform::Diagnostic& diagnostic) {
              if (only && diagnostic.severity != *only) return;
              const std::lock_guard lock(_mutex);
              lines.push_back(diagnostic.text);
          }) {}

private:
    std::mutex _mutex;
    platform::Diagnostics::Sink _sink;
};

}  // namespace testsupport
