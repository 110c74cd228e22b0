/*
 * Creates an image surface and then a context that draws on it, and releases them in the opposite
 * order.
 */
#include "Canvas.h"

#include <stdexcept>
#include <string>

namespace tools {

Canvas::Canvas(int width, int height) : _width(width), _height(height) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("Canvas: size must be positive, got " + std::to_string(width) + "x" +
                                    std::to_string(height));
    _surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(_surface) != CAIRO_STATUS_SUCCESS) {
        // A constructor that throws never gets its destructor run, so the surface has to be
        // released by hand here; cairo hands back a surface object even on failure.
        cairo_surface_destroy(_surface);
        throw std::runtime_error("Canvas: cairo could not make a " + std::to_string(width) + "x" +
                                 std::to_string(height) + " surface");
    }
    _cr = cairo_create(_surface);
}

Canvas::~Canvas() {
    cairo_destroy(_cr);
    cairo_surface_destroy(_surface);
}

cairo_surface_t* Canvas::surface() const {
    cairo_surface_flush(_surface);
    return _surface;
}

}  // namespace tools
