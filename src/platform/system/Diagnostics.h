// The program's one channel of diagnostics. Whatever reports a problem, a note or a debug line
// hands a Diagnostic to Diagnostics::report, and every sink alive at that moment receives it, in
// the order the sinks were made; a report is never written twice. With no sink at all, reports go
// to standard error, one line each.
//
// A host, a panel or a log adds its sink with one line, and the sink lasts as long as the object:
//
//     platform::Diagnostics::Sink _errors{platform::Diagnostics::writeTo(std::cerr)};
//     platform::Diagnostics::Sink _panel{[this](const platform::Diagnostic& d) { show(d); }};
//
// Reports may come from any thread; sinks receive them one at a time. A sink that throws loses
// that report and the others still receive it: a diagnostic never breaks the program.
// What is a debug line is decided where it is made (a debug line is made only in a debug
// runtime); sinks show what they receive.
#pragma once

#include "platform/system/Diagnostic.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace platform {

class Diagnostics {
public:
    using Receiver = std::function<void(const Diagnostic& diagnostic)>;

    Diagnostics() = delete;

    // Receives every report made while it lives.
    class Sink {
    public:
        explicit Sink(Receiver receiver);
        ~Sink();
        Sink(const Sink&) = delete;
        Sink& operator=(const Sink&) = delete;

    private:
        uint64_t _id;
    };

    static void report(const Diagnostic& diagnostic) noexcept;
    static void report(Severity severity, std::string text, SourcePosition where = {}) noexcept;
    static void error(std::string text, SourcePosition where = {}) noexcept;
    static void warning(std::string text, SourcePosition where = {}) noexcept;
    static void note(std::string text, SourcePosition where = {}) noexcept;

    // "FILE:LINE: message", "FILE: message" without a line, the bare message without a file: how
    // the program places a report about a story as it plays.
    static std::string placed(const SourcePosition& where, const std::string& message);

    // A receiver that writes each report's text as one line on `out` and flushes it.
    static Receiver writeTo(std::ostream& out);
};

}  // namespace platform
