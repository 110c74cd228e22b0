// An ARGB32 cairo surface with its drawing context, owned together.
#pragma once

#include <cairo.h>

namespace tools {

class Canvas {
public:
    // A transparent canvas of the given size in pixels.
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return _width; }
    int height() const { return _height; }
    cairo_t* cr() const { return _cr; }
    // The pixels, flushed so that everything drawn so far is in them.
    cairo_surface_t* surface() const;

private:
    int _width;
    int _height;
    cairo_surface_t* _surface;
    cairo_t* _cr;
};

}  // namespace tools
