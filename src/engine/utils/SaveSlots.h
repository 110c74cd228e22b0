// The saved games of a story with several slots: the player's slots 1 to N, the quick slot that
// F6 and F9 use and the autosave slot. Each is one record of the persistent store, written whole
// or not at all: slot 1 is the record "default", which is the one saved game of a story without
// slots, so a game saved before the story had slots is kept and shown as slot 1; slot n is
// "slot<n>", the quick slot "quick" and the autosave "auto".
//
// Beside the game itself (what the caller writes) a slot keeps when it was saved ("savedAt",
// milliseconds since 1970), the first characters of the line shown ("line") and a small picture of
// the screen ("thumbnail", a PNG as Base64 text).
#pragma once

#include "platform/core/Value.h"
#include "platform/display/PixelData.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class SaveSlots {
public:
    static constexpr int QUICK = 0;
    static constexpr int AUTO = -1;
    static constexpr int THUMBNAIL_WIDTH = 192;
    static constexpr int THUMBNAIL_HEIGHT = 108;
    // Characters of the line kept with a slot.
    static constexpr size_t LINE_LENGTH = 20;

    struct Slot {
        int number = 1;  // 1 to N, QUICK or AUTO
        bool used = false;
        double savedAt = 0;  // 0 when not known (a game saved before the story had slots)
        std::string line;
        std::shared_ptr<platform::PixelData> thumbnail;  // null when there is none
    };

    // The record of slot `number`.
    static std::string recordName(int number);
    // "1" to "N", "快速", "自动".
    static std::string label(int number);
    // "2027-01-02 00:35" in local time; "" for 0.
    static std::string dateText(double savedAt);

    // What slot `number` holds (its picture decoded), read from `record`.
    static Slot summary(int number, const platform::Map& record);
    // Whether `record` holds a game.
    static bool holdsGame(const platform::Map& record) { return !record.get("count").isNullish(); }

    // Writes into `next` (a copy of the slot's record, emptied) the game that `fill` writes, then
    // the time `savedAt`, the start of `line` and the picture `screen` scaled down (none when
    // null).
    static void write(platform::Map& next, const std::function<void(platform::Map&)>& fill, double savedAt,
                      const std::string& line, const platform::PixelData* screen);

    // The slot saved last among `slots`, by their records; nothing when none holds a game. A slot
    // without a time counts as older than any with one.
    static std::optional<int> mostRecent(const std::vector<std::pair<int, const platform::Map*>>& slots);

    // A copy of `pixels` scaled to width × height (box filter), for a thumbnail.
    static std::shared_ptr<platform::PixelData> scaled(const platform::PixelData& pixels, int width, int height);
};

}  // namespace engine
