/*
 * Wraps cairo calls into colour, gradient and path helpers that work on the caller's context. Some
 * only set the source (setColor, setLinear, setRadial), some only add a path for the caller to
 * fill or stroke (roundedRect, ellipse), and the rest draw at once. The drawing ones also consume
 * whatever path is already open, so they expect to start with an empty one.
 */
#include "Paint.h"

#include "Random.h"

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

// Takes 8 bits at the given shift as 0.0 to 1.0: shift 16 is red, 8 green and 0 blue. Bits above
// 23 are never read.
double channel(std::uint32_t color, int shift) { return static_cast<double>((color >> shift) & 0xFF) / 255.0; }

}  // namespace

void Paint::setColor(cairo_t* cr, std::uint32_t color, double alpha) {
    cairo_set_source_rgba(cr, channel(color, 16), channel(color, 8), channel(color, 0), alpha);
}

std::uint32_t Paint::mix(std::uint32_t a, std::uint32_t b, double t) {
    // Keeps each blended channel within 0 to 255, so that it cannot spill into its neighbour when
    // shifted into place. Mixing 0x000000 and 0xFF8000 at 0.5 gives 0x804000, as 127.5 rounds up
    // to 128.
    t = std::clamp(t, 0.0, 1.0);
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double value = channel(a, shift) * (1.0 - t) + channel(b, shift) * t;
        out |= static_cast<std::uint32_t>(std::lround(value * 255.0)) << shift;
    }
    return out;
}

void Paint::addStops(cairo_pattern_t* pattern, std::initializer_list<ColorStop> stops) {
    for (const ColorStop& stop : stops)
        cairo_pattern_add_color_stop_rgba(pattern, stop.offset, channel(stop.color, 16), channel(stop.color, 8),
                                          channel(stop.color, 0), stop.alpha);
}

void Paint::setLinear(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<ColorStop> stops) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
    addStops(pattern, stops);
    cairo_set_source(cr, pattern);
    // The context holds its own reference to the pattern, so this drops only the one from
    // creation.
    cairo_pattern_destroy(pattern);
}

void Paint::setRadial(cairo_t* cr, double cx0, double cy0, double r0, double cx1, double cy1, double r1,
                      std::initializer_list<ColorStop> stops) {
    cairo_pattern_t* pattern = cairo_pattern_create_radial(cx0, cy0, r0, cx1, cy1, r1);
    addStops(pattern, stops);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

void Paint::glow(cairo_t* cr, double x, double y, double radius, std::uint32_t color, double alpha) {
    // The stops fall quickly and then trail off: with alpha 0.8 the light is 0.44 at a quarter of
    // the radius, 0.12 at 0.6 and nothing at the rim, so the filled circle shows no edge.
    setRadial(cr, x, y, 0, x, y, radius,
              {{0.0, color, alpha}, {0.25, color, alpha * 0.55}, {0.6, color, alpha * 0.15}, {1.0, color, 0.0}});
    cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
    cairo_fill(cr);
}

void Paint::roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Limits the radius to half the shorter side, so opposite corners cannot overlap: 100 by 20
    // with r = 30 uses 10.
    r = std::min({r, w / 2, h / 2});
    // Starts afresh so that no line is drawn from an earlier current point; cairo itself joins the
    // four arcs with the straight sides.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void Paint::ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The path survives the restore but the scaling does not, so a later stroke has an even width
    // all round. Neither radius may be zero, as cairo rejects a scale that cannot be inverted.
    cairo_restore(cr);
}

void Paint::fillRect(cairo_t* cr, double x, double y, double w, double h, std::uint32_t color, double alpha) {
    setColor(cr, color, alpha);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

void Paint::handwrittenGlyph(cairo_t* cr, Random& random, double x, double y, double size) {
    const int strokes = random.integer(2, 4);
    for (int i = 0; i < strokes; ++i) {
        // Picks a sideways curve, a downward curve or a short straight slant. The branches take
        // different numbers of draws (four, four and two), so changing one alters every later mark
        // from the same generator.
        const double kind = random.next();
        const double sx = x + random.range(0.05, 0.5) * size;
        const double sy = y + random.range(0.05, 0.6) * size;
        cairo_move_to(cr, sx, sy);
        // The draws are named so that every compiler takes them in the same order (the order of
        // function arguments is unspecified); the order is the one the committed pictures have.
        if (kind < 0.4) {
            const double y3 = sy + random.range(-3, 3);
            const double x3 = sx + random.range(0.3, 0.5) * size;
            const double y2 = sy + random.range(-3, 3);
            const double y1 = sy + random.range(-2, 2);
            cairo_curve_to(cr, sx + size * 0.2, y1, sx + size * 0.35, y2, x3, y3);
        } else if (kind < 0.75) {
            const double y3 = sy + random.range(0.3, 0.45) * size;
            const double x3 = sx + random.range(-4, 2);
            const double x2 = sx + random.range(-3, 3);
            const double x1 = sx + random.range(-2, 2);
            cairo_curve_to(cr, x1, sy + size * 0.2, x2, sy + size * 0.3, x3, y3);
        } else {
            const double y1 = sy + random.range(0.2, 0.4) * size;
            const double x1 = sx + random.range(-0.3, 0.3) * size;
            cairo_line_to(cr, x1, y1);
        }
    }
    // Stroking all the marks as one path keeps translucent ink from darkening where they cross.
    cairo_stroke(cr);
}

void Paint::vignette(cairo_t* cr, double w, double h, double strength) {
    cairo_save(cr);
    cairo_matrix_t design;
    cairo_get_matrix(cr, &design);
    // The gradient is drawn as a circle in a squashed space so that it follows the frame's shape;
    // the fill itself goes back to the caller's space to cover the whole frame.
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, 1.0, h / w);
    // In the squashed space the frame is w by w. The middle stays clear out to about 0.28w, the
    // midpoint of each side gets about 64% of strength, and the corners, 0.71w away, lie past r =
    // 0.625w and get all of it.
    const double r = w / 2 * 1.25;
    setRadial(cr, 0, 0, r * 0.45, 0, 0, r, {{0.0, 0x000000, 0.0}, {1.0, 0x000000, strength}});
    // The gradient stays squashed, because cairo fixes a source to the matrix in force when it was
    // set.
    cairo_set_matrix(cr, &design);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace tools
