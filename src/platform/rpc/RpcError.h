// A request that cannot be served, with the code the answer carries.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

class RpcError : public std::runtime_error {
public:
    RpcError(int code, const std::string& message) : std::runtime_error(message), _code(code) {}
    int code() const { return _code; }

private:
    int _code;
};

}  // namespace platform
