// Draws a Graphics command list with cairo, by the reading that GraphicsCommand.h describes:
// each fill is filled with the even-odd rule when it ends, then the outlines drawn during it are
// stroked on top, so an outline is never covered by its own fill.
#pragma once

#include <cairo.h>

namespace platform {

class Graphics;
class NineSlice;

class GraphicsPainter {
public:
    GraphicsPainter() = delete;

    // Draws in cairo's current user space. Every fill and outline alpha is multiplied by
    // `alpha`. With `grid`, each vertex and control point is moved by the nine-slice mapping
    // first (the user space then carries no scale of its own). An outline of width 0 is a
    // hairline, one device pixel wide.
    static void paint(cairo_t* cr, const Graphics& graphics, double alpha, const NineSlice* grid = nullptr);

    // The number of separate fills and outline styles the list draws with. Above one, an overall
    // opacity has to go through an offscreen group, or overlapping parts would show through
    // each other.
    static int paintOperations(const Graphics& graphics);
};

}  // namespace platform
