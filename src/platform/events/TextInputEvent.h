// Text the user typed or composed (an IME commit), as UTF-8. It bubbles and is cancelable: a
// listener that prevents the default keeps the text from being inserted.
#pragma once

#include "platform/events/Event.h"

namespace platform {

class TextInputEvent : public Event {
public:
    static constexpr const char* TEXT_INPUT = "textInput";

    explicit TextInputEvent(std::string text, std::string type = TEXT_INPUT);

    const std::string& text() const { return _text; }

    std::shared_ptr<Event> clone() const override;
    std::string toString() const override;

private:
    std::string _text;
};

}  // namespace platform
