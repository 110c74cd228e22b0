/*
 * Settles each axis once, as a pair of linear factors, so that mapping a point takes only two
 * comparisons and one formula. The axes share nothing, so one may be plain while the other is
 * sliced.
 */
#include "platform/render/NineSlice.h"

#include <algorithm>

namespace platform {

std::optional<NineSlice> NineSlice::make(const Rect& content, const Rect& grid, double scaleX, double scaleY) {
    if (content.isEmpty() || grid.isEmpty()) return std::nullopt;
    return NineSlice(Axis::make(content.left(), content.right(), grid.left(), grid.right(), scaleX),
                     Axis::make(content.top(), content.bottom(), grid.top(), grid.bottom(), scaleY));
}

NineSlice::Axis NineSlice::Axis::make(double min, double max, double gridMin, double gridMax, double scale) {
    Axis a;
    a.min = min;
    a.max = max;
    a.scale = scale;
    a.low = std::clamp(gridMin, min, max);
    a.high = std::clamp(gridMax, a.low, max);
    double middle = a.high - a.low;
    if (!(middle > 0)) return a;  // nothing to stretch: plain scaling

    double margins = (a.low - min) + (max - a.high);
    double total = (max - min) * scale;
    a.plain = false;
    // Box 0 to 100, grid 20 to 80: scale 2 gives total 200 and margins 40, so middle is 160/60.
    // Scale 0.2 gives total 20, so margin is 0.5. Zero margins with a positive scale land here,
    // which keeps the division below from meeting zero.
    if (total >= margins) {
        a.margin = 1;
        a.middle = (total - margins) / middle;
    } else {
        a.margin = total / margins;
        a.middle = 0;
    }
    return a;
}

double NineSlice::Axis::map(double v) const {
    if (plain) return v * scale;
    if (v <= low) return min * scale + (v - min) * margin;
    if (v >= high) return max * scale - (max - v) * margin;
    return min * scale + (low - min) * margin + (v - low) * middle;
}

}  // namespace platform
