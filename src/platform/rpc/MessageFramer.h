// Messages on a byte stream, each a header block ("Content-Length: N", other fields allowed,
// lines ended by CR LF, a blank line last) and then N bytes of body. Bytes are handed in as they
// arrive, in pieces of any size, and whole messages taken out in order.
//
// A broken header (no length, a length that is not a number, a block too long to be one) is
// handed out as a fault and skipped: the framer looks for the next "Content-Length:" and goes on
// from there. A message longer than the limit is a fault whose body is skipped by its length.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class MessageFramer {
public:
    static constexpr size_t MAX_HEADER = 8 * 1024;
    static constexpr size_t DEFAULT_MAX_BODY = size_t(64) << 20;

    // One message's body, or what was wrong with the bytes where one was expected.
    struct Frame {
        std::string body;
        std::string fault;  // empty for a message
        bool isFault() const { return !fault.empty(); }
    };

    explicit MessageFramer(size_t maxBody = DEFAULT_MAX_BODY) : _maxBody(maxBody) {}

    void append(std::string_view bytes);
    // The next message or fault; none until the bytes of a whole one have arrived.
    std::optional<Frame> next();
    // Whether bytes of a message that has not arrived whole are held.
    bool holdsPartial() const { return _at < _buffer.size() || _skip > 0; }

    // `body` with its header, ready to write.
    static std::string frame(std::string_view body);

private:
    void compact();
    // Drops bytes up to the next header that names a length; false when none has arrived yet.
    bool resynchronise();

    std::string _buffer;
    size_t _at = 0;      // where the unread bytes begin
    size_t _skip = 0;    // bytes of an oversized body still to drop
    bool _lost = false;  // after a broken header, until the next one that names a length
    size_t _maxBody;
};

}  // namespace platform
