/*
 * Implements a display node whose box is the size of its picture, and registers its class
 * information with the "smoothing" property.
 */
#include "platform/display/Bitmap.h"

namespace platform {

const ClassInfo& Bitmap::staticClassInfo() {
    // The static reference makes the lambda run once, so the class is registered only once.
    static const ClassInfo& info = []() -> const ClassInfo& {
        static ClassInfo i("platform.display::Bitmap", &DisplayNode::staticClassInfo());
        i.property<Bitmap>(
            "smoothing", [](const Bitmap& b) { return Value(b.smoothing()); },
            [](Bitmap& b, const Value& v) { b.setSmoothing(v.toBoolean()); });
        i.constructible<Bitmap>();
        ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

void Bitmap::setPixelData(std::shared_ptr<PixelData> pixels) {
    // Not skipped for an unchanged pointer: setting the same picture again is how in-place pixel
    // edits get drawn.
    _pixelData = std::move(pixels);
    markDirty();
}

void Bitmap::setSmoothing(bool v) {
    if (v == _smoothing) return;
    _smoothing = v;
    markDirty();
}

Rect Bitmap::contentBounds() const {
    // Without a picture the node has empty bounds.
    if (!_pixelData) return {};
    return {0, 0, static_cast<double>(_pixelData->width()), static_cast<double>(_pixelData->height())};
}

bool Bitmap::hitTestContent(double localX, double localY) const { return contentBounds().contains(localX, localY); }

}  // namespace platform
