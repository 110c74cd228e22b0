// The messages of JSON-RPC 2.0: requests (with an id), notifications (without one) and the
// answers to requests, a result or an error with a code.
#pragma once

#include "platform/core/Value.h"

#include <string>
#include <string_view>

namespace platform {

class JsonRpc {
public:
    // The codes of errors, the protocol's own and those its language-server use adds.
    static constexpr int PARSE_ERROR = -32700;
    static constexpr int INVALID_REQUEST = -32600;
    static constexpr int METHOD_NOT_FOUND = -32601;
    static constexpr int INVALID_PARAMS = -32602;
    static constexpr int INTERNAL_ERROR = -32603;
    static constexpr int SERVER_NOT_INITIALIZED = -32002;
    static constexpr int REQUEST_FAILED = -32803;

    JsonRpc() = delete;

    static std::string result(const Value& id, const Value& result);
    static std::string error(const Value& id, int code, const std::string& message);
    static std::string notification(std::string_view method, const Value& params);
    static std::string request(const Value& id, std::string_view method, const Value& params);
};

}  // namespace platform
