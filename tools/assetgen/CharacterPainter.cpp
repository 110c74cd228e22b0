/*
 * Builds a figure as a stack of cairo shapes, back to front: rear hair, body, face, front hair,
 * brows. The parts share one cairo context, where each shape adds a path, sets a source and then
 * fills or strokes, which clears the path for the next one; the order of calls is therefore also
 * the layering. Coordinates are fixed numbers mirrored about x = 300, and paint() sets a separate
 * transform for head and body before their parts are drawn. Look chooses colours, hair and outfit,
 * while Expression changes the face and brows alone.
 */
#include "CharacterPainter.h"

#include "Canvas.h"
#include "Paint.h"

#include <cmath>

namespace tools {

namespace {

constexpr std::uint32_t SKIN = 0xFFEADF;
constexpr std::uint32_t SKIN_SHADE = 0xF2C6B6;
constexpr std::uint32_t LINE = 0x5A3A40;
constexpr std::uint32_t LASH = 0x2A1C28;
constexpr std::uint32_t MOUTH = 0x9A3C40;

using Expression = CharacterPainter::Expression;

// Fills the current path with the source already set, then outlines it.
void fillAndOutline(cairo_t* cr, std::uint32_t line, double width) {
    // The preserving fill keeps the path for the stroke, and the stroke then clears it, so the
    // next shape starts empty. The colour may change only between the two, as the fill needs the
    // caller's source. Source, line width and join stay changed on return.
    cairo_fill_preserve(cr);
    Paint::setColor(cr, line, 0.9);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Mixes towards a near-black rather than scaling the channels, so outlines and shades of every
// colour lean to the same dark tone.
std::uint32_t darker(std::uint32_t color, double amount) { return Paint::mix(color, 0x1A0E18, amount); }

void facePath(cairo_t* cr) {
    // Runs from the left temple down to the chin at y 404, up the right side and over the crown at
    // y 118. It leaves the path current without drawing, because face() needs it twice, once to
    // fill and once to clip.
    cairo_move_to(cr, 188, 235);
    cairo_curve_to(cr, 186, 290, 196, 330, 226, 362);
    cairo_curve_to(cr, 250, 386, 280, 402, 300, 404);
    cairo_curve_to(cr, 320, 402, 350, 386, 374, 362);
    cairo_curve_to(cr, 404, 330, 414, 290, 412, 235);
    cairo_curve_to(cr, 410, 150, 360, 118, 300, 118);
    cairo_curve_to(cr, 240, 118, 190, 150, 188, 235);
    cairo_close_path(cr);
}

// ----- hair ---------------------------------------------------------------------------------

void setHairSource(cairo_t* cr, const CharacterPainter::Look& look, double top, double bottom) {
    // The gradient is tied to the y range passed in and not to the shape, so callers pass roughly
    // the shape's own extent. For 80 to 820 the plain hair colour falls at y 450, lighter above
    // and darker below.
    Paint::setLinear(
        cr, 0, top, 0, bottom,
        {{0.0, Paint::mix(look.hair, look.hairLight, 0.25)}, {0.5, look.hair}, {1.0, darker(look.hair, 0.25)}});
}

void backHair(cairo_t* cr, const CharacterPainter::Look& look) {
    // Long hair falls to y 820 and the bob ends at 432. Both are closed shapes that run behind the
    // head and shoulders, which is why this part has to come before body() and face(). After the
    // head's enlargement y 820 lands at 420 + 1.1 * 400 = 860, still inside the 900 high grid.
    if (look.hairStyle == CharacterPainter::HairStyle::LongStraight) {
        cairo_move_to(cr, 300, 86);
        cairo_curve_to(cr, 168, 86, 136, 200, 146, 330);
        cairo_curve_to(cr, 150, 480, 104, 640, 112, 820);
        cairo_curve_to(cr, 200, 840, 400, 840, 488, 820);
        cairo_curve_to(cr, 496, 640, 450, 480, 454, 330);
        cairo_curve_to(cr, 464, 200, 432, 86, 300, 86);
        cairo_close_path(cr);
        setHairSource(cr, look, 80, 820);
    } else {
        cairo_move_to(cr, 300, 84);
        cairo_curve_to(cr, 166, 84, 146, 210, 154, 320);
        cairo_curve_to(cr, 158, 392, 172, 428, 214, 432);
        cairo_line_to(cr, 386, 432);
        cairo_curve_to(cr, 428, 428, 442, 392, 446, 320);
        cairo_curve_to(cr, 454, 210, 434, 84, 300, 84);
        cairo_close_path(cr);
        setHairSource(cr, look, 80, 440);
    }
    fillAndOutline(cr, darker(look.hair, 0.6), 3);
}

// The bangs: a cap over the crown whose lower edge breaks into pointed locks over the forehead.
void frontHair(cairo_t* cr, const CharacterPainter::Look& look) {
    const bool bob = look.hairStyle == CharacterPainter::HairStyle::ShortBob;
    // Lock tips and the notches between them, left to right.
    struct Lock {
        double notchX, notchY, tipX, tipY;
    };
    const Lock straight[] = {{182, 250, 200, 262}, {214, 214, 232, 262}, {250, 220, 266, 266}, {284, 222, 300, 268},
                             {316, 222, 334, 266}, {350, 220, 368, 262}, {386, 214, 402, 262}};
    const Lock swept[] = {{182, 250, 204, 272}, {214, 200, 246, 262}, {258, 196, 290, 254}, {300, 200, 330, 250},
                          {342, 206, 370, 246}, {378, 212, 400, 254}, {398, 222, 416, 262}};
    // The loop below starts at index 6 for either table, so both must keep exactly seven locks.
    const Lock* locks = bob ? swept : straight;

    // The outline goes over the crown from left to right, and then the loop walks back from right
    // to left along the fringe, so the locks are taken in reverse order.
    cairo_move_to(cr, 176, 262);
    cairo_curve_to(cr, 164, 150, 228, 94, 300, 94);
    cairo_curve_to(cr, 372, 94, 436, 150, 424, 262);
    for (int i = 6; i >= 0; --i) {
        const Lock& lock = locks[i];
        // Each lock starts where the one to its right ended, at that lock's notch; the rightmost
        // starts at the end of the cap, (424, 262). For straight hair, lock 6 runs from there to
        // its tip (402, 262) and up to its notch (386, 214), and lock 5 sets off from that notch
        // to (368, 262).
        const double nextX = i == 6 ? 424 : locks[i + 1].notchX;
        const double nextY = i == 6 ? 262 : locks[i + 1].notchY;
        cairo_curve_to(cr, nextX - 4, (nextY + lock.tipY) / 2, lock.tipX + 6, lock.tipY - 8, lock.tipX, lock.tipY);
        cairo_curve_to(cr, lock.tipX - 4, lock.tipY - 14, lock.notchX + 4, lock.notchY + 12, lock.notchX, lock.notchY);
    }
    cairo_close_path(cr);
    setHairSource(cr, look, 90, 270);
    fillAndOutline(cr, darker(look.hair, 0.6), 3);

    // Side locks framing the face.
    for (int side : {-1, 1}) {
        // Coordinates are written for the viewer's left and mirrored for the other side: with side
        // -1, X(186) stays 186, and with side 1 it becomes 414.
        auto X = [side](double x) { return 300 + side * (300 - x); };
        if (bob) {
            cairo_move_to(cr, X(186), 206);
            cairo_curve_to(cr, X(160), 300, X(158), 380, X(180), 428);
            cairo_curve_to(cr, X(192), 426, X(210), 418, X(224), 402);
            cairo_curve_to(cr, X(206), 340, X(202), 276, X(216), 226);
        } else {
            cairo_move_to(cr, X(184), 200);
            cairo_curve_to(cr, X(170), 280, X(172), 360, X(178), 446);
            cairo_line_to(cr, X(218), 446);
            cairo_curve_to(cr, X(208), 360, X(206), 290, X(216), 228);
        }
        cairo_close_path(cr);
        setHairSource(cr, look, 200, 446);
        fillAndOutline(cr, darker(look.hair, 0.6), 3);
    }

    // Strand lines and the glossy ring across the crown.
    Paint::setColor(cr, darker(look.hair, 0.45), 0.6);
    cairo_set_line_width(cr, 2);
    // The lines fan out from the crown: x runs from 220 to 380 while the upper ends lie only
    // between 276 and 324. They are gathered into one path and stroked once, so the
    // half-transparent colour does not build up where lines meet.
    for (int i = 0; i < 6; ++i) {
        const double x = 220 + i * 32;
        cairo_move_to(cr, 300 + (x - 300) * 0.3, 110);
        cairo_curve_to(cr, x, 150, x + 4, 190, x + (bob ? 12 : 4), 228);
    }
    cairo_stroke(cr);
    // Dashes, round caps and the wide line are confined to the ring by this save and the restore
    // below; otherwise the outlines drawn next would be dashed too.
    cairo_save(cr);
    const double dashes[] = {26, 12};
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Paint::setColor(cr, look.hairLight, 0.6);
    cairo_set_line_width(cr, 10);
    // With y pointing down, 1.5 pi is the top of the circle, so 1.18 pi to 1.82 pi is an even arc
    // to both sides of it, with its highest point at y 250 - 122 = 128.
    cairo_arc(cr, 300, 250, 122, M_PI * 1.18, M_PI * 1.82);
    cairo_stroke(cr);
    cairo_restore(cr);

    if (bob) {
        // A tuft that will not lie flat, and a short tail tied at the side with a scrunchie.
        cairo_move_to(cr, 296, 96);
        cairo_curve_to(cr, 300, 60, 330, 40, 348, 52);
        cairo_curve_to(cr, 330, 52, 314, 70, 312, 98);
        cairo_close_path(cr);
        setHairSource(cr, look, 40, 100);
        fillAndOutline(cr, darker(look.hair, 0.6), 2.5);
        cairo_move_to(cr, 420, 214);
        cairo_curve_to(cr, 470, 230, 492, 300, 478, 372);
        cairo_curve_to(cr, 466, 330, 446, 290, 416, 262);
        cairo_close_path(cr);
        setHairSource(cr, look, 210, 372);
        fillAndOutline(cr, darker(look.hair, 0.6), 3);
        const std::uint32_t scrunchie = 0xF2C04A;
        Paint::setColor(cr, scrunchie);
        Paint::ellipse(cr, 422, 232, 16, 22);
        fillAndOutline(cr, darker(scrunchie, 0.5), 2.5);
    } else {
        // A small white flower clip above the right temple.
        for (int petal = 0; petal < 5; ++petal) {
            // Subtracting a quarter turn puts the first petal straight above the centre, and the
            // others follow 72 degrees apart. Petals of radius 8 set 11 from the centre overlap
            // their neighbours.
            const double a = petal * 2 * M_PI / 5 - M_PI / 2;
            Paint::setColor(cr, 0xFFFFFF);
            Paint::ellipse(cr, 392 + 11 * std::cos(a), 184 + 11 * std::sin(a), 8, 8);
            fillAndOutline(cr, 0x9A8A9A, 1.5);
        }
        // Drawn last, with radius 5, to cover the inner ends of the petals, which come within 3 of
        // the centre.
        Paint::setColor(cr, 0xF6C850);
        cairo_arc(cr, 392, 184, 5, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// ----- body ---------------------------------------------------------------------------------

void body(cairo_t* cr, const CharacterPainter::Look& look) {
    // The outfit selects the cloth colours here, the collar or shirt further down, and the place
    // and size of the bow. The silhouette, neck and folds are common to both outfits.
    const bool sailor = look.outfit == CharacterPainter::Outfit::SailorUniform;
    const std::uint32_t cloth = sailor ? 0xF7F8FB : 0xEDD6AA;
    const std::uint32_t clothShade = sailor ? 0xD6DBE8 : 0xC9AE80;

    // Neck, shaded under the chin.
    cairo_move_to(cr, 272, 360);
    cairo_line_to(cr, 328, 360);
    cairo_line_to(cr, 332, 458);
    cairo_line_to(cr, 268, 458);
    cairo_close_path(cr);
    // The full shade lasts to 0.4 of the range, y 399, and plain skin begins at 0.55, y 414. The
    // enlarged head puts the chin at about y 402 and hides everything above, so the visible neck
    // starts in shadow and clears within a few units.
    Paint::setLinear(cr, 0, 360, 0, 458, {{0.0, SKIN_SHADE}, {0.4, SKIN_SHADE}, {0.55, SKIN}, {1.0, SKIN}});
    fillAndOutline(cr, LINE, 2.5);

    // Shoulders and arms down to the bottom edge.
    cairo_move_to(cr, 262, 444);
    cairo_curve_to(cr, 220, 452, 170, 462, 138, 492);
    cairo_curve_to(cr, 112, 516, 100, 580, 96, 650);
    cairo_line_to(cr, 88, 900);
    // The figure is cut off by the canvas: the outline runs along y 900, the bottom of the design
    // grid, so the arms and body need no lower end.
    cairo_line_to(cr, 512, 900);
    cairo_line_to(cr, 504, 650);
    cairo_curve_to(cr, 500, 580, 488, 516, 462, 492);
    cairo_curve_to(cr, 430, 462, 380, 452, 338, 444);
    cairo_close_path(cr);
    // The cloth colour holds for the first 0.65 of the width, to x 363, and only then falls into
    // shade, as if lit from the viewer's left.
    Paint::setLinear(cr, 90, 0, 510, 0, {{0.0, cloth}, {0.65, cloth}, {1.0, clothShade}});
    fillAndOutline(cr, darker(clothShade, 0.55), 3);
    // Where the arms meet the body, and a few folds.
    Paint::setColor(cr, darker(clothShade, 0.3), 0.7);
    cairo_set_line_width(cr, 2.5);
    cairo_move_to(cr, 158, 600);
    cairo_curve_to(cr, 160, 700, 156, 800, 160, 900);
    cairo_move_to(cr, 442, 600);
    cairo_curve_to(cr, 440, 700, 444, 800, 440, 900);
    cairo_move_to(cr, 200, 760);
    cairo_curve_to(cr, 220, 800, 230, 850, 228, 900);
    cairo_move_to(cr, 404, 740);
    cairo_curve_to(cr, 390, 800, 384, 850, 388, 900);
    cairo_stroke(cr);

    if (sailor) {
        // The sailor collar: two navy flaps meeting in a V, each with a white stripe.
        const std::uint32_t navy = 0x2C3C6E;
        // The same flap is drawn twice, mirrored about x = 300. Both end at the shared point (300,
        // 624), where the V closes, and each is finished with its stripe before the other begins.
        for (int side : {-1, 1}) {
            auto X = [side](double x) { return 300 + side * (300 - x); };
            cairo_move_to(cr, X(262), 444);
            cairo_curve_to(cr, X(220), 452, X(170), 462, X(146), 488);
            cairo_curve_to(cr, X(150), 520, X(160), 540, X(176), 552);
            cairo_curve_to(cr, X(220), 570, X(270), 600, X(300), 624);
            cairo_curve_to(cr, X(290), 560, X(280), 500, X(272), 456);
            cairo_close_path(cr);
            Paint::setLinear(cr, 0, 440, 0, 620, {{0.0, Paint::mix(navy, 0xFFFFFF, 0.1)}, {1.0, darker(navy, 0.2)}});
            fillAndOutline(cr, darker(navy, 0.5), 2.5);
            Paint::setColor(cr, 0xFFFFFF, 0.95);
            cairo_set_line_width(cr, 4);
            cairo_move_to(cr, X(160), 498);
            cairo_curve_to(cr, X(166), 522, X(174), 534, X(186), 540);
            cairo_curve_to(cr, X(228), 558, X(266), 584, X(290), 602);
            cairo_stroke(cr);
        }
    } else {
        // An open cardigan over a white shirt: the shirt's V with its collar points and buttons.
        cairo_move_to(cr, 262, 446);
        // The shirt is a wedge laid over the cardigan cloth, narrowing to a point at (300, 660).
        // The buttons and the closing line below it start from that height, so moving the point
        // means moving them as well.
        cairo_line_to(cr, 338, 446);
        cairo_curve_to(cr, 330, 520, 318, 600, 300, 660);
        cairo_curve_to(cr, 282, 600, 270, 520, 262, 446);
        cairo_close_path(cr);
        Paint::setLinear(cr, 260, 0, 340, 0, {{0.0, 0xFFFFFF}, {1.0, 0xE2E6EE}});
        fillAndOutline(cr, darker(clothShade, 0.5), 2.5);
        for (int side : {-1, 1}) {
            auto X = [side](double x) { return 300 + side * (300 - x); };
            cairo_move_to(cr, X(266), 446);
            cairo_line_to(cr, X(300), 470);
            cairo_line_to(cr, X(282), 500);
            cairo_close_path(cr);
            Paint::setColor(cr, 0xFFFFFF);
            fillAndOutline(cr, 0x8A8EA0, 2);
        }
        for (double y : {700.0, 780.0, 860.0}) {
            Paint::setColor(cr, 0x8A6A44);
            cairo_arc(cr, 308, y, 7, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        Paint::setColor(cr, darker(clothShade, 0.4), 0.8);
        cairo_set_line_width(cr, 2.5);
        cairo_move_to(cr, 300, 660);
        cairo_line_to(cr, 300, 900);
        cairo_stroke(cr);
    }

    // The ribbon bow at the throat of the collar.
    const double bowY = sailor ? 600 : 486;
    const double scale = sailor ? 1.0 : 0.75;
    for (int side : {-1, 1}) {
        cairo_move_to(cr, 300, bowY);
        cairo_curve_to(cr, 300 + side * 40 * scale, bowY - 34 * scale, 300 + side * 66 * scale, bowY - 10 * scale,
                       300 + side * 58 * scale, bowY + 14 * scale);
        cairo_curve_to(cr, 300 + side * 48 * scale, bowY + 30 * scale, 300 + side * 22 * scale, bowY + 14 * scale, 300,
                       bowY);
        cairo_close_path(cr);
        Paint::setLinear(cr, 0, bowY - 30, 0, bowY + 30,
                         {{0.0, Paint::mix(look.accent, 0xFFFFFF, 0.2)}, {1.0, darker(look.accent, 0.25)}});
        fillAndOutline(cr, darker(look.accent, 0.55), 2.5);
        cairo_move_to(cr, 300 + side * 6, bowY + 6);
        cairo_line_to(cr, 300 + side * 30 * scale, bowY + 86 * scale);
        cairo_line_to(cr, 300 + side * 16 * scale, bowY + 80 * scale);
        cairo_line_to(cr, 300 + side * 6 * scale, bowY + 92 * scale);
        // The tail's upper corners lie 6 to its own side and 4 across the centre, and are not
        // scaled. Even at scale 0.75 the knot reaches 8.25 sideways and 9 down, so it still covers
        // both.
        cairo_line_to(cr, 300 - side * 4, bowY + 8);
        cairo_close_path(cr);
        Paint::setColor(cr, darker(look.accent, 0.1));
        fillAndOutline(cr, darker(look.accent, 0.55), 2.5);
    }
    // The knot goes on last because it hides where loops and tails join.
    Paint::setColor(cr, darker(look.accent, 0.15));
    Paint::roundedRect(cr, 300 - 11 * scale, bowY - 12 * scale, 22 * scale, 24 * scale, 6 * scale);
    fillAndOutline(cr, darker(look.accent, 0.55), 2.5);
}

// ----- face ---------------------------------------------------------------------------------

struct EyeShape {
    // Works as a switch: eye() draws the arc at 0 or below and the open eye at any value above.
    double openness;  // 1 open, 0 closed in a smiling arc
    // In design units; a negative value raises the lid and widens the eye.
    double lid;       // how far the upper lid hangs down, for a sad look
    // Scales the iris, pupil and large highlight but not the eye's outline, so a value below 1
    // leaves more white showing.
    double irisScale;
};

void eye(cairo_t* cr, double ex, double ey, int side, const EyeShape& shape, std::uint32_t irisColor) {
    // side is −1 for the eye on the viewer's left: "outer" offsets point away from the nose.
    auto X = [ex, side](double outer) { return ex + side * outer; };
    // A closed eye is just a lash arc with a short flick at the outer corner. It returns early
    // since white, iris and highlights have no opening to sit in, and the lid and iris values are
    // not used.
    if (shape.openness <= 0) {
        Paint::setColor(cr, LASH);
        cairo_set_line_width(cr, 6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, X(28), ey + 6);
        cairo_curve_to(cr, X(14), ey - 16, X(-12), ey - 16, X(-26), ey + 4);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 4);
        cairo_move_to(cr, X(26), ey + 2);
        cairo_line_to(cr, X(36), ey - 4);
        cairo_stroke(cr);
        return;
    }

    const double lid = shape.lid;
    auto eyePath = [&]() {
        // The lid offset is weighted along the edge, so the middle sinks more than the corners.
        // With lid 10 the outer corner drops by 6, the inner one by 4 and the curve's control
        // points by 10 and 8.
        cairo_move_to(cr, X(30), ey - 12 + lid * 0.6);
        cairo_curve_to(cr, X(18), ey - 34 + lid, X(-16), ey - 34 + lid * 0.8, X(-30), ey - 6 + lid * 0.4);
        cairo_curve_to(cr, X(-30), ey + 14, X(-18), ey + 28, X(0), ey + 28);
        cairo_curve_to(cr, X(20), ey + 28, X(30), ey + 12, X(30), ey - 12 + lid * 0.6);
        cairo_close_path(cr);
    };
    eyePath();
    Paint::setColor(cr, 0xFFFFFF);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    // Takes over the path kept by the preserving fill and limits iris, shadow and highlights to
    // the opening. A clip can only shrink, so the restore below is what lifts it, before the
    // lashes that reach outside the eye.
    cairo_clip(cr);
    const double irx = 20 * shape.irisScale;
    const double iry = 27 * shape.irisScale;
    Paint::setLinear(cr, 0, ey + 4 - iry, 0, ey + 4 + iry,
                     {{0.0, darker(irisColor, 0.6)}, {0.45, irisColor}, {1.0, Paint::mix(irisColor, 0xFFFFFF, 0.45)}});
    // At irisScale 1 the iris ends at ey + 31, beyond the eye's lowest point at ey + 28, and the
    // clip trims it. At 0.85 it ends at about ey + 27, so a rim of white appears below.
    Paint::ellipse(cr, ex, ey + 4, irx, iry);
    cairo_fill(cr);
    Paint::setColor(cr, darker(irisColor, 0.75));
    Paint::ellipse(cr, ex, ey + 6, irx * 0.45, iry * 0.48);
    cairo_fill(cr);
    // The shadow of the upper lid over the eye.
    Paint::setLinear(cr, 0, ey - 34 + lid, 0, ey - 6 + lid, {{0.0, 0x6A4A6A, 0.55}, {1.0, 0x6A4A6A, 0.0}});
    // Paints everything inside the clip, so the shadow takes the shape of the eye; without the
    // clip it would spread over the whole canvas.
    cairo_paint(cr);
    Paint::setColor(cr, 0xFFFFFF, 0.95);
    Paint::ellipse(cr, ex + side * 8, ey - 5 + lid * 0.5, 7 * shape.irisScale, 9 * shape.irisScale);
    cairo_fill(cr);
    cairo_arc(cr, ex - side * 9, ey + 15, 3.5, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_restore(cr);

    // Upper lash line with a flick at the outer corner, and a faint lower line.
    Paint::setColor(cr, LASH);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 6.5);
    cairo_move_to(cr, X(31), ey - 10 + lid * 0.6);
    // Repeats the upper edge of eyePath with the same lid weights, so the two must be changed
    // together or the lash leaves the eye.
    cairo_curve_to(cr, X(18), ey - 34 + lid, X(-16), ey - 34 + lid * 0.8, X(-30), ey - 6 + lid * 0.4);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 4);
    cairo_move_to(cr, X(30), ey - 14 + lid * 0.6);
    cairo_line_to(cr, X(40), ey - 22 + lid * 0.6);
    cairo_stroke(cr);
    Paint::setColor(cr, LASH, 0.5);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, X(18), ey + 26);
    cairo_curve_to(cr, X(10), ey + 30, X(-4), ey + 30, X(-10), ey + 28);
    cairo_stroke(cr);
}

void brow(cairo_t* cr, double ex, double ey, int side, double lift, double innerRaise, std::uint32_t hair) {
    auto X = [ex, side](double outer) { return ex + side * outer; };
    // Drawn over the bangs, thin and half seen through them, as the style does.
    Paint::setColor(cr, darker(hair, 0.3), 0.75);
    cairo_set_line_width(cr, 3.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // A larger lift moves the whole brow up, while innerRaise acts on the end near the nose and
    // fades out towards the temple. For Sad, -2 and 10 with ey 292 give y 246, an inner end at 235
    // and an outer end at 250, which makes the worried slant.
    const double y = ey - 48 - lift;
    cairo_move_to(cr, X(-22), y - 1 - innerRaise);
    cairo_curve_to(cr, X(-6), y - 6 - innerRaise * 0.6, X(14), y - 6, X(32), y + 4);
    cairo_stroke(cr);
}

void mouth(cairo_t* cr, Expression expression) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // With y pointing down, control points below the ends turn the corners up, as for Calm, and
    // control points above them turn the corners down, as for Sad.
    switch (expression) {
        case Expression::Calm:
            Paint::setColor(cr, MOUTH);
            cairo_set_line_width(cr, 3);
            cairo_move_to(cr, 286, 360);
            cairo_curve_to(cr, 294, 366, 306, 366, 314, 360);
            cairo_stroke(cr);
            break;
        case Expression::Sad:
            Paint::setColor(cr, MOUTH);
            cairo_set_line_width(cr, 3);
            cairo_move_to(cr, 288, 368);
            cairo_curve_to(cr, 294, 362, 306, 362, 312, 368);
            cairo_stroke(cr);
            break;
        case Expression::Smile:
        case Expression::Laugh: {
            // The lower edge reaches three quarters of depth below y 354, as a cubic curve does
            // when both control points share a height: 376.5 for Laugh and 369 for Smile, with
            // widths of 52 and 36.
            const double half = expression == Expression::Laugh ? 26 : 18;
            const double depth = expression == Expression::Laugh ? 30 : 20;
            cairo_move_to(cr, 300 - half, 354);
            cairo_curve_to(cr, 300 - half * 0.7, 354 + depth, 300 + half * 0.7, 354 + depth, 300 + half, 354);
            cairo_close_path(cr);
            Paint::setColor(cr, 0x8A2E38);
            cairo_fill_preserve(cr);
            cairo_save(cr);
            cairo_clip_preserve(cr);
            Paint::setColor(cr, 0xF08A94);
            Paint::ellipse(cr, 300, 354 + depth * 0.85, half * 0.6, depth * 0.35);
            cairo_fill(cr);
            cairo_restore(cr);
            Paint::setColor(cr, LINE);
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
            break;
        }
        case Expression::Surprised:
            Paint::setColor(cr, 0x8A2E38);
            Paint::ellipse(cr, 300, 366, 8, 10);
            cairo_fill_preserve(cr);
            Paint::setColor(cr, LINE);
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
            break;
    }
}

struct Brows {
    double lift;
    double innerRaise;
};

Brows browsFor(Expression expression) {
    switch (expression) {
        case Expression::Calm: return {0, 0};
        case Expression::Smile: return {4, 0};
        case Expression::Laugh: return {8, 0};
        case Expression::Sad: return {-2, 10};
        case Expression::Surprised: return {14, 0};
    }
    // Reached only by a value outside the enumeration, which gets the same brows as Calm.
    return {0, 0};
}

void face(cairo_t* cr, const CharacterPainter::Look& look, Expression expression) {
    facePath(cr);
    Paint::setRadial(cr, 280, 280, 40, 300, 290, 200, {{0.0, SKIN}, {0.7, SKIN}, {1.0, SKIN_SHADE}});
    fillAndOutline(cr, LINE, 3);
    // Shadow cast by the bangs onto the forehead.
    cairo_save(cr);
    // The outline's stroke has cleared the first path, so it is built again for the clip. The clip
    // keeps the forehead shadow on the skin, since cairo_paint would otherwise tint the
    // transparent canvas around the head.
    facePath(cr);
    cairo_clip(cr);
    Paint::setLinear(cr, 0, 220, 0, 280, {{0.0, SKIN_SHADE, 0.9}, {1.0, SKIN_SHADE, 0.0}});
    cairo_paint(cr);
    cairo_restore(cr);

    // These defaults are the Calm face; each other case changes only the values that differ from
    // it.
    EyeShape shape{1.0, 0.0, 1.0};
    double blush = 0.25;
    switch (expression) {
        case Expression::Calm: break;
        case Expression::Smile:
            shape.openness = 0;
            blush = 0.45;
            break;
        case Expression::Laugh:
            shape.openness = 0;
            blush = 0.5;
            break;
        case Expression::Sad:
            shape.lid = 10;
            blush = 0.2;
            break;
        case Expression::Surprised:
            shape.irisScale = 0.85;
            shape.lid = -3;
            blush = 0.3;
            break;
    }

    for (int side : {-1, 1}) {
        // The eye centres come to x 244 and 356. paint() repeats the same 56 and 292 when it
        // places the brows, so moving the eyes means changing both places.
        const double ex = 300 + side * 56;
        const double ey = 292;
        Paint::setColor(cr, 0xFF7A86, blush);
        Paint::ellipse(cr, ex + side * 6, 334, 26, 11);
        cairo_fill(cr);
        Paint::setColor(cr, 0xE85A6A, blush * 0.9);
        cairo_set_line_width(cr, 2);
        for (int i = 0; i < 3; ++i) {
            // The blush strokes are spaced from the cheek's centre, at 226, 236 and 246 on the
            // left. Their slant is not mirrored, so on both cheeks they lean the same way.
            const double hx = ex + side * 6 - 12 + i * 10;
            cairo_move_to(cr, hx + 4, 328);
            cairo_line_to(cr, hx - 2, 340);
        }
        cairo_stroke(cr);
        eye(cr, ex, ey, side, shape, look.eyes);
        if (expression == Expression::Sad) {
            cairo_move_to(cr, ex + side * 26, 322);
            cairo_curve_to(cr, ex + side * 32, 334, ex + side * 30, 342, ex + side * 24, 342);
            cairo_curve_to(cr, ex + side * 18, 342, ex + side * 20, 334, ex + side * 26, 322);
            // The tear shows on the viewer's left only: on the other side it is filled with alpha
            // 0, which draws nothing but still clears the path.
            Paint::setColor(cr, 0xBFE6FF, side < 0 ? 0.9 : 0.0);
            cairo_fill(cr);
        }
    }
    Paint::setColor(cr, LINE, 0.45);
    cairo_set_line_width(cr, 2.5);
    cairo_move_to(cr, 304, 318);
    cairo_line_to(cr, 299, 330);
    cairo_stroke(cr);
    mouth(cr, expression);
}

}  // namespace

void CharacterPainter::paint(Canvas& canvas, const Look& look, Expression expression) {
    cairo_t* cr = canvas.cr();
    // Drops any transform left on the context, so the scale depends on the canvas size alone: 600
    // by 900 gives 1, and 1200 by 1800 gives 2. The axes scale separately, so other proportions
    // stretch the figure.
    cairo_identity_matrix(cr);
    cairo_scale(cr, canvas.width() / DESIGN_WIDTH, canvas.height() / DESIGN_HEIGHT);
    cairo_matrix_t design;
    cairo_get_matrix(cr, &design);
    // The head is drawn a little larger than the body and the body a little slimmer: the
    // proportions of the style, kept out of the coordinates of the parts.
    auto headSpace = [&]() {
        // Starts again from the design matrix so the enlargement does not pile up on the body's
        // transform or on an earlier call. Scaling about (300, 420) keeps the neck area in place:
        // the chin moves only from y 404 to 402.4, while the crown rises from about 84 to 50.
        cairo_set_matrix(cr, &design);
        cairo_translate(cr, 300, 420);
        cairo_scale(cr, 1.1, 1.1);
        cairo_translate(cr, -300, -420);
    };
    headSpace();
    backHair(cr, look);
    cairo_set_matrix(cr, &design);
    cairo_translate(cr, 300, 0);
    // Narrows about the centre line only: the bottom corners at x 88 and 512 move to about 118 and
    // 482, and heights stay the same, so the figure still reaches the lower edge.
    cairo_scale(cr, 0.86, 1.0);
    cairo_translate(cr, -300, 0);
    body(cr, look);
    headSpace();
    face(cr, look, expression);
    // Has to follow face(), whose forehead it covers, and precede the brows, which must show
    // through the fringe.
    frontHair(cr, look);
    const Brows brows = browsFor(expression);
    for (int side : {-1, 1}) brow(cr, 300 + side * 56, 292, side, brows.lift, brows.innerRaise, look.hair);
    // Leaves the context in plain design coordinates instead of the head's enlarged ones.
    cairo_set_matrix(cr, &design);
}

}  // namespace tools
