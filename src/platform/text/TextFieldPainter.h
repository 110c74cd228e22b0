// Draws text fields for the renderer: background, text, selection, caret and border, clipped to
// the box. Registered with the renderer when the first text field is made.
#pragma once

#include <cairo.h>

#include <cstdint>

namespace platform {

class TextField;

class TextFieldPainter {
public:
    TextFieldPainter() = delete;

    // Registers paint() for TextField with the renderer, once.
    static void ensureRegistered();
    // Draws `field` in its own space; leaves cairo's state as it found it.
    static void paint(cairo_t* cr, const TextField& field);

    // The colour behind selected text (0xRRGGBB).
    static constexpr uint32_t SELECTION_COLOR = 0xB4D5FE;
};

}  // namespace platform
