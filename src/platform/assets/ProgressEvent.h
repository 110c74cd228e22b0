// How far a load has come: files done (loaded or failed) out of files added.
#pragma once

#include "platform/events/Event.h"

#include <string>

namespace platform {

class ProgressEvent : public Event {
public:
    static constexpr const char* PROGRESS = "progress";

    ProgressEvent(std::string type, int loaded, int total);

    int loaded() const { return _loaded; }
    int total() const { return _total; }

    std::shared_ptr<Event> clone() const override;
    std::string toString() const override;

private:
    int _loaded;
    int _total;
};

}  // namespace platform
