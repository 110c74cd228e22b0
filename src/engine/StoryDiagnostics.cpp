/*
 * Sends each line to one reporter shared by the whole program, created on first use so that even
 * static initializers may set it.
 */
#include "engine/StoryDiagnostics.h"

#include <iostream>
#include <utility>

namespace engine {

namespace {

StoryDiagnostics::Reporter& reporter() {
    static StoryDiagnostics::Reporter r;
    return r;
}

}  // namespace

void StoryDiagnostics::setReporter(Reporter r) { reporter() = std::move(r); }

void StoryDiagnostics::report(const std::string& line) {
    if (reporter()) {
        reporter()(line);
        return;
    }
    std::cerr << line << std::endl;
}

}  // namespace engine
