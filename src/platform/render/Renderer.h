// The one renderer of the display tree: draws a node and its subtree with cairo into pixel data,
// for the window, for screenshots and for tests.
//
// What is drawn: transforms, opacity, visibility, Graphics command lists (with the node's
// nine-slice grid when the node is scaled), bitmaps, and the content of node types that register
// a painter (text fields). A node goes through an offscreen group only where it must: when it has
// a colour transform or filters (applied per pixel to the group, transform first, then filters
// in order), or when its opacity is below 1 and its subtree draws more than one thing that could
// overlap (several pictures, fills or outlines, or a registered painter). Otherwise its opacity is
// multiplied into what it draws, down to the one picture or fill of its subtree.
//
// A stage is drawn by damage: before each frame the renderer measures where every visible node
// draws now (kept in the node as its painted bounds), repaints only the rectangles that dirty
// nodes covered before or cover now, and leaves the rest of the last frame as it is. Within those
// rectangles it draws exactly what a whole redraw draws, so the two give the same pixels.
// Bitmaps drawn scaled come from the renderer's ScaledPictureCache while their scale holds.
//
// A translucent top layer that covers the whole frame (a fade's overlay) changes every pixel
// while what lies beneath it often stays as it is. The renderer then keeps the composite of
// everything beneath the layer, drawn once, and repaints each frame from it: it copies the kept
// pixels and draws the layer over them, or, for a layer that lays one even colour over the frame
// (a stretched one-colour picture or a rectangle fill at an opacity), composites that colour over
// them in a single pass, and draws nothing when that colour is what the frame already shows. Any
// damage outside the layer's subtree drops the kept pixels (they are drawn again on the next
// quiet frame), and so do a whole redraw, a layer that becomes opaque, transparent, hidden or
// no longer on top, and the whole-redraw mode. The pixels are those of a frame drawn whole.
#pragma once

#include "platform/display/Matrix.h"
#include "platform/display/Rect.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

// Declared here so that the users of the renderer do not see the drawing library.
typedef struct _cairo cairo_t;

namespace platform {

class DisplayNode;
class PixelData;
class ScaledPictureCache;
class Stage;

class Renderer {
public:
    // Draws a node's own content. It is called with cairo's user space set to the node's own
    // space, must leave cairo's state as it found it (cairo_save/cairo_restore) and must draw
    // inside the node's contentBounds(), which is where damage looks for it.
    using Painter = std::function<void(cairo_t*, const DisplayNode&)>;

    enum class Redraw { IfChanged, Always };

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Registers how nodes of type T, and of its subclasses, draw their own content; the painter
    // takes the place of the built-in drawing of Graphics and bitmaps, and a container's children
    // are still drawn above it. A painter registered for the exact type of a node wins over one
    // for a base class; among base classes, the first registered wins. Registering a type again
    // replaces its painter. Applies to every Renderer.
    template <class T>
    static void registerPainter(std::function<void(cairo_t*, const T&)> painter) {
        static_assert(std::is_base_of_v<DisplayNode, T>, "painters draw display nodes");
        addPainter(
            typeid(T),
            [painter = std::move(painter)](cairo_t* cr, const DisplayNode& n) {
                painter(cr, static_cast<const T&>(n));
            },
            [](const DisplayNode& n) { return dynamic_cast<const T*>(&n) != nullptr; });
    }

    // Draws `root`, its own transform included and then mapped by `base`, over what `target`
    // holds (or over `background`, unpremultiplied 0xAARRGGBB, which first replaces every pixel).
    void render(const DisplayNode& root, PixelData& target, const Matrix& base = {},
                std::optional<uint32_t> background = {});

    // A new picture of `width` × `height` filled with `background` with `node` drawn in its own
    // coordinates: the node's position, scale and rotation are left out; its opacity, colour
    // transform and filters apply. Throws std::invalid_argument for a size PixelData refuses.
    std::shared_ptr<PixelData> drawToPixels(const DisplayNode& node, int width, int height,
                                            uint32_t background = 0xFFFFFFFF);

    // One frame of the stage: the stage's colour, then its tree, at one pixel per stage unit.
    // With Redraw::IfChanged only the damaged rectangles are repainted, and nothing is drawn (and
    // false returned) when nothing was damaged. The whole target is drawn with Redraw::Always,
    // in the whole-redraw mode, and whenever `target` does not hold the last frame this renderer
    // drew of this stage, or another renderer took the stage's damage since. Clears the stage's
    // changed flag and damage.
    bool renderStage(Stage& stage, PixelData& target, Redraw when = Redraw::IfChanged);

    // The stage's frame drawn whole into `target` as renderStage draws it, every node of every
    // tile, leaving the stage's damage to the renderer that shows it: for comparisons and
    // pictures of the screen.
    void drawStage(const Stage& stage, PixelData& target);

    // The target's rectangles that the last renderStage repainted (whole pixels, inside the
    // target); empty when it drew nothing. A host presents only these.
    const std::vector<Rect>& repainted() const { return _repainted; }

    // The scaled pictures this renderer keeps between frames.
    const ScaledPictureCache& scaledPictures() const { return *_scaled; }

    // The bytes of the composite kept beneath a translucent top layer; 0 while none is kept.
    size_t beneathBytes() const;

    // Draws every frame of renderStage whole instead of by damage, for comparison.
    void setWholeRedraw(bool whole) { _wholeRedraw = whole; }
    bool wholeRedraw() const { return _wholeRedraw; }

private:
    using Matcher = bool (*)(const DisplayNode&);
    static void addPainter(std::type_index type, Painter painter, Matcher matches);

    // Repaints `tiles` (joined into `rectangles`) of a frame in which only the subtree of the top
    // `layer`, drawn by its parent through `parent`, changed: from the composite kept beneath it,
    // which is drawn first when there is none yet. Leaves repainted() empty when the frame
    // already shows what this one would.
    void drawOverBeneath(const Stage& stage, PixelData& target, const DisplayNode& layer, const Matrix& parent,
                         const std::vector<Rect>& tiles, std::vector<Rect> rectangles);

    // Whatever renderStage last drew into, to know whether that frame is still there.
    const PixelData* _lastTarget = nullptr;
    uint64_t _lastTargetVersion = 0;
    const Stage* _lastStage = nullptr;
    uint64_t _lastDamageTaken = 0;
    std::vector<Rect> _repainted;
    bool _wholeRedraw = false;
    std::unique_ptr<ScaledPictureCache> _scaled;
    // The top layer followed from frame to frame, and what is kept beneath it.
    struct Beneath;
    std::unique_ptr<Beneath> _beneath;
};

}  // namespace platform
