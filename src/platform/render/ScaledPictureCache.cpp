#include "platform/render/ScaledPictureCache.h"

#include "platform/display/Bitmap.h"
#include "platform/display/DisplayContainer.h"
#include "platform/display/PixelData.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace platform {

namespace {

// Whether the node or one of its ancestors is hidden, so that nothing draws it as it stands.
bool hidden(const DisplayNode& node) {
    for (const DisplayNode* n = &node; n; n = n->parent()) {
        if (!n->visible()) return true;
    }
    return false;
}

}  // namespace

bool ScaledPictureCache::evenWithoutCopy(const PixelData& pixels, const Matrix& m, const std::optional<Rect>& reach) {
    // An edge between pixels covers some in part, and a copy blends that part before the
    // drawing's opacity does, which may round otherwise.
    const auto harmless = [](double edge, bool beyond) { return edge == std::floor(edge) || beyond; };
    const double left = m.tx, top = m.ty, right = m.tx + m.a * pixels.width(), bottom = m.ty + m.d * pixels.height();
    return harmless(left, reach && left <= reach->left()) && harmless(top, reach && top <= reach->top()) &&
           harmless(right, reach && right >= reach->right()) && harmless(bottom, reach && bottom >= reach->bottom());
}

std::optional<ScaledPictureCache::Placement> ScaledPictureCache::find(const Bitmap& bitmap, const Matrix& m,
                                                                      const std::optional<Rect>& reach) {
    const std::shared_ptr<PixelData>& pixels = bitmap.pixelData();
    if (!pixels || pixels->empty()) return std::nullopt;
    // Nearest sampling costs little, and a copy could pick the neighbouring pixel where a sample
    // falls exactly between two, so only filtered pictures are kept.
    if (!bitmap.smoothing()) return std::nullopt;
    if (m.b != 0 || m.c != 0 || !(m.a > 0) || !(m.d > 0) || (m.a == 1 && m.d == 1)) return std::nullopt;
    std::weak_ptr<const DisplayNode> node = bitmap.weak_from_this().expired()
                                                ? std::weak_ptr<const DisplayNode>()
                                                : std::weak_ptr<const DisplayNode>(bitmap.sharedNode());
    if (node.expired()) return std::nullopt;  // a node not owned by a shared pointer cannot be followed

    // The picture lands on whole device pixels; the fraction of the position stays in the entry.
    const double left = std::floor(m.tx), top = std::floor(m.ty);
    const double right = std::ceil(m.tx + m.a * pixels->width()), bottom = std::ceil(m.ty + m.d * pixels->height());
    if (!(right - left <= PixelData::MAX_SIZE && bottom - top <= PixelData::MAX_SIZE)) return std::nullopt;
    const int width = static_cast<int>(right - left), height = static_cast<int>(bottom - top);
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (width <= 0 || height <= 0 || bytes > _budget / 2) return std::nullopt;
    const double offsetX = m.tx - left, offsetY = m.ty - top;

    auto found = _entries.find(&bitmap);
    const bool samePixels = found != _entries.end() && found->second.node.lock().get() == node.lock().get() &&
                            found->second.pixels.lock() == pixels && found->second.pixelsSeen == pixels.get() &&
                            found->second.version == pixels->version();
    // Looked at once for each version of the pixels, as the entry remembers it.
    const bool alike = samePixels ? found->second.alike : pixels->alike();
    if (alike && evenWithoutCopy(*pixels, m, reach)) {
        Entry& entry = _entries[&bitmap];
        _bytes -= entry.bytes;
        entry = Entry{};
        entry.node = node;
        entry.pixels = pixels;
        entry.pixelsSeen = pixels.get();
        entry.version = pixels->version();
        entry.alike = true;
        entry.lastUse = ++_uses;
        return std::nullopt;
    }
    const bool fresh = samePixels && found->second.surface && found->second.scaleX == m.a &&
                       found->second.scaleY == m.d && found->second.offsetX == offsetX &&
                       found->second.offsetY == offsetY;
    if (!fresh) {
        // The copies of pictures that went (a background just replaced) go before a new one is
        // made, so that the two are never held at once.
        dropGone();
    }
    Entry& entry = _entries[&bitmap];
    if (!fresh) {
        _bytes -= entry.bytes;
        entry = Entry{};
        std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
        cairo_surface_t* source = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels->data())), CAIRO_FORMAT_ARGB32,
            pixels->width(), pixels->height(), pixels->stride());
        cairo_t* cr = cairo_create(surface.get());
        cairo_matrix_t matrix;
        cairo_matrix_init(&matrix, m.a, 0, 0, m.d, offsetX, offsetY);
        cairo_set_matrix(cr, &matrix);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
        // Padding, with the picture's rectangle as the clip, keeps the filter from fading the
        // edges into transparency.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_set_source(cr, pattern);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_rectangle(cr, 0, 0, pixels->width(), pixels->height());
        cairo_fill(cr);
        const cairo_status_t status = cairo_status(cr);
        cairo_pattern_destroy(pattern);
        cairo_destroy(cr);
        cairo_surface_destroy(source);
        cairo_surface_flush(surface.get());
        if (status != CAIRO_STATUS_SUCCESS) {
            _entries.erase(&bitmap);
            throw std::runtime_error(std::string("ScaledPictureCache: cannot scale a picture: ") +
                                     cairo_status_to_string(status));
        }
        entry.node = node;
        entry.pixels = pixels;
        entry.pixelsSeen = pixels.get();
        entry.version = pixels->version();
        entry.alike = alike;
        entry.scaleX = m.a;
        entry.scaleY = m.d;
        entry.offsetX = offsetX;
        entry.offsetY = offsetY;
        entry.surface = std::move(surface);
        entry.bytes = bytes;
        _bytes += bytes;
        ++_scalings;
    }
    entry.lastUse = ++_uses;
    // A move by whole pixels keeps the scaled picture as it is.
    return Placement{entry.surface.get(), static_cast<int>(left), static_cast<int>(top)};
}

void ScaledPictureCache::dropGone() {
    for (auto it = _entries.begin(); it != _entries.end();) {
        const Entry& e = it->second;
        if (e.node.expired() || e.pixels.expired()) {
            _bytes -= e.bytes;
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

size_t ScaledPictureCache::size() const {
    return static_cast<size_t>(
        std::count_if(_entries.begin(), _entries.end(), [](const auto& e) { return e.second.surface != nullptr; }));
}

bool ScaledPictureCache::holds(const Bitmap& bitmap) const {
    const auto found = _entries.find(&bitmap);
    return found != _entries.end() && found->second.surface;
}

void ScaledPictureCache::sweep() {
    dropGone();
    // A hidden picture is scaled again if it shows again; till then its copy would cost as much
    // memory as a shown one.
    for (auto it = _entries.begin(); it != _entries.end();) {
        const std::shared_ptr<const DisplayNode> node = it->second.node.lock();
        if (node && hidden(*node)) {
            _bytes -= it->second.bytes;
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
    while (_bytes > _budget && !_entries.empty()) {
        auto oldest = std::min_element(_entries.begin(), _entries.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        _bytes -= oldest->second.bytes;
        _entries.erase(oldest);
    }
}

}  // namespace platform
