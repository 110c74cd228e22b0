/*
 * Draws two tilted paper objects and an icon with cairo, painting from back to front. The letter
 * and the photo first map a design grid to the canvas, then rotate about the sheet's centre and
 * move the origin to its corner, so what follows is placed in sheet units. Colour, line width and
 * caps are context state that carries over from step to step, and helpers such as the handwriting
 * rely on what the caller set. Handwriting draws on a fixed-seed generator, so an added or
 * reordered random call changes the strokes after it.
 */
#include "PicturePainter.h"

#include "Canvas.h"
#include "Paint.h"
#include "Random.h"
#include "ScenePainter.h"

#include <cmath>

namespace tools {

namespace {

// A soft shadow under a tilted sheet: the same rounded shape repeated, growing and fading.
void sheetShadow(cairo_t* cr, double x, double y, double w, double h) {
    // Eight faint layers add up where they overlap: 1 − 0.965^8 gives about 25% black in the
    // middle, while the outer rim gets one layer of 3.5%. The largest layer is 24 units wider than
    // the sheet. All share a centre 8 right of and 12 below the sheet's, as if lit from the upper
    // left.
    for (int i = 8; i >= 1; --i) {
        Paint::setColor(cr, 0x000000, 0.035);
        Paint::roundedRect(cr, x - i * 1.5 + 8, y - i * 1.5 + 12, w + i * 3, h + i * 3, 6 + i * 2);
        cairo_fill(cr);
    }
}

void writeLine(cairo_t* cr, Random& random, double x, double y, double width, double size) {
    double cx = x;
    // Stops before a glyph would cross the right end, so a width no larger than size writes
    // nothing.
    while (cx + size < x + width) {
        Paint::handwrittenGlyph(cr, random, cx, y, size);
        cx += size * random.range(1.0, 1.15);
        if (random.chance(0.08)) {
            // A comma, and a small gap after it.
            cairo_arc(cr, cx + size * 0.2, y + size * 0.7, 2.2, 0, 2 * M_PI);
            cairo_fill(cr);
            cx += size * 0.6;
        }
    }
}

void smallFlower(cairo_t* cr, double x, double y, double r, std::uint32_t petal, std::uint32_t heart) {
    // Starting at −π/2 puts the first petal on top, the others following at 72° steps. Petals
    // reach 1.75 r from the centre, so r = 14 gives a flower about 49 across.
    for (int i = 0; i < 5; ++i) {
        const double a = i * 2 * M_PI / 5 - M_PI / 2;
        Paint::setColor(cr, petal, 0.95);
        Paint::ellipse(cr, x + r * std::cos(a), y + r * std::sin(a), r * 0.75, r * 0.75);
        // Keeps the ellipse as the current path so that the stroke below can outline it.
        cairo_fill_preserve(cr);
        Paint::setColor(cr, 0xA89A8A, 0.8);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    Paint::setColor(cr, heart);
    cairo_arc(cr, x, y, r * 0.45, 0, 2 * M_PI);
    cairo_fill(cr);
}

// A child seen from behind, standing on the sand and looking out to sea.
void childFromBehind(cairo_t* cr, double x, double feet, double height, std::uint32_t hair, std::uint32_t shirt,
                     bool longHair) {
    // head is a radius, not a height. For height 170 it is 28.9, the shoulders lie 122.4 above the
    // feet and the crown about 177.
    const double head = height * 0.17;
    const double shoulderY = feet - height * 0.72;
    Paint::setColor(cr, 0xF0C8A8);
    // The legs rise to 0.34 of the height but the shirt's hem hangs at 0.3, so the shirt, painted
    // later, hides their tops.
    cairo_rectangle(cr, x - height * 0.09, feet - height * 0.34, height * 0.07, height * 0.34);
    cairo_rectangle(cr, x + height * 0.02, feet - height * 0.34, height * 0.07, height * 0.34);
    cairo_fill(cr);
    Paint::setColor(cr, shirt);
    cairo_move_to(cr, x - height * 0.16, shoulderY + head * 0.4);
    cairo_curve_to(cr, x - height * 0.14, shoulderY - head * 0.2, x + height * 0.14, shoulderY - head * 0.2,
                   x + height * 0.16, shoulderY + head * 0.4);
    cairo_line_to(cr, x + height * 0.2, feet - height * 0.3);
    cairo_line_to(cr, x - height * 0.2, feet - height * 0.3);
    cairo_close_path(cr);
    cairo_fill(cr);
    Paint::setColor(cr, hair);
    cairo_arc(cr, x, shoulderY - head * 0.9, head, 0, 2 * M_PI);
    cairo_fill(cr);
    if (longHair) {
        // Starts inside the head's circle and hangs 1.4 head radii below the shoulder line, over
        // the shirt, still in the hair colour.
        Paint::roundedRect(cr, x - head * 0.95, shoulderY - head, head * 1.9, head * 2.4, head * 0.6);
        cairo_fill(cr);
        // The little white flower clip she wore even then.
        Paint::setColor(cr, 0xFFFFFF);
        cairo_arc(cr, x + head * 0.55, shoulderY - head * 1.45, head * 0.2, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

}  // namespace

void PicturePainter::letter(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    cairo_identity_matrix(cr);
    cairo_scale(cr, canvas.width() / 720.0, canvas.height() / 900.0);
    Random random(0x1E77E4);
    const double w = 560;
    const double h = 760;
    // Cairo applies the latest transform first: a sheet point is shifted by half the sheet, turned
    // about the centre, then placed mid-canvas. The tilted 560 × 760 sheet spans about 597 × 787
    // units, leaving room for its shadow within 720 × 900.
    cairo_translate(cr, 360, 450);
    cairo_rotate(cr, -0.05);
    cairo_translate(cr, -w / 2, -h / 2);

    sheetShadow(cr, 0, 0, w, h);
    Paint::setLinear(cr, 0, 0, w, h, {{0.0, 0xFFFBF0}, {1.0, 0xF3EAD6}});
    Paint::roundedRect(cr, 0, 0, w, h, 4);
    cairo_fill(cr);
    // Faint creases where the letter was folded in three.
    for (double y : {h / 3, h * 2 / 3}) {
        // Both ends of the gradient are transparent, so the 12-unit band melts into the paper
        // without a visible edge.
        Paint::setLinear(cr, 0, y - 6, 0, y + 6, {{0.0, 0xE6DCC6, 0.0}, {0.5, 0xD8CCB2, 0.7}, {1.0, 0xE6DCC6, 0.0}});
        cairo_rectangle(cr, 0, y - 6, w, 12);
        cairo_fill(cr);
    }
    Paint::setColor(cr, 0xA8C4DC, 0.6);
    cairo_set_line_width(cr, 1.2);
    for (double y = 110; y < h - 60; y += 44) {
        cairo_move_to(cr, 40, y);
        cairo_line_to(cr, w - 40, y);
    }
    cairo_stroke(cr);
    Paint::setColor(cr, 0xE8A0A0, 0.5);
    cairo_move_to(cr, 70, 40);
    cairo_line_to(cr, 70, h - 40);
    cairo_stroke(cr);

    // Ink: the greeting, eleven lines of text, and the name at the end.
    Paint::setColor(cr, 0x283C78, 0.9);
    cairo_set_line_width(cr, 2.4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    writeLine(cr, random, 84, 76, 150, 26);
    // The step of 44 equals the ruling's: glyphs start 10 below one rule and end 8 above the next.
    // Change both together.
    for (int line = 0; line < 12; ++line) {
        const double indent = line == 0 || line == 6 ? 56 : 0;
        const double width = line == 5 || line == 11 ? random.range(160, 300) : w - 124 - indent;
        writeLine(cr, random, 84 + indent, 120 + line * 44, width, 26);
    }
    writeLine(cr, random, w - 200, h - 100, 120, 28);

    // A pressed flower and a strip of tape at the top.
    cairo_save(cr);
    // The origin becomes the flower's heart, so stem, leaf and petals turn as one. The flower
    // comes last to cover the stem's top.
    cairo_translate(cr, 90, h - 90);
    cairo_rotate(cr, 0.3);
    Paint::setColor(cr, 0x7A9A5A, 0.9);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, 10, 30, 6, 60, 16, 80);
    cairo_stroke(cr);
    Paint::setColor(cr, 0x8AAA68, 0.85);
    Paint::ellipse(cr, 14, 46, 12, 5);
    cairo_fill(cr);
    smallFlower(cr, 0, 0, 14, 0xFFFFFF, 0xF2C24E);
    cairo_restore(cr);
    cairo_save(cr);
    // The strip runs from about 22 above the sheet's top edge to 18 below it, so it seems to hold
    // the letter to the scene.
    cairo_translate(cr, w / 2, -4);
    cairo_rotate(cr, 0.06);
    Paint::setColor(cr, 0xF4B8C4, 0.75);
    cairo_rectangle(cr, -70, -18, 140, 40);
    cairo_fill(cr);
    Paint::setColor(cr, 0xFFFFFF, 0.35);
    for (double sx = -60; sx < 70; sx += 24) {
        cairo_arc(cr, sx, 2, 5, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void PicturePainter::photo(Canvas& canvas) {
    // The beach itself is the seaside background, painted small.
    Canvas scene(960, 540);
    ScenePainter::seaside(scene, ScenePainter::SeaLight::Afternoon);

    cairo_t* cr = canvas.cr();
    cairo_identity_matrix(cr);
    cairo_scale(cr, canvas.width() / 800.0, canvas.height() / 680.0);
    const double w = 640;
    const double h = 560;
    cairo_translate(cr, 400, 340);
    cairo_rotate(cr, 0.045);
    cairo_translate(cr, -w / 2, -h / 2);

    sheetShadow(cr, 0, 0, w, h);
    Paint::setLinear(cr, 0, 0, 0, h, {{0.0, 0xFFFFFC}, {1.0, 0xF0ECE2}});
    Paint::roundedRect(cr, 0, 0, w, h, 5);
    cairo_fill(cr);

    const double px = 30;
    const double py = 30;
    const double pw = w - 60;
    const double ph = 430;
    cairo_save(cr);
    // The clip confines the beach, the children, the tint and the vignette to the print window.
    // The inner save and restore undo only the scene's scaling; the outer restore lifts the clip.
    cairo_rectangle(cr, px, py, pw, ph);
    cairo_clip(cr);
    cairo_save(cr);
    // Crop to the shore, away from the headland.
    cairo_translate(cr, px - 60, py - 40);
    cairo_scale(cr, (pw + 220) / 960.0, (pw + 220) / 960.0);
    cairo_set_source_surface(cr, scene.surface(), 0, 0);
    // The scene is scaled to 800 × 450 and placed at (−30, −10), so it ends at y = 440 while the
    // window runs to 460. Padding repeats its last row there; cairo's default would let the paper
    // show through.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
    // The first and third child have the hair colours of LIN_XIA and SU_QING in
    // AssetGenerator.cpp; keep them in step.
    childFromBehind(cr, px + 210, py + 400, 170, 0x2B2D4A, 0xFFFFFF, true);
    childFromBehind(cr, px + 300, py + 404, 176, 0x3A2A22, 0x5A8AD0, false);
    childFromBehind(cr, px + 390, py + 398, 160, 0xB8662E, 0xF6D04A, false);
    // Faded colours of an old print.
    Paint::setColor(cr, 0xFFD8A0, 0.18);
    cairo_paint(cr);
    // The helper takes a size but no position, so it gets the window's far corner, 610 × 460, and
    // the clip trims the rest.
    Paint::vignette(cr, px + pw, py + ph, 0.25);
    cairo_restore(cr);

    // A date scribbled on the frame, as digits drawn by hand.
    Random random(0x9407);
    Paint::setColor(cr, 0x3A3A5A, 0.8);
    cairo_set_line_width(cr, 2.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    double x = w - 220;
    for (int i = 0; i < 8; ++i) {
        Paint::handwrittenGlyph(cr, random, x, py + ph + 36, 22);
        // Wider steps after the fourth and sixth glyph group them as 4, 2 and 2. The last starts
        // at 598 and ends at 620, inside the 640-wide frame.
        x += i == 3 || i == 5 ? 34 : 22;
    }
    smallFlower(cr, 60, py + ph + 50, 10, 0xFFFFFF, 0xF2C24E);
}

void PicturePainter::programIcon(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    // One factor, taken from the width, scales both axes, so the canvas must be square to be
    // filled.
    const double s = canvas.width() / 256.0;
    cairo_save(cr);
    cairo_scale(cr, s, s);
    auto roundedRect = [cr](double x, double y, double w, double h, double r) {
        // Without a new sub-path, cairo would draw a line from the current point to the first arc.
        // Within the shape that same behaviour supplies the straight sides between arcs.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
        cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
        cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
    };
    // The tile: dusk blue into sea green.
    roundedRect(8, 8, 240, 240, 48);
    cairo_pattern_t* ground = cairo_pattern_create_linear(0, 8, 0, 248);
    cairo_pattern_add_color_stop_rgb(ground, 0, 0.16, 0.22, 0.45);
    cairo_pattern_add_color_stop_rgb(ground, 1, 0.13, 0.55, 0.58);
    cairo_set_source(cr, ground);
    cairo_fill(cr);
    // The context holds its own reference to the pattern; this releases the one from its creation.
    cairo_pattern_destroy(ground);

    // The open book: two pages bowed towards the spine.
    for (const double side : {-1.0, 1.0}) {
        cairo_move_to(cr, 128, 176);
        cairo_curve_to(cr, 128 + side * 30, 160, 128 + side * 70, 160, 128 + side * 92, 170);
        cairo_line_to(cr, 128 + side * 92, 222);
        cairo_curve_to(cr, 128 + side * 70, 212, 128 + side * 30, 212, 128, 228);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.98, 0.95, 0.88);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0.55, 0.45, 0.35);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, 128, 176);
    cairo_line_to(cr, 128, 228);
    cairo_stroke(cr);

    // The speech bubble above it, with its tail towards the book and three dots of a line.
    roundedRect(52, 40, 152, 96, 30);
    cairo_move_to(cr, 112, 134);
    cairo_line_to(cr, 104, 160);
    cairo_line_to(cr, 136, 134);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.16, 0.22, 0.45);
    // The bubble's centre is (128, 88), so the middle dot sits on it, with 12 units of white
    // between neighbours.
    for (const double x : {96.0, 128.0, 160.0}) {
        cairo_arc(cr, x, 88, 10, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

}  // namespace tools
