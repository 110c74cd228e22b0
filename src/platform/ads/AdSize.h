// The size of a banner advertisement: one of the ad network's predefined sizes, by its name, or a
// custom size in pixels.
#pragma once

#include <string>

namespace platform {

struct AdSize {
    static constexpr const char* BANNER = "banner";
    static constexpr const char* IAB_BANNER = "iabBanner";
    static constexpr const char* SMART_BANNER = "smartBanner";
    static constexpr const char* IAB_MEDIUM_RECTANGLE = "iabMediumRectangle";
    static constexpr const char* IAB_WIDE_SKYSCRAPER = "iabWideSkyscraper";
    static constexpr const char* IAB_LEADERBOARD = "iabLeaderboard";
    static constexpr const char* CUSTOM = "custom";

    // One of the names above.
    std::string name;
    // Pixels. The smart banner has none of its own (0 × 0): the device gives it the screen's
    // width and a height that suits the screen.
    int width = 0;
    int height = 0;

    bool operator==(const AdSize&) const = default;

    static AdSize banner();     // the network's standard banner, 320 × 50
    static AdSize iabBanner();  // the IAB full banner, 468 × 60
    static AdSize smartBanner();
    static AdSize iabMediumRectangle();  // 300 × 250
    static AdSize iabWideSkyscraper();   // 160 × 600
    static AdSize iabLeaderboard();      // 728 × 90
    // Throws std::invalid_argument unless both sides are at least 1 pixel.
    static AdSize custom(int width, int height);
};

}  // namespace platform
