/*
 * Builds each message as a fresh map from envelope(), adds the members of its kind and returns the
 * JSON text. The text is the bare body; MessageFramer::frame can put the length header before it.
 */
#include "platform/rpc/JsonRpc.h"

namespace platform {

namespace {

MapPtr envelope() { return Map::make({{"jsonrpc", Value("2.0")}}); }

}  // namespace

std::string JsonRpc::result(const Value& id, const Value& result) {
    MapPtr message = envelope();
    message->set("id", id);
    // An answer always carries its result, null when there is nothing to say.
    message->set("result", result.isUndefined() ? Value::null() : result);
    return Value(message).toJson();
}

std::string JsonRpc::error(const Value& id, int code, const std::string& text) {
    MapPtr message = envelope();
    // An undefined id becomes null, so that an error about a request whose id is not known still
    // carries the member.
    message->set("id", id.isUndefined() ? Value::null() : id);
    message->set("error", Value(Map::make({{"code", Value(code)}, {"message", Value(text)}})));
    return Value(message).toJson();
}

// The absence of an id is all that sets this apart from request().
std::string JsonRpc::notification(std::string_view method, const Value& params) {
    MapPtr message = envelope();
    message->set("method", Value(method));
    message->set("params", params);
    return Value(message).toJson();
}

std::string JsonRpc::request(const Value& id, std::string_view method, const Value& params) {
    MapPtr message = envelope();
    message->set("id", id);
    message->set("method", Value(method));
    message->set("params", params);
    return Value(message).toJson();
}

}  // namespace platform
