// Frames drawn by damage next to a whole redraw of the same tree, for the tests of damage.
#pragma once

#include "platform/display/PixelData.h"
#include "platform/display/Stage.h"
#include "platform/render/Renderer.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace damagetest {

using namespace platform;

inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double INF = std::numeric_limits<double>::infinity();

inline std::shared_ptr<PixelData> gradient(int w, int h, uint32_t seed) {
    auto pixels = PixelData::make(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t a = (x + y) % 3 == 0 ? 0x80 : 0xFF;
            pixels->setPixel(x, y,
                             a << 24 | ((x * 37 + seed) & 0xFF) << 16 | ((y * 53 + seed) & 0xFF) << 8 | (seed & 0xFF));
        }
    return pixels;
}

// The first pixel where two frames differ, or "" when they are the same.
inline std::string difference(const PixelData& a, const PixelData& b) {
    if (a.width() != b.width() || a.height() != b.height()) return "sizes differ";
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.data() + y * a.width(), b.data() + y * b.width(), static_cast<size_t>(a.stride())) != 0)
            for (int x = 0; x < a.width(); ++x)
                if (a.data()[y * a.width() + x] != b.data()[y * b.width() + x])
                    return "first difference at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return "";
}

// A stage with a frame drawn by damage next to a whole redraw of the same tree (every tile,
// nothing skipped).
class DamageCheck {
public:
    explicit DamageCheck(int w, int h) : stage(Stage::make(w, h)), frame(PixelData::make(w, h)) {}

    // Draws a frame by damage and compares it with a whole redraw; "" when they agree.
    std::string frameMatches() {
        if (frame->width() != stage->stageWidth() || frame->height() != stage->stageHeight())
            frame = PixelData::make(stage->stageWidth(), stage->stageHeight());
        renderer.renderStage(*stage, *frame);
        const Rect bounds{0, 0, double(frame->width()), double(frame->height())};
        for (const Rect& r : renderer.repainted())
            if (r.x < 0 || r.y < 0 || r.right() > bounds.right() || r.bottom() > bounds.bottom() || r.isEmpty() ||
                r.x != std::floor(r.x) || r.width != std::floor(r.width))
                return "a repainted rectangle leaves the frame or is not whole pixels";
        auto whole = PixelData::make(frame->width(), frame->height());
        Renderer().drawStage(*stage, *whole);
        std::string diff = difference(*frame, *whole);
        if (diff.empty()) return diff;
        for (const Rect& r : renderer.repainted())
            diff += " [" + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
                    std::to_string(r.height) + "]";
        return diff;
    }

    StagePtr stage;
    std::shared_ptr<PixelData> frame;
    Renderer renderer;
};

}  // namespace damagetest
