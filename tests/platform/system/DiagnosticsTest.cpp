// The diagnostics channel: who receives a report, in what order, and what a broken or busy sink
// does to the others.
#include "platform/system/Diagnostics.h"

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::Diagnostic;
using platform::Diagnostics;
using platform::Severity;
using platform::SourcePosition;

// The first sink sits in an optional so that the test can end it between the two reports. The
// error reaches both sinks, which gives "first", "second"; the note made after the reset reaches
// only the remaining sink, which adds the last "second" and leaves `received` at one entry.
TEST(DiagnosticsChannel, EverySinkReceivesEachReportOnceInTheOrderTheSinksWereMade) {
    std::vector<std::string> order;
    std::vector<Diagnostic> received;
    std::optional<Diagnostics::Sink> first;
    first.emplace([&](const Diagnostic& d) {
        order.push_back("first");
        received.push_back(d);
    });
    const Diagnostics::Sink second([&](const Diagnostic&) { order.push_back("second"); });

    Diagnostics::error("assets/Main.xml:4: no picture is loaded for \"x.png\"", {"assets/Main.xml", 4});
    first.reset();
    Diagnostics::note("after");

    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "second"}));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].severity, Severity::Error);
    EXPECT_EQ(received[0].text, "assets/Main.xml:4: no picture is loaded for \"x.png\"");
    // The report was made with a file and a line only, so the third part of the position is
    // expected to be 0.
    EXPECT_EQ(received[0].where, (SourcePosition{"assets/Main.xml", 4, 0}));
}

TEST(DiagnosticsChannel, ABrokenSinkLosesOnlyItsOwnCopy) {
    std::vector<std::string> lines;
    // The throwing sink is made before the other, so it is called first: if its exception ended
    // the delivery, `lines` would stay empty.
    const Diagnostics::Sink broken([](const Diagnostic&) { throw std::runtime_error("sink down"); });
    const Diagnostics::Sink kept([&](const Diagnostic& d) { lines.push_back(d.text); });
    EXPECT_NO_THROW(Diagnostics::warning("still here"));
    EXPECT_EQ(lines, std::vector<std::string>{"still here"});
}

TEST(DiagnosticsChannel, WithoutASinkReportsGoToStandardErrorAndStopWhenOneIsMade) {
    std::ostringstream err;
    // `err` now collects what goes to standard error. The old buffer has to be put back before
    // `err` is destroyed, or std::cerr would keep a dangling pointer.
    std::streambuf* const saved = std::cerr.rdbuf(err.rdbuf());
    Diagnostics::error("alone");
    {
        std::vector<std::string> lines;
        const Diagnostics::Sink sink([&](const Diagnostic& d) { lines.push_back(d.text); });
        Diagnostics::note("to the sink");
        EXPECT_EQ(lines, std::vector<std::string>{"to the sink"});
    }
    std::cerr.rdbuf(saved);
    // "to the sink" is absent because a sink existed when it was reported; the newline is added by
    // the channel.
    EXPECT_EQ(err.str(), "alone\n");
}

TEST(DiagnosticsChannel, ASinkMayReportAndAddSinksWhileItReceives) {
    std::vector<std::string> lines;
    std::optional<Diagnostics::Sink> late;
    const Diagnostics::Sink sink([&](const Diagnostic& d) {
        lines.push_back(d.text);
        // The condition also ends the recursion: "inner" comes back to this same sink, which then
        // only records it. `late` is made before "inner" is reported, so it receives that one.
        if (d.text == "outer") {
            late.emplace([&](const Diagnostic& inner) { lines.push_back("late " + inner.text); });
            Diagnostics::note("inner");
        }
    });
    Diagnostics::note("outer");
    late.reset();
    // The sink made while "outer" was delivered receives the reports made after it.
    EXPECT_EQ(lines, (std::vector<std::string>{"outer", "inner", "late inner"}));
}

TEST(DiagnosticsChannel, ReportsFromSeveralThreadsArriveWholeAndOneAtATime) {
    constexpr int THREADS = 4;
    constexpr int EACH = 500;
    std::vector<std::string> lines;
    {
        // The sink appends without a lock of its own, so the vector stays intact only because the
        // channel runs one delivery at a time.
        const Diagnostics::Sink sink([&](const Diagnostic& d) { lines.push_back(d.text); });
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < EACH; ++i) Diagnostics::note("thread " + std::to_string(t));
            });
        }
        // Joining inside the block keeps the sink alive until the last report, and `lines` is read
        // only once no thread can append: 4 × 500 = 2000 entries.
        for (std::thread& thread : threads) thread.join();
    }
    ASSERT_EQ(lines.size(), static_cast<size_t>(THREADS * EACH));
    for (const std::string& line : lines) EXPECT_TRUE(line.starts_with("thread ")) << line;
}

// A line of 0 counts as unknown and is left out; without a file the line is dropped too, so {"",
// 12} gives the bare text.
TEST(DiagnosticsChannel, PlacedWritesTheFileAndLineThatAreKnown) {
    struct Case {
        const char* file;
        int line;
        const char* text;
    };
    const Case cases[] = {
        {"assets/Main.xml", 57, "assets/Main.xml:57: gone"},
        {"assets/Main.xml", 0, "assets/Main.xml: gone"},
        {"", 12, "gone"},
    };
    for (const Case& c : cases) EXPECT_EQ(Diagnostics::placed(SourcePosition{c.file, c.line}, "gone"), c.text);
}

}  // namespace
