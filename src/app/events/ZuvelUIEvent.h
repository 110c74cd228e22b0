// The toolkit's notifications: "move", "resize" and "change" travel, each sent only to a component
// that listens for it (Component::sendEvent); "resize" is not among the constants. The sender
// always passes data (null allowed); the text form is ObjectEvent's.
#pragma once

#include "app/events/ObjectEvent.h"
#include "platform/core/Value.h"

#include <memory>
#include <string>

namespace app {

class ZuvelUIEvent : public ObjectEvent {
public:
    static constexpr const char* MOVE = "move";
    static constexpr const char* SELECT = "select";
    static constexpr const char* CHANGE = "change";
    static constexpr const char* RENDER_COMPLETED = "renderCompleted";
    static constexpr const char* SHOW_TIP = "showTip";
    static constexpr const char* HIDE_TIP = "hideTip";
    static constexpr const char* IMAGE_LOADED = "imageLoaded";
    static constexpr const char* SCROLL = "scroll";
    static constexpr const char* FRAME_CHANGED = "frameChanged";
    static constexpr const char* ITEM_RENDER = "listRender";

    explicit ZuvelUIEvent(std::string type, platform::Value data, bool bubbles = false, bool cancelable = false);

    // The same class, type, data (the same value, not a copy), bubbles and cancelable.
    std::shared_ptr<platform::Event> clone() const override;
};

}  // namespace app
