// The program's one event bus, handed out by SingletonManager::eventBus(): a plain dispatcher on
// which unrelated parts can meet by event type.
#pragma once

#include "platform/events/EventDispatcher.h"

namespace app {

class EventBus : public platform::EventDispatcher {
public:
    EventBus() = default;

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();
};

}  // namespace app
