// A notification of the advertising extension, with the value that the ad network sent along.
#pragma once

#include "platform/core/Value.h"
#include "platform/events/Event.h"

#include <memory>
#include <string>

namespace platform {

class AdEvent : public Event {
public:
    static constexpr const char* INTERSTITIAL_RECEIVED = "interstitialReceived";
    static constexpr const char* BANNER_RECEIVED = "bannerReceived";
    static constexpr const char* BANNER_PRESENTED = "bannerPresented";

    explicit AdEvent(std::string type, Value data = Value());

    const Value& data() const { return _data; }

    std::shared_ptr<Event> clone() const override;
    std::string toString() const override;

private:
    Value _data;
};

}  // namespace platform
