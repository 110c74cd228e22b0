// Pictures as last drawn scaled: a smoothed bitmap drawn at the same scale and sub-pixel offset
// as before is copied from here instead of being filtered again, which is most of a frame's cost
// when a large background is fitted to the screen.
//
// There is one entry per bitmap node, made from the node's current pixels. An entry is dropped
// when its node or its pixels go (a picture decoded again is new pixels and simply misses), when
// the pixels change, when the node or an ancestor is hidden, and, oldest first, while the entries
// exceed the budget. Those whose node or pixels went are dropped before any picture is scaled
// afresh, so a replaced picture and its successor are never held scaled at once. Only scales without
// rotation or mirroring are kept; other matrices, pictures drawn without smoothing and pictures
// too large for the budget are drawn directly, and so is a picture of one colour wherever its copy
// would show the same pixels (an overlay stretched over the screen), which then has none. Whatever
// the renderer draws through it, it always does for the same bitmap and matrix, so every frame
// shows the same pixels whether the entry was there or was just made.
#pragma once

#include "platform/display/Matrix.h"
#include "platform/display/Rect.h"

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

namespace platform {

class Bitmap;
class DisplayNode;
class PixelData;

class ScaledPictureCache {
public:
    static constexpr size_t DEFAULT_BUDGET = size_t{48} << 20;

    explicit ScaledPictureCache(size_t budgetBytes = DEFAULT_BUDGET) : _budget(budgetBytes) {}
    ScaledPictureCache(const ScaledPictureCache&) = delete;
    ScaledPictureCache& operator=(const ScaledPictureCache&) = delete;

    // Where a scaled picture is drawn from: device pixels, with the picture's top-left corner
    // at (x, y). The surface belongs to the cache and lives until the next sweep().
    struct Placement {
        cairo_surface_t* surface;
        int x;
        int y;
    };

    // `bitmap`'s pixels drawn through `m`, from the entry or made now; nothing for a bitmap
    // without smoothing, when `m` is not a plain positive scale and translation, when it does not
    // scale, or when the picture would not fit the budget. Nothing either, and no copy kept, for
    // a picture whose pixels are all alike when each edge of it lands on a whole device pixel or
    // outside `reach` (the device rectangle the drawing can ever touch): inside, filtering one colour
    // gives that colour, so drawing it directly shows what its copy would.
    std::optional<Placement> find(const Bitmap& bitmap, const Matrix& m, const std::optional<Rect>& reach = {});

    // Drops entries whose node or pixels are gone, those of hidden nodes, then the least recently
    // used while over the budget. The renderer calls it after each frame.
    void sweep();

    // How many scaled copies are kept, and whether one of `bitmap` is.
    size_t size() const;
    bool holds(const Bitmap& bitmap) const;
    size_t bytes() const { return _bytes; }
    // How many pictures were scaled afresh so far.
    uint64_t scalings() const { return _scalings; }

private:
    // Drops the entries whose node or pixels are gone.
    void dropGone();
    // Whether drawing a picture of one colour through `m` directly shows what its copy would.
    static bool evenWithoutCopy(const PixelData& pixels, const Matrix& m, const std::optional<Rect>& reach);

    struct SurfaceDeleter {
        void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    };
    struct Entry {
        std::weak_ptr<const DisplayNode> node;
        std::weak_ptr<PixelData> pixels;
        const PixelData* pixelsSeen = nullptr;
        uint64_t version = 0;
        // Whether those pixels are all alike; such an entry may hold no copy.
        bool alike = false;
        double scaleX = 0, scaleY = 0, offsetX = 0, offsetY = 0;
        std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface;
        size_t bytes = 0;
        uint64_t lastUse = 0;
    };

    size_t _budget;
    size_t _bytes = 0;
    uint64_t _uses = 0;
    uint64_t _scalings = 0;
    std::unordered_map<const Bitmap*, Entry> _entries;
};

}  // namespace platform
