// Sections: the painter registry; cairo handles; the walk of one tree (content, bitmaps,
// offscreen groups and their colour effects); damage; the top layer and what lies beneath it; the
// public entry points.
#include "platform/render/Renderer.h"

#include "platform/display/Bitmap.h"
#include "platform/display/DisplayContainer.h"
#include "platform/display/DisplayNode.h"
#include "platform/display/PixelData.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/render/DamageRegion.h"
#include "platform/render/GraphicsPainter.h"
#include "platform/render/NineSlice.h"
#include "platform/render/PixelEffects.h"
#include "platform/render/ScaledPictureCache.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// ---------------------------------------------------------------------------------------------
// Painter registry, shared by every renderer.

struct PainterEntry {
    std::type_index type;
    std::shared_ptr<const Renderer::Painter> painter;
    bool (*matches)(const DisplayNode&);
};

struct PainterRegistry {
    std::mutex mutex;
    std::vector<PainterEntry> entries;
    // Resolved painters by concrete node type; null where none applies.
    std::unordered_map<std::type_index, std::shared_ptr<const Renderer::Painter>> resolved;
    std::atomic<bool> any{false};

    static PainterRegistry& instance() {
        static PainterRegistry registry;
        return registry;
    }

    std::shared_ptr<const Renderer::Painter> find(const DisplayNode& node) {
        if (!any.load(std::memory_order_acquire)) return nullptr;
        std::type_index type(typeid(node));
        std::lock_guard lock(mutex);
        auto hit = resolved.find(type);
        if (hit != resolved.end()) return hit->second;
        std::shared_ptr<const Renderer::Painter> found;
        for (const PainterEntry& e : entries)
            if (e.type == type) found = e.painter;
        if (!found)
            for (const PainterEntry& e : entries)
                if (e.matches(node)) {
                    found = e.painter;
                    break;
                }
        resolved.emplace(type, found);
        return found;
    }
};

// ---------------------------------------------------------------------------------------------
// cairo handles that are released on every path out, exceptions from painters included.

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct PatternDeleter {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using SurfaceHandle = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextHandle = std::unique_ptr<cairo_t, ContextDeleter>;
using PatternHandle = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

// A cairo surface over pixel data, without copying. The source of a bitmap is only read.
SurfaceHandle surfaceFor(const PixelData& pixels) {
    SurfaceHandle surface(
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels.data())),
                                            CAIRO_FORMAT_ARGB32, pixels.width(), pixels.height(), pixels.stride()));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("Renderer: cannot wrap pixel data in a cairo surface: ") +
                                 cairo_status_to_string(cairo_surface_status(surface.get())));
    return surface;
}

cairo_matrix_t toCairo(const Matrix& m) {
    cairo_matrix_t c;
    cairo_matrix_init(&c, m.a, m.b, m.c, m.d, m.tx, m.ty);
    return c;
}

// cairo refuses a singular matrix by putting the whole context in an error state, so a node
// scaled to nothing is skipped before it gets there.
bool drawable(const Matrix& m) {
    double det = m.a * m.d - m.b * m.c;
    return std::isfinite(det) && det != 0 && std::isfinite(m.tx) && std::isfinite(m.ty);
}

const Graphics* graphicsOf(const DisplayNode& node) {
    if (auto* shape = dynamic_cast<const Shape*>(&node)) return &shape->graphics();
    if (auto* container = dynamic_cast<const DisplayContainer*>(&node)) return &container->graphics();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The walk of one tree into one cairo context.

constexpr double MAX_PAINTER_SCALE = 4096;
// cairo keeps device coordinates in 24.8 fixed point; geometry far beyond this wraps around
// and would paint garbage, so content reaching past it is left out, and group clips are cut to it.
constexpr double DEVICE_LIMIT = 1 << 22;

bool withinDeviceRange(const Rect& deviceBox) {
    return deviceBox.left() >= -DEVICE_LIMIT && deviceBox.top() >= -DEVICE_LIMIT && deviceBox.right() <= DEVICE_LIMIT &&
           deviceBox.bottom() <= DEVICE_LIMIT;
}

// How many things the visible subtree of `node` draws, counted as far as 2; a registered
// painter or a colour effect counts as 2, as what they draw may overlap.
int paintCount(const DisplayNode& node) {
    if (!node.visible() || !(node.alpha() > 0)) return 0;
    if (!node.colorTransform().isIdentity() || !node.filters().empty()) return 2;
    if (PainterRegistry::instance().find(node)) return 2;
    int count = 0;
    if (dynamic_cast<const Bitmap*>(&node)) {
        count = 1;
    } else if (const Graphics* graphics = graphicsOf(node)) {
        count = std::min(GraphicsPainter::paintOperations(*graphics), 2);
    }
    if (const auto* container = dynamic_cast<const DisplayContainer*>(&node)) {
        for (const DisplayNodePtr& child : container->children()) {
            if (count > 1) break;
            count += paintCount(*child);
        }
    }
    return std::min(count, 2);
}

class TreeWalk {
public:
    // With `cull`, nodes whose painted bounds miss that device rectangle are skipped: they draw
    // nothing inside it. With `skip`, that node and its subtree are left out.
    TreeWalk(cairo_t* cr, ScaledPictureCache& scaled, const Rect* cull = nullptr, const DisplayNode* skip = nullptr)
        : _cr(cr), _reach(reachOf(cr)), _scaled(scaled), _cull(cull), _skip(skip) {}

    // `ownTransform` false draws the node in its own space (its position, scale and rotation
    // left out), as for the root of drawToPixels and for the stage.
    // `inherited` is the opacity of ancestors that left their group out because this subtree
    // draws one thing only.
    void drawNode(const DisplayNode& node, const Matrix& parent, bool ownTransform, double inherited = 1) {
        if (!node.visible() || !(node.alpha() > 0) || &node == _skip) return;
        if (_cull && !node.paintedBounds().intersects(*_cull)) return;
        Matrix world = ownTransform ? parent.multiply(node.localMatrix()) : parent;
        if (!drawable(world)) return;

        Content content;
        content.painter = PainterRegistry::instance().find(node);
        if (!content.painter) {
            content.bitmap = dynamic_cast<const Bitmap*>(&node);
            content.graphics = graphicsOf(node);
        }
        content.matrix = world;
        if (content.graphics && ownTransform) applyGrid(node, parent, content);
        if (!withinDeviceRange(world.transformRect(node.contentBounds()))) content = {};

        const auto* container = dynamic_cast<const DisplayContainer*>(&node);
        bool hasChildren = container && container->numChildren() > 0;
        bool effects = !node.colorTransform().isIdentity() || !node.filters().empty();
        double alpha = node.alpha() * inherited;
        // A subtree that draws one thing gives the same pixels with the opacity multiplied into
        // that thing as through a group, without a group's offscreen pass.
        bool overlapping = alpha < 1 && inherited >= 1 && paintCount(node) > 1;

        if (effects || overlapping) {
            drawGrouped(node, container, world, content, alpha);
            return;
        }
        drawContent(node, content, alpha);
        if (hasChildren) drawChildren(*container, world, alpha < 1 ? alpha : 1);
    }

private:
    struct Content {
        std::shared_ptr<const Renderer::Painter> painter;
        const Bitmap* bitmap = nullptr;
        const Graphics* graphics = nullptr;
        Matrix matrix;                  // the content's user space
        std::optional<NineSlice> grid;  // set when the content is scaled through a grid
    };

    // A scaled node with a grid draws its Graphics unscaled in a space that keeps only the
    // scale's sign, the rotation and the position; the grid mapping supplies the scale.
    static void applyGrid(const DisplayNode& node, const Matrix& parent, Content& content) {
        if (!node.scale9Grid()) return;
        double sx = std::abs(node.scaleX());
        double sy = std::abs(node.scaleY());
        if (sx == 1 && sy == 1) return;
        content.grid = NineSlice::make(content.graphics->bounds(), *node.scale9Grid(), sx, sy);
        if (!content.grid) return;
        content.matrix = parent.multiply(Matrix::compose(node.scaleX() < 0 ? -1 : 1, node.scaleY() < 0 ? -1 : 1,
                                                         node.rotation(), node.x(), node.y()));
    }

    void drawChildren(const DisplayContainer& container, const Matrix& world, double inherited = 1) {
        for (const DisplayNodePtr& child : container.children()) drawNode(*child, world, true, inherited);
    }

    void drawContent(const DisplayNode& node, const Content& content, double alpha) {
        cairo_matrix_t m = toCairo(content.matrix);
        if (content.painter) {
            // Font rasterisers give up on glyphs thousands of times their size and take cairo's
            // context down with them; nothing readable is lost by leaving such content out.
            const Matrix& w = content.matrix;
            if (std::max(std::hypot(w.a, w.b), std::hypot(w.c, w.d)) > MAX_PAINTER_SCALE) return;
            cairo_save(_cr);
            cairo_set_matrix(_cr, &m);
            (*content.painter)(_cr, node);
            cairo_restore(_cr);
        } else if (content.bitmap) {
            drawBitmap(*content.bitmap, content.matrix, alpha);
        } else if (content.graphics) {
            cairo_save(_cr);
            cairo_set_matrix(_cr, &m);
            GraphicsPainter::paint(_cr, *content.graphics, alpha, content.grid ? &*content.grid : nullptr);
            cairo_restore(_cr);
        }
    }

    void drawBitmap(const Bitmap& bitmap, const Matrix& matrix, double alpha) {
        const std::shared_ptr<PixelData>& pixels = bitmap.pixelData();
        if (!pixels || pixels->empty()) return;
        if (auto scaled = _scaled.find(bitmap, matrix, _reach)) {
            // Already on whole device pixels: a plain copy.
            cairo_save(_cr);
            cairo_identity_matrix(_cr);
            cairo_set_source_surface(_cr, scaled->surface, scaled->x, scaled->y);
            cairo_rectangle(_cr, scaled->x, scaled->y, cairo_image_surface_get_width(scaled->surface),
                            cairo_image_surface_get_height(scaled->surface));
            fillWithAlpha(alpha);
            cairo_restore(_cr);
            return;
        }
        cairo_matrix_t m = toCairo(matrix);
        SurfaceHandle surface = surfaceFor(*pixels);
        PatternHandle pattern(cairo_pattern_create_for_surface(surface.get()));
        cairo_pattern_set_filter(pattern.get(), bitmap.smoothing() ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
        // Padding, with the picture's rectangle as the clip, keeps pixman on its fast paths for
        // scaled pictures and stops the filter from fading the edges into transparency.
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
        cairo_save(_cr);
        cairo_set_matrix(_cr, &m);
        cairo_set_source(_cr, pattern.get());
        cairo_rectangle(_cr, 0, 0, pixels->width(), pixels->height());
        fillWithAlpha(alpha);
        cairo_restore(_cr);
    }

    // The device rectangle that drawing can touch: the target's, whatever tile is clipped to, so
    // that a picture gets or lacks its scaled copy alike in every tile.
    static std::optional<Rect> reachOf(cairo_t* cr) {
        cairo_surface_t* target = cairo_get_target(cr);
        if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return std::nullopt;
        return Rect{0, 0, double(cairo_image_surface_get_width(target)),
                    double(cairo_image_surface_get_height(target))};
    }

    // Fills the current path with the source, at `alpha` through the path as a clip.
    void fillWithAlpha(double alpha) {
        if (alpha >= 1) {
            cairo_fill(_cr);
        } else {
            cairo_clip(_cr);
            cairo_paint_with_alpha(_cr, alpha);
        }
    }

    // Draws the node at full opacity into a group limited to its device bounds, runs the colour
    // effects over the group's pixels and composites the result with the node's opacity.
    void drawGrouped(const DisplayNode& node, const DisplayContainer* container, const Matrix& world,
                     const Content& content, double alpha) {
        Rect bounds = world.transformRect(node.getBounds(nullptr));
        if (bounds.isEmpty()) return;
        double x0 = std::max(std::floor(bounds.left()), -DEVICE_LIMIT);
        double y0 = std::max(std::floor(bounds.top()), -DEVICE_LIMIT);
        double x1 = std::min(std::ceil(bounds.right()), DEVICE_LIMIT);
        double y1 = std::min(std::ceil(bounds.bottom()), DEVICE_LIMIT);

        cairo_save(_cr);
        cairo_identity_matrix(_cr);
        cairo_rectangle(_cr, x0, y0, x1 - x0, y1 - y0);
        cairo_clip(_cr);
        double cx0, cy0, cx1, cy1;
        cairo_clip_extents(_cr, &cx0, &cy0, &cx1, &cy1);
        if (cx1 <= cx0 || cy1 <= cy0) {
            cairo_restore(_cr);
            return;
        }

        cairo_push_group(_cr);
        drawContent(node, content, 1);
        if (container) drawChildren(*container, world);
        PatternHandle group(cairo_pop_group(_cr));

        applyEffects(node, group.get());
        cairo_set_source(_cr, group.get());
        cairo_paint_with_alpha(_cr, alpha);
        cairo_restore(_cr);
    }

    static void applyEffects(const DisplayNode& node, cairo_pattern_t* group) {
        const ColorTransform& ct = node.colorTransform();
        if (ct.isIdentity() && node.filters().empty()) return;
        cairo_surface_t* surface = nullptr;
        if (cairo_pattern_get_surface(group, &surface) != CAIRO_STATUS_SUCCESS ||
            cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
            cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
            throw std::logic_error("Renderer: an offscreen group is not an ARGB32 image surface");
        cairo_surface_flush(surface);
        auto* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
        int width = cairo_image_surface_get_width(surface);
        int height = cairo_image_surface_get_height(surface);
        int stride = cairo_image_surface_get_stride(surface);
        if (!ct.isIdentity()) PixelEffects::applyColorTransform(pixels, width, height, stride, ct);
        for (const auto& filter : node.filters())
            if (filter) PixelEffects::applyFilter(pixels, width, height, stride, *filter);
        cairo_surface_mark_dirty(surface);
    }

    cairo_t* _cr;
    std::optional<Rect> _reach;
    ScaledPictureCache& _scaled;
    const Rect* _cull;
    const DisplayNode* _skip;
};

// Antialiasing and rounding may touch a pixel beyond the exact box of what a node draws.
constexpr double PAINT_MARGIN = 2;

// Measures, before a stage frame, where each visible node draws now, in whole device pixels of
// `frame`, and stores it as the node's painted bounds. With a damage region, a node marked dirty
// (or a leaf whose box moved without a mark) adds its old and new box; the subtree of such a node is
// covered by its boxes and adds nothing more; a node marked in part adds that part where it is
// drawn now. Mirrors what TreeWalk::drawNode skips. It also tells whether any damage came from
// outside the subtree of `layer`.
class DamageWalk {
public:
    DamageWalk(const Rect& frame, DamageRegion* damage, const DisplayNode* layer = nullptr)
        : _frame(frame), _damage(damage), _layer(layer) {}

    Rect measure(DisplayNode& node, const Matrix& parent, bool ownTransform, bool covered, bool inLayer = false) {
        inLayer = inLayer || &node == _layer;
        const bool pending = node.repaintPending();
        const Rect part = node.dirtyPart();
        node.clearRepaintPending();
        const Rect before = node.paintedBounds();
        auto* container = dynamic_cast<DisplayContainer*>(&node);
        Rect now;
        Matrix world;
        if (node.visible() && node.alpha() > 0) {
            world = ownTransform ? parent.multiply(node.localMatrix()) : parent;
            if (drawable(world)) {
                Rect content = world.transformRect(node.contentBounds());
                if (!content.isEmpty() && withinDeviceRange(content))
                    now = DamageRegion::clipToFrame(content.inflated(PAINT_MARGIN), _frame);
                if (container)
                    for (const DisplayNodePtr& child : container->children())
                        now = now.unionWith(measure(*child, world, true, covered || pending, inLayer));
            }
        }
        node.setPaintedBounds(now);
        if (!_damage || covered) return now;
        // A container's box also moves when a child changes, which the child's own boxes cover.
        if (pending || (!container && !(before == now))) {
            _damage->add(before);
            _damage->add(now);
            if (!inLayer && !(before.isEmpty() && now.isEmpty())) _outsideLayer = true;
        } else if (!part.isEmpty() && !now.isEmpty()) {
            _damage->add(world.transformRect(part).inflated(PAINT_MARGIN));
            if (!inLayer) _outsideLayer = true;
        }
        return now;
    }

    bool damagedOutsideLayer() const { return _outsideLayer; }

private:
    Rect _frame;
    DamageRegion* _damage;
    const DisplayNode* _layer;
    bool _outsideLayer = false;
};

// Runs `draw` with a cairo context on `target`, after replacing every pixel by `background`
// when there is one, then tells the pixel data it changed.
template <class Draw>
void drawInto(PixelData& target, ScaledPictureCache& scaled, std::optional<uint32_t> background, Draw draw) {
    if (target.empty()) return;
    // Whatever happens (a painter may throw halfway), the pixels may have changed.
    struct ChangeMark {
        PixelData& pixels;
        ~ChangeMark() { pixels.markChanged(); }
    } mark{target};
    SurfaceHandle surface = surfaceFor(target);
    ContextHandle cr(cairo_create(surface.get()));
    if (background) {
        uint32_t argb = *background;
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr.get(), (argb >> 16 & 0xFF) / 255.0, (argb >> 8 & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                              (argb >> 24) / 255.0);
        cairo_paint(cr.get());
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
    }
    TreeWalk walk(cr.get(), scaled);
    draw(walk);
    cairo_status_t status = cairo_status(cr.get());
    cr.reset();
    cairo_surface_flush(surface.get());
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("Renderer: cairo failed while drawing: ") +
                                 cairo_status_to_string(status));
}

// Runs `paint(cr, tile)` for each of `tiles` in `target`, under a clip to the tile.
template <class Paint>
void paintTiles(PixelData& target, const std::vector<Rect>& tiles, Paint paint) {
    struct ChangeMark {
        PixelData& pixels;
        ~ChangeMark() { pixels.markChanged(); }
    } mark{target};
    SurfaceHandle surface = surfaceFor(target);
    ContextHandle cr(cairo_create(surface.get()));
    for (const Rect& tile : tiles) {
        cairo_save(cr.get());
        cairo_rectangle(cr.get(), tile.x, tile.y, tile.width, tile.height);
        cairo_clip(cr.get());
        paint(cr.get(), tile);
        cairo_restore(cr.get());
    }
    cairo_status_t status = cairo_status(cr.get());
    cr.reset();
    cairo_surface_flush(surface.get());
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("Renderer: cairo failed while drawing: ") +
                                 cairo_status_to_string(status));
}

// Repaints `tiles` of the stage's frame in `target`: each is cleared to the stage's colour and
// the tree drawn under a clip to the tile. With `cull`, what lies outside a tile is skipped; with
// `skip`, that node's subtree is left out.
void drawTiles(const Stage& stage, PixelData& target, ScaledPictureCache& scaled, const std::vector<Rect>& tiles,
               bool cull, const DisplayNode* skip = nullptr) {
    const uint32_t rgb = stage.color();
    paintTiles(target, tiles, [&](cairo_t* cr, const Rect& tile) {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgb(cr, (rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        TreeWalk walk(cr, scaled, cull ? &tile : nullptr, skip);
        walk.drawNode(stage, Matrix{}, false);
    });
}

// ---------------------------------------------------------------------------------------------
// The top layer and what lies beneath it.

// A node drawn after everything else, and the world matrix of its parent.
struct TopLayer {
    const DisplayNode* node = nullptr;
    Matrix parent;
};

// The translucent top layer of the frame, from the painted bounds the damage walk just set: down
// from the stage, each node is the last child of its parent that draws anything, until one
// covers the whole frame at an opacity between 0 and 1. The nodes above it must be drawn at full
// opacity without colour effects, so that no group composites the layer together with what lies
// beneath; nothing when there is no such node.
TopLayer topLayer(const Stage& stage, const Rect& frame) {
    const DisplayNode* node = &stage;
    Matrix world;  // the stage is drawn in its own space
    while (true) {
        if (node->alpha() != 1 || !node->colorTransform().isIdentity() || !node->filters().empty()) return {};
        const auto* container = dynamic_cast<const DisplayContainer*>(node);
        if (!container) return {};
        const DisplayNode* top = nullptr;
        const auto& children = container->children();
        for (auto child = children.rbegin(); child != children.rend() && !top; ++child)
            if (!(*child)->paintedBounds().isEmpty()) top = child->get();
        if (!top) return {};
        if (top->alpha() < 1 && top->paintedBounds() == frame) return {top, world};
        world = world.multiply(top->localMatrix());
        node = top;
    }
}

// The one node of a subtree that draws something (paintCount 1), and the world matrix of its content.
const DisplayNode* onlyPainting(const DisplayNode& node, const Matrix& parent, Matrix& world) {
    if (!node.visible() || !(node.alpha() > 0)) return nullptr;
    const Matrix m = parent.multiply(node.localMatrix());
    const Graphics* graphics = graphicsOf(node);
    if (dynamic_cast<const Bitmap*>(&node) || (graphics && GraphicsPainter::paintOperations(*graphics) > 0)) {
        world = m;
        return &node;
    }
    if (const auto* container = dynamic_cast<const DisplayContainer*>(&node))
        for (const DisplayNodePtr& child : container->children())
            if (const DisplayNode* found = onlyPainting(*child, m, world)) return found;
    return nullptr;
}

// Whether `box`, drawn through `m` without rotation, covers every pixel of `frame`.
bool coversFrame(const Rect& box, const Matrix& m, const Rect& frame) {
    if (m.b != 0 || m.c != 0 || !drawable(m)) return false;
    const Rect device = m.transformRect(box);
    return device.left() <= frame.left() && device.top() <= frame.top() && device.right() >= frame.right() &&
           device.bottom() >= frame.bottom();
}

}  // namespace

// The layer followed from one frame to the next and the composite of what lies beneath it.
struct Renderer::Beneath {
    std::weak_ptr<const DisplayNode> layer;
    // Everything before the layer, the stage's colour included, drawn as a whole frame; kept once
    // a frame finds nothing beneath the layer changed.
    std::shared_ptr<PixelData> pixels;
    // The even colour that the target shows over `pixels` everywhere, when the last frame left it so.
    std::optional<uint32_t> shown;
    // Whether the last picture looked at had all its pixels alike, as of that version.
    std::weak_ptr<const PixelData> checked;
    uint64_t checkedVersion = 0;
    bool checkedAlike = false;

    void drop() {
        pixels.reset();
        shown.reset();
    }

    bool alike(const std::shared_ptr<PixelData>& picture) {
        if (checked.lock() != picture || checkedVersion != picture->version()) {
            checked = picture;
            checkedVersion = picture->version();
            checkedAlike = picture->alike();
        }
        return checkedAlike;
    }

    // Whether the layer's subtree draws one thing that lays one colour over every pixel of the
    // frame: a picture whose pixels are all alike, or one rectangle fill, unrotated and covering
    // the frame.
    bool coversEvenly(const DisplayNode& layer, const Matrix& parent, const Rect& frame) {
        if (paintCount(layer) != 1) return false;
        Matrix world;
        const DisplayNode* painting = onlyPainting(layer, parent, world);
        if (!painting) return false;
        if (const auto* bitmap = dynamic_cast<const Bitmap*>(painting)) {
            const std::shared_ptr<PixelData>& picture = bitmap->pixelData();
            return picture && !picture->empty() &&
                   coversFrame({0, 0, double(picture->width()), double(picture->height())}, world, frame) &&
                   alike(picture);
        }
        const Graphics* graphics = graphicsOf(*painting);
        if (!graphics || painting->scale9Grid()) return false;
        const std::vector<GraphicsCommand>& commands = graphics->commands();
        using Kind = GraphicsCommand::Kind;
        const bool oneRectangle =
            (commands.size() == 2 || (commands.size() == 3 && commands[2].kind == Kind::EndFill)) &&
            commands[0].kind == Kind::BeginFill && commands[1].kind == Kind::Rect;
        if (!oneRectangle) return false;
        const auto& a = commands[1].args;
        return coversFrame({a[0], a[1], a[2], a[3]}, world, frame);
    }
};

namespace {

// The premultiplied colour that drawing an evenly covering `layer` composites over each pixel,
// read off a few opaque probe pixels at the frame's top-left corner: over black each channel
// shows the layer's own, over white what it lets through. Nothing when the probes do not all
// come out as PixelEffects::compositeOver gives them, so that the single pass is only used
// where it reproduces the compositor exactly.
std::optional<uint32_t> probeColour(const DisplayNode& layer, const Matrix& parent, ScaledPictureCache& scaled) {
    constexpr uint32_t PROBES[] = {0xFF000000, 0xFFFFFFFF, 0xFF3A7FC5, 0xFFFE01B0};
    constexpr int COUNT = 4;
    auto probe = PixelData::make(COUNT, 1);
    std::copy(PROBES, PROBES + COUNT, probe->data());
    drawInto(*probe, scaled, std::nullopt, [&](TreeWalk& walk) { walk.drawNode(layer, parent, true); });
    const uint32_t* out = probe->data();
    const uint32_t through = (out[1] & 0xFF) - (out[0] & 0xFF);
    if (through > 255) return std::nullopt;
    const uint32_t alpha = 255 - through;
    const uint32_t colour = alpha << 24 | (out[0] & 0xFFFFFF);
    for (int shift = 0; shift < 24; shift += 8)
        if ((colour >> shift & 0xFF) > alpha) return std::nullopt;
    uint32_t expected[COUNT];
    PixelEffects::compositeOver(colour, PROBES, expected, COUNT, 1, COUNT * 4);
    if (!std::equal(expected, expected + COUNT, out)) return std::nullopt;
    return colour;
}

// Repaints `tiles` of `target` from the composite kept beneath the top layer, with the layer
// drawn over it as the whole frame draws it.
void drawLayerOver(const PixelData& beneath, PixelData& target, ScaledPictureCache& scaled,
                   const std::vector<Rect>& tiles, const DisplayNode& layer, const Matrix& parent) {
    SurfaceHandle kept = surfaceFor(beneath);
    paintTiles(target, tiles, [&](cairo_t* cr, const Rect& tile) {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, kept.get(), 0, 0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        TreeWalk walk(cr, scaled, &tile);
        walk.drawNode(layer, parent, true);
    });
}

}  // namespace

Renderer::Renderer() : _scaled(std::make_unique<ScaledPictureCache>()), _beneath(std::make_unique<Beneath>()) {}

Renderer::~Renderer() = default;

void Renderer::addPainter(std::type_index type, Painter painter, Matcher matches) {
    PainterRegistry& registry = PainterRegistry::instance();
    std::lock_guard lock(registry.mutex);
    auto shared = std::make_shared<const Painter>(std::move(painter));
    bool replaced = false;
    for (PainterEntry& e : registry.entries)
        if (e.type == type) {
            e.painter = shared;
            replaced = true;
        }
    if (!replaced) registry.entries.push_back({type, shared, matches});
    registry.resolved.clear();
    registry.any.store(true, std::memory_order_release);
}

void Renderer::render(const DisplayNode& root, PixelData& target, const Matrix& base,
                      std::optional<uint32_t> background) {
    drawInto(target, *_scaled, background, [&](TreeWalk& walk) { walk.drawNode(root, base, true); });
    _scaled->sweep();
}

std::shared_ptr<PixelData> Renderer::drawToPixels(const DisplayNode& node, int width, int height, uint32_t background) {
    auto pixels = PixelData::make(width, height, background);
    drawInto(*pixels, *_scaled, std::nullopt, [&](TreeWalk& walk) { walk.drawNode(node, Matrix{}, false); });
    _scaled->sweep();
    return pixels;
}

bool Renderer::renderStage(Stage& stage, PixelData& target, Redraw when) {
    _repainted.clear();
    const bool holdsLastFrame = _lastTarget == &target && _lastTargetVersion == target.version() &&
                                _lastStage == &stage && _lastDamageTaken == stage.damageTaken();
    if (when == Redraw::IfChanged && !stage.changed() && holdsLastFrame) return false;

    const Rect frame{0, 0, static_cast<double>(target.width()), static_cast<double>(target.height())};
    DamageRegion damage(target.width(), target.height());
    const bool whole = when == Redraw::Always || _wholeRedraw || !holdsLastFrame || stage.wholeStageDamaged();
    if (whole) damage.addWholeFrame();
    for (const Rect& r : stage.damage()) damage.add(r);
    // What removed nodes covered may lie beneath the layer.
    const std::shared_ptr<const DisplayNode> followed =
        whole || !stage.damage().empty() ? nullptr : _beneath->layer.lock();
    DamageWalk walk(frame, &damage, followed.get());
    walk.measure(stage, Matrix{}, false, false);
    stage.clearChanged();
    _lastStage = &stage;
    _lastDamageTaken = stage.damageTaken();
    if (damage.empty()) return false;

    // The whole-redraw mode is the plain reference: every tile, every node.
    const TopLayer layer = _wholeRedraw ? TopLayer{} : topLayer(stage, frame);
    const bool quiet = followed && layer.node == followed.get() && !walk.damagedOutsideLayer();
    if (!quiet) {
        _beneath->drop();
        _beneath->layer = layer.node && !layer.node->weak_from_this().expired()
                              ? std::weak_ptr<const DisplayNode>(layer.node->sharedNode())
                              : std::weak_ptr<const DisplayNode>();
        _repainted = damage.rectangles();
        drawTiles(stage, target, *_scaled, damage.tiles(), !_wholeRedraw);
    } else {
        drawOverBeneath(stage, target, *layer.node, layer.parent, damage.tiles(), damage.rectangles());
    }
    _scaled->sweep();
    if (!_repainted.empty()) {
        _lastTarget = &target;
        _lastTargetVersion = target.version();
    }
    return !_repainted.empty();
}

void Renderer::drawOverBeneath(const Stage& stage, PixelData& target, const DisplayNode& layer, const Matrix& parent,
                               const std::vector<Rect>& tiles, std::vector<Rect> rectangles) {
    Beneath& beneath = *_beneath;
    if (!beneath.pixels || beneath.pixels->width() != target.width() || beneath.pixels->height() != target.height()) {
        beneath.drop();
        auto pixels = PixelData::make(target.width(), target.height());
        DamageRegion all(target.width(), target.height());
        all.addWholeFrame();
        drawTiles(stage, *pixels, *_scaled, all.tiles(), true, &layer);
        beneath.pixels = std::move(pixels);
    }
    const Rect frame{0, 0, static_cast<double>(target.width()), static_cast<double>(target.height())};
    const std::optional<uint32_t> colour =
        beneath.coversEvenly(layer, parent, frame) ? probeColour(layer, parent, *_scaled) : std::nullopt;
    if (!colour) {
        beneath.shown.reset();
        drawLayerOver(*beneath.pixels, target, *_scaled, tiles, layer, parent);
        _repainted = std::move(rectangles);
        return;
    }
    // The frame already shows this colour over the same pixels: nothing changes on screen.
    if (beneath.shown == colour) return;
    for (const Rect& r : rectangles) {
        const size_t offset = static_cast<size_t>(r.y) * static_cast<size_t>(target.width()) + static_cast<size_t>(r.x);
        PixelEffects::compositeOver(*colour, beneath.pixels->data() + offset, target.data() + offset,
                                    static_cast<int>(r.width), static_cast<int>(r.height), target.stride());
    }
    target.markChanged();
    beneath.shown = rectangles.size() == 1 && rectangles[0] == frame ? colour : std::nullopt;
    _repainted = std::move(rectangles);
}

size_t Renderer::beneathBytes() const {
    return _beneath->pixels ? static_cast<size_t>(_beneath->pixels->stride()) * _beneath->pixels->height() : 0;
}

void Renderer::drawStage(const Stage& stage, PixelData& target) {
    DamageRegion whole(target.width(), target.height());
    whole.addWholeFrame();
    drawTiles(stage, target, *_scaled, whole.tiles(), false);
    _scaled->sweep();
}

}  // namespace platform
