// The application's own notifications.
#pragma once

#include "app/events/DataEvent.h"
#include "platform/core/Value.h"

#include <memory>
#include <string>

namespace app {

class ApplicationEvent : public DataEvent {
public:
    static constexpr const char* INIT = "init";
    static constexpr const char* LOGIN = "Login";
    static constexpr const char* LOGOUT = "Logout";
    static constexpr const char* EXIT = "exit";

    explicit ApplicationEvent(std::string type, platform::Value data = nullptr, bool bubbles = false,
                              bool cancelable = false);

    // The same class, type, data (the same value, not a copy), bubbles and cancelable.
    std::shared_ptr<platform::Event> clone() const override;
    std::string toString() const override;
};

}  // namespace app
