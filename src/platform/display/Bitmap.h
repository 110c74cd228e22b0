// A node that shows a picture at its own origin, one pixel per unit. Its whole box takes hits.
// Changing the pixels in place does not reach the node: call markDirty() afterwards (or set the
// picture again) so the change is drawn.
#pragma once

#include "platform/display/DisplayNode.h"
#include "platform/display/PixelData.h"

#include <memory>

namespace platform {

class Bitmap : public DisplayNode {
public:
    explicit Bitmap(std::shared_ptr<PixelData> pixels = nullptr, bool smoothing = false)
        : _pixelData(std::move(pixels)), _smoothing(smoothing) {}

    const std::shared_ptr<PixelData>& pixelData() const { return _pixelData; }
    void setPixelData(std::shared_ptr<PixelData> pixels);
    // Bilinear filtering when the picture is drawn scaled.
    bool smoothing() const { return _smoothing; }
    void setSmoothing(bool v);

    Rect contentBounds() const override;
    bool hitTestContent(double localX, double localY) const override;

    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const ClassInfo& staticClassInfo();

private:
    std::shared_ptr<PixelData> _pixelData;
    bool _smoothing;
};

using BitmapPtr = std::shared_ptr<Bitmap>;

}  // namespace platform
