// The player's settings of one game: how fast lines are typed, how long auto waits, the volumes of
// music and sounds, window or whole screen, and whether skip passes unread lines too. The defaults
// are how every story plays without a settings screen.
//
// Kept as the store's record "settings" (in the game's own data), one entry per setting; an entry
// that is absent or out of its range reads as its default.
#pragma once

#include "platform/core/Value.h"

#include <string>
#include <vector>

namespace engine {

struct GameSettings {
    static constexpr const char* RECORD = "settings";
    // Characters a second; INSTANT shows a line whole at once.
    static constexpr int INSTANT = 0;
    static const std::vector<int>& TEXT_SPEEDS();
    // How long auto waits on a shown line, as a share of its usual wait.
    static const std::vector<double>& AUTO_WAITS();

    int textSpeed = 20;
    double autoWait = 1;
    double musicVolume = 1;  // 0 to 1
    double soundVolume = 1;
    bool fullScreen = false;
    bool skipUnread = false;

    // Milliseconds per typed character; 0 for INSTANT.
    double charIntervalMs() const { return textSpeed == INSTANT ? 0 : 1000.0 / textSpeed; }

    platform::MapPtr toValue() const;
    static GameSettings fromValue(const platform::Map& record);

    // The settings kept in the game's data (the defaults when none are), and keeping these there.
    static GameSettings kept();
    void keep() const;
    // Switches the window to these settings' display when it shows the other.
    void applyDisplay() const;

    bool operator==(const GameSettings&) const = default;
};

}  // namespace engine
