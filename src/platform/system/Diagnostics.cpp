#include "platform/system/Diagnostics.h"

#include <iostream>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

std::string_view severityName(Severity severity) {
    switch (severity) {
        case Severity::Error: return "error";
        case Severity::Warning: return "warning";
        case Severity::Note: return "note";
        case Severity::Debug: return "debug";
    }
    return "note";
}

namespace {

struct Entry {
    uint64_t id;
    Diagnostics::Receiver receiver;
};

struct Channel {
    // Recursive: a sink may itself report, or add or remove a sink, while it receives.
    std::recursive_mutex mutex;
    std::vector<Entry> sinks;
    uint64_t nextId = 1;
};

Channel& channel() {
    static Channel c;
    return c;
}

}  // namespace

Diagnostics::Sink::Sink(Receiver receiver) {
    Channel& c = channel();
    std::lock_guard lock(c.mutex);
    _id = c.nextId++;
    c.sinks.push_back({_id, std::move(receiver)});
}

Diagnostics::Sink::~Sink() {
    Channel& c = channel();
    std::lock_guard lock(c.mutex);
    std::erase_if(c.sinks, [this](const Entry& entry) { return entry.id == _id; });
}

void Diagnostics::report(const Diagnostic& diagnostic) noexcept {
    try {
        Channel& c = channel();
        std::lock_guard lock(c.mutex);
        if (c.sinks.empty()) {
            std::cerr << diagnostic.text << std::endl;
            return;
        }
        // A copy, so that a sink which adds or removes sinks while it runs is not destroyed under itself.
        const std::vector<Entry> sinks = c.sinks;
        for (const Entry& entry : sinks) {
            try {
                entry.receiver(diagnostic);
            } catch (...) {
                // A broken sink loses this report; the others still receive it.
            }
        }
    } catch (...) {
        // A diagnostic must never be what breaks the program.
    }
}

void Diagnostics::report(Severity severity, std::string text, SourcePosition where) noexcept {
    report(Diagnostic{severity, std::move(text), std::move(where)});
}

void Diagnostics::error(std::string text, SourcePosition where) noexcept {
    report(Severity::Error, std::move(text), std::move(where));
}

void Diagnostics::warning(std::string text, SourcePosition where) noexcept {
    report(Severity::Warning, std::move(text), std::move(where));
}

void Diagnostics::note(std::string text, SourcePosition where) noexcept {
    report(Severity::Note, std::move(text), std::move(where));
}

std::string Diagnostics::placed(const SourcePosition& where, const std::string& message) {
    if (!where.known()) return message;
    if (where.line <= 0) return where.file + ": " + message;
    return where.file + ":" + std::to_string(where.line) + ": " + message;
}

Diagnostics::Receiver Diagnostics::writeTo(std::ostream& out) {
    return [&out](const Diagnostic& diagnostic) { out << diagnostic.text << std::endl; };
}

}  // namespace platform
