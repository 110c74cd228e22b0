#include "platform/system/DiagnosticOutput.h"

#include <iostream>
#include <utility>

namespace platform {

namespace {

DiagnosticOutput::Sink& currentSink() {
    static DiagnosticOutput::Sink sink;
    return sink;
}

}  // namespace

void DiagnosticOutput::write(const std::string& line) {
    // A copy, so that a sink which installs another sink while it runs is not destroyed under itself.
    if (const Sink sink = currentSink()) {
        sink(line);
        return;
    }
    std::cout << line << std::endl;
}

void DiagnosticOutput::setSink(Sink sink) { currentSink() = std::move(sink); }

void DiagnosticOutput::resetSink() { currentSink() = nullptr; }

void traceLine(std::string_view text) { DiagnosticOutput::write(std::string(text)); }

}  // namespace platform
