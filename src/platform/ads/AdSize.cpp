/*
 * Builds banner sizes: the predefined ones pair a name with fixed pixels, and custom() checks its
 * sides first.
 */
#include "platform/ads/AdSize.h"

#include <stdexcept>
#include <string>

namespace platform {

AdSize AdSize::banner() { return {BANNER, 320, 50}; }
AdSize AdSize::iabBanner() { return {IAB_BANNER, 468, 60}; }
AdSize AdSize::smartBanner() { return {SMART_BANNER, 0, 0}; }
AdSize AdSize::iabMediumRectangle() { return {IAB_MEDIUM_RECTANGLE, 300, 250}; }
AdSize AdSize::iabWideSkyscraper() { return {IAB_WIDE_SKYSCRAPER, 160, 600}; }
AdSize AdSize::iabLeaderboard() { return {IAB_LEADERBOARD, 728, 90}; }

AdSize AdSize::custom(int width, int height) {
    // Zero is refused like a negative side: custom(320, 0) throws and custom(1, 1) passes.
    // smartBanner() fills in its 0 × 0 directly, past this check.
    if (width < 1 || height < 1) {
        throw std::invalid_argument("AdSize::custom: a banner needs at least 1 × 1 pixels, not " +
                                    std::to_string(width) + " × " + std::to_string(height));
    }
    return {CUSTOM, width, height};
}

}  // namespace platform
