// The engine's game notifications. Three travel: LOAD ("load", bubbling) after a restore, and
// "select" of the choice panel and "fadeComplete" of the fade overlay, whose texts are constants
// of their senders; nothing sends the other constants. Its text form prints data before type.
#pragma once

#include "app/events/ApplicationEvent.h"
#include "platform/core/Value.h"

#include <memory>
#include <string>

namespace app {

class GameEvent : public ApplicationEvent {
public:
    static constexpr const char* GAME_START = "gameStart";
    static constexpr const char* GAME_OVER = "gameOver";
    static constexpr const char* SUBMIT_SCORE = "submitScore";
    static constexpr const char* SHOW_HIGH_SCORE = "showHighScore";
    static constexpr const char* LOAD = "load";
    static constexpr const char* SAVE = "save";
    static constexpr const char* RESET = "reset";
    static constexpr const char* RESUME = "resume";
    static constexpr const char* PAUSE = "pause";
    static constexpr const char* REPLAY = "replay";

    explicit GameEvent(std::string type, platform::Value data = nullptr, bool bubbles = false, bool cancelable = false);

    // The same class, type, data (the same value, not a copy), bubbles and cancelable.
    std::shared_ptr<platform::Event> clone() const override;
    std::string toString() const override;
};

}  // namespace app
