/*
 * Feeds bytes to MessageFramer::append in various cuts and collects what next() gives back. A
 * frame carries either a body or a fault, and an empty result means that more bytes are needed.
 * After a fault the same framer has to go on and deliver the message that follows.
 */
#include "platform/rpc/MessageFramer.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

// Stops at the first empty result, so an unfinished message stays inside the framer for a later
// append. Faults are collected like other frames.
std::vector<MessageFramer::Frame> drain(MessageFramer& framer) {
    std::vector<MessageFramer::Frame> frames;
    while (auto frame = framer.next()) frames.push_back(std::move(*frame));
    return frames;
}

TEST(MessageFramerTest, SplitsMessagesHoweverTheBytesArrive) {
    // The second message is written by hand to have a lower-case header name and an extra header.
    // Its body is three quotes and one character of three bytes, which makes the declared 6.
    const std::string stream = MessageFramer::frame("{\"a\":1}") +
                               "content-length: 6\r\nContent-Type: application/json\r\n\r\n\"林\"\"" +
                               MessageFramer::frame("");
    // Whole, then byte by byte: the same three messages, the body counted in bytes.
    for (size_t piece : {stream.size(), size_t(1), size_t(7)}) {
        MessageFramer framer;
        std::vector<MessageFramer::Frame> frames;
        for (size_t at = 0; at < stream.size(); at += piece) {
            framer.append(std::string_view(stream).substr(at, piece));
            for (auto& f : drain(framer)) frames.push_back(std::move(f));
        }
        ASSERT_EQ(frames.size(), 3u) << "pieces of " << piece;
        EXPECT_EQ(frames[0].body, "{\"a\":1}");
        EXPECT_EQ(frames[1].body, "\"林\"\"");
        EXPECT_EQ(frames[2].body, "");
        EXPECT_FALSE(framer.holdsPartial());
    }
}

TEST(MessageFramerTest, AMessageCutInTwoWaitsForItsRest) {
    MessageFramer framer;
    const std::string whole = MessageFramer::frame("{\"method\":\"exit\"}");
    framer.append(whole.substr(0, 25));
    EXPECT_FALSE(framer.next());
    EXPECT_TRUE(framer.holdsPartial());
    framer.append(whole.substr(25));
    const auto frame = framer.next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->body, "{\"method\":\"exit\"}");
}

TEST(MessageFramerTest, BrokenHeadersAreFaultsAndTheNextMessageIsFound) {
    struct Case {
        std::string bytes;
        std::string fault;
    };
    const std::vector<Case> cases = {
        {"Content-Type: x\r\n\r\n{}", "without Content-Length"},
        {"Content-Length: ten\r\n\r\n{}", "not a number"},
        {"Content-Length: -3\r\n\r\n{}", "not a number"},
        {"garbage\r\n\r\n", "without ':'"},
        {std::string(MessageFramer::MAX_HEADER + 10, 'x'), "longer than"},
    };
    for (const Case& c : cases) {
        MessageFramer framer;
        framer.append(c.bytes);
        framer.append(MessageFramer::frame("{\"ok\":true}"));
        // Exactly two frames are expected, so the {} left behind a broken header must yield no
        // frame of its own.
        const auto frames = drain(framer);
        ASSERT_EQ(frames.size(), 2u) << c.bytes.substr(0, 40);
        EXPECT_NE(frames[0].fault.find(c.fault), std::string::npos) << frames[0].fault;
        EXPECT_EQ(frames[1].body, "{\"ok\":true}");
    }
}

TEST(MessageFramerTest, AnOversizedBodyIsSkippedByItsLength) {
    MessageFramer framer(16);
    // 40 bytes are announced against a limit of 16 and only 10 have arrived, yet the fault is due
    // at once. The 30 bytes appended below complete the skipped body.
    framer.append("Content-Length: 40\r\n\r\n0123456789");
    const auto fault = framer.next();
    ASSERT_TRUE(fault);
    EXPECT_TRUE(fault->isFault());
    // The rest of its body arrives later and is dropped; the message after it is read.
    framer.append(std::string(30, 'z') + MessageFramer::frame("{}"));
    const auto frames = drain(framer);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].body, "{}");
}

}  // namespace
}  // namespace platform
