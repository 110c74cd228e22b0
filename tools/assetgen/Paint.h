// Small drawing helpers over cairo shared by the scenery, character and picture painters: colours
// given as 0xRRGGBB, gradients from stop lists, soft glows and common paths.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <initializer_list>

namespace tools {

struct ColorStop {
    double offset;
    std::uint32_t color;
    double alpha = 1.0;
};

class Random;

class Paint {
public:
    static void setColor(cairo_t* cr, std::uint32_t color, double alpha = 1.0);
    // Blends two colours; t = 0 gives a, t = 1 gives b.
    static std::uint32_t mix(std::uint32_t a, std::uint32_t b, double t);
    static void addStops(cairo_pattern_t* pattern, std::initializer_list<ColorStop> stops);
    // Sets a linear gradient from (x0, y0) to (x1, y1) as the source.
    static void setLinear(cairo_t* cr, double x0, double y0, double x1, double y1,
                          std::initializer_list<ColorStop> stops);
    // Sets a radial gradient between two circles as the source.
    static void setRadial(cairo_t* cr, double cx0, double cy0, double r0, double cx1, double cy1, double r1,
                          std::initializer_list<ColorStop> stops);
    // A round light that fades from color at its centre to nothing at radius.
    static void glow(cairo_t* cr, double x, double y, double radius, std::uint32_t color, double alpha);
    static void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
    static void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
    static void fillRect(cairo_t* cr, double x, double y, double w, double h, std::uint32_t color, double alpha = 1.0);
    // Strokes (not fills) two to four short pen marks in a size × size cell, the look of one
    // hand-written character; the caller sets colour and line width.
    static void handwrittenGlyph(cairo_t* cr, Random& random, double x, double y, double size);
    // Darkens the edges of the whole w × h area, drawing the eye to the centre.
    static void vignette(cairo_t* cr, double w, double h, double strength);
};

}  // namespace tools
