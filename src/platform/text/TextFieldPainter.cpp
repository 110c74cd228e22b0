/*
 * Paints one text field with cairo in a fixed order: background, selection, text, caret, border.
 * The layout and the text origin both come from the field, and selection, text and caret are
 * shifted by that same origin, so they stay aligned when the text scrolls.
 */
#include "platform/text/TextFieldPainter.h"

#include "platform/render/Renderer.h"
#include "platform/text/FontContext.h"
#include "platform/text/TextField.h"

#include <cmath>
#include <mutex>

namespace platform {

namespace {

void setColor(cairo_t* cr, uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

}  // namespace

void TextFieldPainter::ensureRegistered() {
    static std::once_flag once;
    std::call_once(once, [] { Renderer::registerPainter<TextField>(&TextFieldPainter::paint); });
}

void TextFieldPainter::paint(cairo_t* cr, const TextField& field) {
    double w = field.width();
    double h = field.height();
    // Written as a negation so that a NaN size is refused as well as zero.
    if (!(w > 0 && h > 0)) return;
    cairo_save(cr);
    if (field.background()) {
        setColor(cr, field.backgroundColor());
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_fill(cr);
    }

    FontContext::instance().syncFontOptions(cr);
    const TextLayout& layout = field.layout();
    Point origin = field.textOrigin();
    bool focused = field.hasFocus();

    // This inner save confines the clip to selection, text and caret; the border is stroked after
    // its restore.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    int begin = field.selectionBeginIndex();
    int end = field.selectionEndIndex();
    if (focused && begin < end) {
        setColor(cr, SELECTION_COLOR);
        for (const Rect& r : layout.rangeRects(static_cast<size_t>(begin), static_cast<size_t>(end)))
            cairo_rectangle(cr, origin.x + r.x, origin.y + r.y, r.width, r.height);
        cairo_fill(cr);
    }
    layout.draw(cr, origin.x, origin.y);
    if (focused && field.type() == TextField::INPUT && begin == end) {
        Rect caret = layout.caretRect(static_cast<size_t>(field.caretIndex()));
        setColor(cr, field.defaultTextFormat().color.value_or(0));
        // Rounding down keeps the caret on one pixel column: 10.6 fills 10 to 11.
        cairo_rectangle(cr, std::floor(origin.x + caret.x), origin.y + caret.y, 1, caret.height);
        cairo_fill(cr);
    }
    cairo_restore(cr);

    if (field.border()) {
        // A one-pixel line on the box's edge pixels.
        setColor(cr, field.borderColor());
        cairo_set_line_width(cr, 1);
        // With w = 100 the line runs from 0.5 to 99.5; max() stops a box under one pixel from
        // giving a negative size.
        cairo_rectangle(cr, 0.5, 0.5, std::max(0.0, w - 1), std::max(0.0, h - 1));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

}  // namespace platform
