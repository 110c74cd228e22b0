/*
 * Paints the story's background scenes with cairo, layer over layer from the back to the front.
 * Each scene first fits the design grid to the canvas and then works in design coordinates;
 * clouds, foliage and gulls come from shared helpers that draw through the same cairo context.
 * Every scene seeds its own Random with a fixed value, so the sequence of draws is part of the
 * picture: adding, removing or reordering one shifts everything random that follows in that scene.
 * The menu is the twilight seaside with one more layer on top.
 */
#include "ScenePainter.h"

#include "Canvas.h"
#include "Paint.h"
#include "Random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tools {

namespace {

constexpr double W = ScenePainter::DESIGN_WIDTH;
constexpr double H = ScenePainter::DESIGN_HEIGHT;

// A position in design units. Room::at returns it too, so projected and flat shapes go through the
// same polygon helper.
struct Point {
    double x;
    double y;
};

// Adds a closed outline to the current path and leaves the filling to the caller, who can gather
// several polygons into one fill. The first point has to be a move: a line there would connect to
// whatever shape is already in the path.
void polygon(cairo_t* cr, std::initializer_list<Point> points) {
    bool first = true;
    for (const Point& p : points) {
        if (first)
            cairo_move_to(cr, p.x, p.y);
        else
            cairo_line_to(cr, p.x, p.y);
        first = false;
    }
    cairo_close_path(cr);
}

// A one-point perspective for the classroom: room coordinates x (−1 left wall … 1 right wall),
// y (0 floor … 1.1 ceiling) and depth z (distance from the eye) onto the design grid.
struct Room {
    // The vanishing point. As z grows, both offsets in at() shrink towards zero, so lines running
    // into the depth all head for (1000, 500).
    double vpX = 1000;
    double vpY = 500;
    // Design units per room unit at depth 1; at depth 2 the same length is drawn half as long.
    double focal = 1000;
    // Eye height in room units: a point at y = 0.45 lands on the row vpY at any depth, higher
    // points above it and lower ones below.
    double eyeY = 0.45;

    // Divides by the depth, so z must stay above zero. Room heights grow upwards but canvas rows
    // downwards, hence the minus for y. Example: at(-1, 0, 3.2) gives x = 1000 - 312.5 = 687.5 and
    // y = 500 + 0.45 * 312.5 = 640.6, the floor corner at the far left.
    Point at(double x, double y, double z) const { return {vpX + x * focal / z, vpY - (y - eyeY) * focal / z}; }
    // The corners must follow the outline in order, either way round; a crossed order would fill a
    // bow tie.
    void quad(cairo_t* cr, Point a, Point b, Point c, Point d) const { polygon(cr, {a, b, c, d}); }
};

}  // namespace

// Replaces the transformation instead of adding to it, so a second call, as in menu after seaside,
// does not scale twice. The axes scale separately: a canvas of other proportions than the design
// grid stretches the picture. W and H are doubles, which keeps the division from truncating.
void ScenePainter::fitDesign(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    cairo_identity_matrix(cr);
    cairo_scale(cr, canvas.width() / W, canvas.height() / H);
}

// Lays seven overlapping puffs along an arch, cuts the underside flat and blends the result on to
// the scene. All measures are multiples of size, and each call takes fourteen draws from random,
// two for each puff.
void ScenePainter::cloud(Canvas& canvas, Random& random, double x, double y, double size, std::uint32_t lit,
                         std::uint32_t shade, double alpha) {
    cairo_t* cr = canvas.cr();
    const int puffs = 7;
    std::array<std::array<double, 3>, puffs> circles{};
    for (int i = 0; i < puffs; ++i) {
        const double t = (i + 0.5) / puffs;
        const double bump = std::sin(t * M_PI);
        // The middle puff (i = 3, t = 0.5, bump = 1) sits at x, raised by 0.35 * size, with a
        // radius of about 0.75 * size; the outermost ones sit lower and have a radius of about
        // 0.44 * size. The two draws stand inside braces, where evaluation runs from left to
        // right, so their order is fixed.
        circles[i] = {x + (t - 0.5) * size * 2.2, y - bump * size * 0.35 + random.range(-0.06, 0.06) * size,
                      size * (0.35 + 0.4 * bump) * random.range(0.85, 1.1)};
    }
    // The cloud is built in an off-screen group, so that the clearing below erases puffs and not
    // the sky, and alpha fades the cloud as one shape. Translucent circles painted straight on to
    // the scene would show where they overlap.
    cairo_push_group(cr);
    for (const auto& c : circles) {
        // Each puff runs from lit at its own top to shade at its own bottom, which keeps its round
        // relief where it covers a neighbour.
        Paint::setLinear(cr, 0, c[1] - c[2], 0, c[1] + c[2],
                         {{0.0, lit}, {0.55, Paint::mix(lit, shade, 0.35)}, {1.0, shade}});
        cairo_arc(cr, c[0], c[1], c[2], 0, 2 * M_PI);
        cairo_fill(cr);
    }
    // A flat underside, as clouds have.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    // Reaches 2 * size to either side, past the outermost puffs, which end at about 1.43 * size.
    // The clear operator belongs to the state saved with the group, so popping the group brings
    // normal painting back.
    cairo_rectangle(cr, x - size * 2, y + size * 0.28, size * 4, size * 2);
    cairo_fill(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
}

// Builds a tree crown from overlapping round blobs, later ones covering earlier ones. Each blob
// takes four draws, so another blob count in one call changes everything random after it in the
// scene.
void ScenePainter::foliage(Canvas& canvas, Random& random, double cx, double cy, double radius, std::uint32_t dark,
                           std::uint32_t light, int blobs) {
    cairo_t* cr = canvas.cr();
    for (int i = 0; i < blobs; ++i) {
        const double angle = random.range(0, 2 * M_PI);
        // The square root spreads the blobs evenly over the disc: without it half of them would
        // fall within half the reach, with it a quarter do. The factor 0.75 leaves room for the
        // blob's own size; with the largest blobs the crown reaches at most 0.75 + 0.45 = 1.2
        // times the radius sideways.
        const double distance = radius * std::sqrt(random.next()) * 0.75;
        const double bx = cx + std::cos(angle) * distance;
        const double by = cy + std::sin(angle) * distance * 0.8;
        const double r = radius * random.range(0.28, 0.45);
        // Blobs high in the crown catch more light.
        const double lightness = std::clamp(0.5 - (by - cy) / (radius * 2) + random.range(-0.1, 0.1), 0.0, 1.0);
        // Canvas y grows downwards, so a blob above the centre gets a higher lightness: 0.6 *
        // radius up gives 0.5 + 0.3 = 0.8 before the jitter. The clamp keeps the mixing weight
        // between 0 and 1.
        const std::uint32_t base = Paint::mix(dark, light, lightness);
        // The inner circle of the gradient is shifted up and to the left, which puts a highlight
        // there and gives the flat disc some volume.
        Paint::setRadial(cr, bx - r * 0.3, by - r * 0.4, r * 0.1, bx, by, r,
                         {{0.0, Paint::mix(base, light, 0.35)}, {1.0, base}});
        cairo_arc(cr, bx, by, r, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// One stroke of two mirrored curves that meet in a dip at (x, y). The span is the reach of one
// wing, so the bird is twice as wide, and the line width grows with it. Colour, line width and
// round caps stay set in the context afterwards; callers set their own before the next stroke.
void ScenePainter::seagull(Canvas& canvas, double x, double y, double span, std::uint32_t color) {
    cairo_t* cr = canvas.cr();
    Paint::setColor(cr, color, 0.85);
    cairo_set_line_width(cr, span * 0.09);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, x - span, y - span * 0.2);
    cairo_curve_to(cr, x - span * 0.6, y - span * 0.55, x - span * 0.25, y - span * 0.4, x, y);
    cairo_curve_to(cr, x + span * 0.25, y - span * 0.4, x + span * 0.6, y - span * 0.55, x + span, y - span * 0.2);
    cairo_stroke(cr);
}

// ---------------------------------------------------------------------------------------------
// School gate at dusk: the school's front building behind an open gate, the sun going down behind
// it on the right, long shadows across the road.

void ScenePainter::schoolGateAtDusk(Canvas& canvas) {
    fitDesign(canvas);
    cairo_t* cr = canvas.cr();
    // Clouds, gulls, town, windows, trees and the name board draw from this source in that order.
    Random random(0x5C400111);

    // The gradient ends at 700, where the schoolyard begins, so the brightest tones lie just above
    // the ground. The yard and the road cover what is painted below.
    Paint::setLinear(cr, 0, 0, 0, 700,
                     {{0.0, 0x26285A}, {0.35, 0x6A4A8A}, {0.65, 0xD9746E}, {0.85, 0xF3A364}, {1.0, 0xFAD08A}});
    cairo_paint(cr);
    // A wide faint glow, then a tight bright one, then the disc: in this order the edge of the sun
    // stays crisp on top of its own light.
    Paint::glow(cr, 1420, 560, 700, 0xFFB36B, 0.55);
    Paint::glow(cr, 1420, 560, 140, 0xFFF1C8, 0.9);
    Paint::setColor(cr, 0xFFF4D6);
    cairo_arc(cr, 1420, 560, 62, 0, 2 * M_PI);
    cairo_fill(cr);

    // Thin evening clouds, lit pink from below.
    for (int i = 0; i < 9; ++i) {
        const double y = random.range(90, 430);
        const double x = random.range(-100, W);
        const double len = random.range(260, 620);
        const double thick = random.range(10, 26);
        // Lower clouds are nearer to the sunset and take the warmer colours: y = 90 gives about
        // 0.03 and y = 430 about 0.92.
        const double warmth = std::clamp((y - 80) / 380, 0.0, 1.0);
        Paint::setLinear(cr, 0, y - thick, 0, y + thick,
                         {{0.0, Paint::mix(0x8E6FA8, 0xF4B59A, warmth), 0.0},
                          {0.6, Paint::mix(0x9C76AE, 0xFFC7A2, warmth), 0.75},
                          {1.0, Paint::mix(0xC87FA0, 0xFFD9A8, warmth), 0.9}});
        // A corner radius of half the height rounds the ends completely. Together with a gradient
        // that starts transparent, the upper edge melts into the sky while the lower one stays
        // visible.
        Paint::roundedRect(cr, x, y - thick, len, thick * 2, thick);
        cairo_fill(cr);
    }
    for (int i = 0; i < 5; ++i) {
        // Named draws: the order of function arguments is unspecified (see Paint::handwrittenGlyph).
        const double size = random.range(10, 18);
        const double y = random.range(140, 330);
        const double x = random.range(300, 1100);
        seagull(canvas, x, y, size, 0x3A2A50);
    }

    // Distant town on the horizon.
    Paint::setColor(cr, 0x6B4A72, 0.8);
    // Blocks 40 to 100 wide at steps of 40 to 90 partly overlap and partly leave gaps. They gather
    // in one path for a single fill, so the translucent colour does not darken where two of them
    // overlap.
    for (double x = -20; x < W; x += random.range(40, 90)) {
        const double h = random.range(20, 70);
        cairo_rectangle(cr, x, 640 - h, random.range(40, 100), h + 20);
    }
    cairo_fill(cr);

    // The school building.
    const double bx = 180;
    // With these values the facade spans x from 180 to 1740 and y from 300 to 700, where the yard
    // starts. The windows follow them, but the clock tower has fixed coordinates and must be moved
    // by hand with the building.
    const double bw = 1560;
    const double by = 300;
    const double bh = 400;
    Paint::setLinear(cr, bx, 0, bx + bw, 0, {{0.0, 0xD8B4A0}, {0.6, 0xC99C8E}, {1.0, 0x9C7484}});
    cairo_rectangle(cr, bx, by, bw, bh);
    cairo_fill(cr);
    Paint::fillRect(cr, bx - 20, by - 18, bw + 40, 22, 0x8C6270);
    // Central clock tower.
    Paint::setLinear(cr, 860, 0, 1060, 0, {{0.0, 0xE2BFA8}, {1.0, 0xB88B8E}});
    cairo_rectangle(cr, 870, 170, 180, 140);
    cairo_fill(cr);
    Paint::fillRect(cr, 855, 158, 210, 18, 0x8C6270);
    Paint::setColor(cr, 0xF6EAD8);
    cairo_arc(cr, 960, 235, 44, 0, 2 * M_PI);
    cairo_fill(cr);
    Paint::setColor(cr, 0x5A4050);
    cairo_set_line_width(cr, 4);
    // The fill has used up the path, so the rim needs the same arc again.
    cairo_arc(cr, 960, 235, 44, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 960, 235);
    // With y pointing down, negative angles turn up from the horizontal: -0.2 aims the long hand
    // just above three o'clock, and -1.9 below aims the short one slightly left of twelve.
    cairo_line_to(cr, 960 + 30 * std::cos(-0.2), 235 + 30 * std::sin(-0.2));
    cairo_move_to(cr, 960, 235);
    cairo_line_to(cr, 960 + 20 * std::cos(-1.9), 235 + 20 * std::sin(-1.9));
    cairo_stroke(cr);
    // Three floors of windows reflecting the sky; a few rooms still lit.
    for (int floor = 0; floor < 3; ++floor) {
        // Gives 340, 460 and 580; the lowest windows end at 652, still above the foot of the
        // facade.
        const double wy = by + 40 + floor * 120;
        Paint::fillRect(cr, bx, wy + 88, bw, 8, 0xB4878A, 0.8);
        for (double wx = bx + 40; wx < bx + bw - 80; wx += 96) {
            // Leaves out the columns at 892 and 988, under the clock tower. The skip comes before
            // the draw for a lit room, so these places use up no random value.
            if (wx > 880 && wx < 1000) continue;
            const bool lit = random.chance(0.18);
            if (lit)
                Paint::setLinear(cr, 0, wy, 0, wy + 70, {{0.0, 0xFFE6A6}, {1.0, 0xF7C272}});
            else
                Paint::setLinear(cr, 0, wy, 0, wy + 70, {{0.0, 0x7D6A9C}, {0.5, 0xE3A08C}, {1.0, 0x8A6A88}});
            cairo_rectangle(cr, wx, wy, 70, 72);
            cairo_fill(cr);
            Paint::setColor(cr, 0xF0DCCB, 0.9);
            cairo_set_line_width(cr, 3);
            cairo_rectangle(cr, wx, wy, 70, 72);
            cairo_move_to(cr, wx + 35, wy);
            cairo_line_to(cr, wx + 35, wy + 72);
            cairo_stroke(cr);
        }
    }

    // Trees on both sides, dark against the sky with a warm rim.
    foliage(canvas, random, 80, 470, 260, 0x2E2238, 0x7A4A5A, 26);
    foliage(canvas, random, 1860, 430, 280, 0x2E2238, 0xA0605A, 26);
    // Trunks go over the crowns; the yard and the walls painted later hide their feet.
    Paint::fillRect(cr, 60, 560, 34, 200, 0x2A1E30);
    Paint::fillRect(cr, 1840, 540, 38, 220, 0x2A1E30);

    // Schoolyard, then the road in front of the gate.
    Paint::setLinear(cr, 0, 700, 0, 780, {{0.0, 0xB78A80}, {1.0, 0x9C7070}});
    cairo_rectangle(cr, 0, 700, W, 80);
    cairo_fill(cr);
    Paint::setLinear(cr, 0, 780, 0, H, {{0.0, 0x6E5468}, {1.0, 0x3C2E44}});
    cairo_rectangle(cr, 0, 780, W, H - 780);
    cairo_fill(cr);
    // A second coat on the road: orange that fades out along the diagonal from beneath the sun, at
    // x = 1420, towards the lower left, the way the shadows fall.
    Paint::setLinear(cr, 1420, 780, 900, H, {{0.0, 0xFFB878, 0.35}, {1.0, 0xFFB878, 0.0}});
    cairo_rectangle(cr, 0, 780, W, H - 780);
    cairo_fill(cr);
    Paint::fillRect(cr, 0, 850, W, 10, 0xD8B8A8, 0.5);

    // The wall with railings on both sides of the gate.
    auto wall = [&](double x0, double x1) {
        // The lambda varies just the horizontal extent; all heights are fixed, so both walls line
        // up. It expects x0 to be smaller than x1.
        Paint::setLinear(cr, 0, 640, 0, 800, {{0.0, 0xC8A49A}, {1.0, 0x8A6670}});
        cairo_rectangle(cr, x0, 650, x1 - x0, 150);
        cairo_fill(cr);
        Paint::setColor(cr, 0x7A5866, 0.55);
        cairo_set_line_width(cr, 2);
        for (double y = 680; y < 800; y += 30) {
            cairo_move_to(cr, x0, y);
            cairo_line_to(cr, x1, y);
        }
        cairo_stroke(cr);
        Paint::fillRect(cr, x0, 640, x1 - x0, 14, 0xE0C2B4);
        Paint::setColor(cr, 0x3E3048);
        cairo_set_line_width(cr, 5);
        // Bars rise from the coping at 640 to 560, where the rail filled afterwards covers their
        // upper ends.
        for (double x = x0 + 12; x < x1; x += 28) {
            cairo_move_to(cr, x, 640);
            cairo_line_to(cr, x, 560);
        }
        cairo_stroke(cr);
        Paint::fillRect(cr, x0, 556, x1 - x0, 8, 0x3E3048);
    };
    // The walls meet the outer edges of the pillars: the left one ends at 560, the right one
    // starts at 1300 + 110 = 1410. Moving a pillar means moving its wall and its shadow too.
    wall(0, 560);
    wall(1410, W);

    // Long shadows of the pillars, thrown to the lower left by the low sun.
    Paint::setColor(cr, 0x2A1E34, 0.45);
    // Each shadow starts as wide as the pillar's foot, 110 units at y = 860, and widens to 240 at
    // the bottom edge.
    polygon(cr, {{560, 860}, {670, 860}, {420, H}, {180, H}});
    polygon(cr, {{1300, 860}, {1410, 860}, {1160, H}, {920, H}});
    cairo_fill(cr);

    // The pillars.
    auto pillar = [&](double x) {
        // The shaft runs from 440 to 860, where its shadow begins; cap and plinth go on top and
        // stand out 14 and 8 units on either side.
        Paint::setLinear(cr, x, 0, x + 110, 0, {{0.0, 0xE6CEC0}, {0.55, 0xC8A8A0}, {1.0, 0x8E6E7C}});
        cairo_rectangle(cr, x, 440, 110, 420);
        cairo_fill(cr);
        Paint::fillRect(cr, x - 14, 420, 138, 30, 0xEAD6CA);
        Paint::fillRect(cr, x - 14, 446, 138, 6, 0x9E7E88);
        Paint::fillRect(cr, x - 8, 840, 126, 20, 0x9E7E88);
    };
    pillar(560);
    pillar(1300);
    // The name board on the left pillar, its characters suggested by brush marks.
    Paint::fillRect(cr, 585, 480, 60, 300, 0xF4EEE4);
    Paint::setColor(cr, 0x7A6A6E, 0.7);
    cairo_set_line_width(cr, 2);
    cairo_rectangle(cr, 585, 480, 60, 300);
    cairo_stroke(cr);
    Paint::setColor(cr, 0x2C2630);
    cairo_set_line_width(cr, 5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The step equals the glyph size, so the marks follow each other without extra space: six of
    // 46 take 276 of the board's 300 units.
    for (int i = 0; i < 6; ++i) Paint::handwrittenGlyph(cr, random, 592, 494 + i * 46, 46);
    // The folding gate, pushed open against the right pillar.
    Paint::setColor(cr, 0x4A3C52);
    cairo_set_line_width(cr, 4);
    // Eight bars from x = 1130 to 1270 with a cross between neighbours; the last bar has no
    // neighbour to its right, hence the test inside. The top rail ends at 1124 + 176 = 1300, the
    // edge of the right pillar.
    for (int i = 0; i < 8; ++i) {
        const double x = 1130 + i * 20;
        cairo_move_to(cr, x, 690);
        cairo_line_to(cr, x, 850);
        if (i < 7) {
            cairo_move_to(cr, x, 700);
            cairo_line_to(cr, x + 20, 840);
            cairo_move_to(cr, x + 20, 700);
            cairo_line_to(cr, x, 840);
        }
    }
    cairo_stroke(cr);
    Paint::fillRect(cr, 1124, 684, 176, 10, 0x4A3C52);

    // A street lamp just coming on.
    Paint::fillRect(cr, 380, 420, 12, 440, 0x3A2E44);
    Paint::fillRect(cr, 360, 410, 52, 18, 0x3A2E44);
    Paint::glow(cr, 386, 436, 150, 0xFFE0A0, 0.5);
    Paint::setColor(cr, 0xFFF2C8);
    Paint::ellipse(cr, 386, 432, 22, 10);
    cairo_fill(cr);

    // Evening haze and a soft frame.
    Paint::setLinear(cr, 0, 0, W, 0, {{0.0, 0x40206A, 0.18}, {0.7, 0xFF9A60, 0.0}, {1.0, 0xFF9A60, 0.12}});
    cairo_paint(cr);
    Paint::vignette(cr, W, H, 0.45);
}

// ---------------------------------------------------------------------------------------------
// The classroom on a clear afternoon, seen from the back: windows along the left wall, the
// blackboard ahead, rows of desks.

void ScenePainter::classroom(Canvas& canvas) {
    fitDesign(canvas);
    cairo_t* cr = canvas.cr();
    // Draws go to the chalk marks first, then to the clouds and trees outside, so a change on the
    // board also changes the view from the windows.
    Random random(0xC1A55);
    const Room room;
    // Depths of the open front and of the far wall. The front is close enough that the left wall
    // begins at x = 1000 - 1667 = -667, outside the canvas, so its cut edge is not seen; it must
    // stay above zero for Room::at.
    const double near = 0.6;
    const double far = 3.2;
    const double top = 1.1;

    // Ceiling, floor and the two side walls, each a quad from the near plane to the far wall.
    Paint::setLinear(cr, 0, 0, 0, 320, {{0.0, 0xE9E4D8}, {1.0, 0xF6F2E8}});
    room.quad(cr, room.at(-1, top, near), room.at(1, top, near), room.at(1, top, far), room.at(-1, top, far));
    cairo_fill(cr);
    Paint::setLinear(cr, 0, 640, 0, H, {{0.0, 0xC79A6C}, {1.0, 0x9A6A44}});
    room.quad(cr, room.at(-1, 0, near), room.at(1, 0, near), room.at(1, 0, far), room.at(-1, 0, far));
    cairo_fill(cr);
    Paint::setColor(cr, 0x7E5434, 0.35);
    cairo_set_line_width(cr, 2);
    // Twenty additions of 0.1 pick up rounding errors, and a limit of exactly 1 could lose the
    // last line at the right wall.
    for (double x = -1; x <= 1.001; x += 0.1) {
        // Straight lines stay straight in this projection, so projecting the two ends is enough.
        const Point a = room.at(x, 0, near);
        const Point b = room.at(x, 0, far);
        cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, b.x, b.y);
    }
    cairo_stroke(cr);
    Paint::setLinear(cr, 0, 0, 700, 0, {{0.0, 0xE2D6BE}, {1.0, 0xF0E6D0}});
    room.quad(cr, room.at(-1, 0, near), room.at(-1, top, near), room.at(-1, top, far), room.at(-1, 0, far));
    cairo_fill(cr);
    Paint::setLinear(cr, 1300, 0, W, 0, {{0.0, 0xEADFC8}, {1.0, 0xD6C8AE}});
    room.quad(cr, room.at(1, 0, near), room.at(1, top, near), room.at(1, top, far), room.at(1, 0, far));
    cairo_fill(cr);
    // Far wall.
    Paint::setLinear(cr, 0, 300, 0, 640, {{0.0, 0xF4ECDA}, {1.0, 0xE8DCC4}});
    room.quad(cr, room.at(-1, 0, far), room.at(-1, top, far), room.at(1, top, far), room.at(1, 0, far));
    cairo_fill(cr);
    // Skirting boards.
    Paint::setColor(cr, 0x8A6444);
    room.quad(cr, room.at(-1, 0, far), room.at(-1, 0.06, far), room.at(1, 0.06, far), room.at(1, 0, far));
    room.quad(cr, room.at(-1, 0, near), room.at(-1, 0.06, near), room.at(-1, 0.06, far), room.at(-1, 0, far));
    room.quad(cr, room.at(1, 0, near), room.at(1, 0.06, near), room.at(1, 0.06, far), room.at(1, 0, far));
    cairo_fill(cr);

    // Blackboard with chalk marks.
    const Point b0 = room.at(-0.62, 0.82, far);
    // b0 is the upper left corner and b1 the lower right. At a single depth a room rectangle stays
    // an upright rectangle on the canvas, so plain rectangles will do here: from about (806, 384)
    // to (1194, 528).
    const Point b1 = room.at(0.62, 0.36, far);
    Paint::fillRect(cr, b0.x - 10, b0.y - 10, b1.x - b0.x + 20, b1.y - b0.y + 20, 0x9A6E48);
    Paint::setLinear(cr, b0.x, b0.y, b1.x, b1.y, {{0.0, 0x3A6A54}, {1.0, 0x2A5242}});
    cairo_rectangle(cr, b0.x, b0.y, b1.x - b0.x, b1.y - b0.y);
    cairo_fill(cr);
    Paint::fillRect(cr, b0.x - 14, b1.y + 6, b1.x - b0.x + 28, 8, 0x7A5434);
    Paint::setColor(cr, 0xF2F2E8, 0.75);
    cairo_set_line_width(cr, 2.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int line = 0; line < 4; ++line) {
        double x = b0.x + 30;
        const double y = b0.y + 20 + line * 30;
        // Each line stops at its own random distance from the right edge, which leaves the ragged
        // end of handwriting. The number of glyphs, and so of draws, depends on the width of the
        // board.
        const double end = b1.x - random.range(60, 220);
        while (x < end) {
            Paint::handwrittenGlyph(cr, random, x, y, 20);
            // A glyph of size 20 moves on by 20 to 24; about one time in ten another 16 open a gap
            // between words.
            x += random.range(20, 24);
            if (random.chance(0.1)) x += 16;
        }
    }
    // Wall clock above the board.
    const Point clock = room.at(0.0, 0.97, far);
    Paint::setColor(cr, 0xFFFFFF);
    cairo_arc(cr, clock.x, clock.y, 24, 0, 2 * M_PI);
    cairo_fill(cr);
    Paint::setColor(cr, 0x554433);
    cairo_set_line_width(cr, 3);
    // Rim and hands share one stroke. The move after the arc starts a new part of the path;
    // without it a line would run from the rim to the centre.
    cairo_arc(cr, clock.x, clock.y, 24, 0, 2 * M_PI);
    cairo_move_to(cr, clock.x, clock.y);
    cairo_line_to(cr, clock.x + 14, clock.y + 8);
    cairo_move_to(cr, clock.x, clock.y);
    cairo_line_to(cr, clock.x - 3, clock.y - 18);
    cairo_stroke(cr);

    // Windows along the left wall: sky, a tree top and clouds, then the frames and curtains.
    const double winLow = 0.36;
    const double winHigh = 0.98;
    // The whole row of windows becomes the clip region, so sky, clouds and trees may spill over
    // its edges and are cut off there. The restore lifts the clip; without it everything painted
    // later would show just inside the windows.
    cairo_save(cr);
    room.quad(cr, room.at(-1, winLow, near + 0.05), room.at(-1, winHigh, near + 0.05), room.at(-1, winHigh, far - 0.15),
              room.at(-1, winLow, far - 0.15));
    cairo_clip(cr);
    Paint::setLinear(cr, 0, 0, 0, 700, {{0.0, 0x5FA8E8}, {0.6, 0x9CCDF2}, {1.0, 0xD8EEF8}});
    cairo_paint(cr);
    // The view outside is placed in design coordinates, not in room coordinates, and does not move
    // if the room's perspective changes.
    cloud(canvas, random, 300, 260, 120, 0xFFFFFF, 0xC8DCEE, 0.95);
    cloud(canvas, random, 620, 340, 60, 0xFFFFFF, 0xC8DCEE, 0.9);
    foliage(canvas, random, 180, 620, 260, 0x3E7A3A, 0x9CCB62, 30);
    foliage(canvas, random, 560, 580, 120, 0x3E7A3A, 0x9CCB62, 16);
    cairo_restore(cr);
    Paint::setColor(cr, 0xF2EEE6);
    // Depths of the six uprights, used again for the light on the floor and the shafts in the air.
    // The first and last, 0.65 and 3.05, must match the ends of the clipped quad above, or the sky
    // would reach past the frame.
    const double panes[] = {near + 0.05, 1.2, 1.6, 2.1, 2.65, far - 0.15};
    for (double z : panes) {
        const Point a = room.at(-1, winLow, z);
        const Point b = room.at(-1, winHigh, z);
        // Line widths do not follow the perspective, so the depth is applied by hand: 14 at z =
        // 1.4, about 30 at the nearest upright and 6.4 at the farthest. One stroke has one width,
        // so each upright is stroked on its own.
        cairo_set_line_width(cr, 14 * 1.4 / z);
        cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, b.x, b.y);
        cairo_stroke(cr);
    }
    for (double y : {winLow, (winLow + winHigh) / 2, winHigh}) {
        const Point a = room.at(-1, y, near + 0.05);
        const Point b = room.at(-1, y, far - 0.15);
        // These bars run into the depth, but a stroke cannot taper; they keep one middling width
        // along their length.
        cairo_set_line_width(cr, 10);
        cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, b.x, b.y);
        cairo_stroke(cr);
    }
    // Curtains gathered at three of the mullions.
    for (double z : {1.2, 2.1, far - 0.15}) {
        // Four strips, each 0.03 deep, run from z - 0.05 to z + 0.07 and alternate light and dark
        // as folds. They hang from 1.05 to 0.32 and so cover the window opening, 0.98 to 0.36,
        // from top to bottom.
        for (int fold = 0; fold < 4; ++fold) {
            const double z0 = z - 0.05 + fold * 0.03;
            const double z1 = z0 + 0.03;
            Paint::setColor(cr, fold % 2 == 0 ? 0xF3EBD6 : 0xDCCFB2, 0.95);
            room.quad(cr, room.at(-1, 1.05, z0), room.at(-1, 1.05, z1), room.at(-1, 0.32, z1), room.at(-1, 0.32, z0));
            cairo_fill(cr);
        }
    }
    // Curtain rail.
    Paint::setColor(cr, 0xB8A890);
    cairo_set_line_width(cr, 6);
    // At the height of the curtains' upper edge and painted after them, so that it covers where
    // they start.
    const Point railA = room.at(-1, 1.05, near);
    const Point railB = room.at(-1, 1.05, far);
    cairo_move_to(cr, railA.x, railA.y);
    cairo_line_to(cr, railB.x, railB.y);
    cairo_stroke(cr);

    // Right wall: a notice board with pinned papers, and the door at the front.
    const Point n0 = room.at(1, 0.85, 1.5);
    // On a side wall x is fixed and the depth varies, so the board becomes a trapezoid that
    // narrows towards the far wall.
    const Point n1 = room.at(1, 0.85, 2.3);
    const Point n2 = room.at(1, 0.45, 2.3);
    const Point n3 = room.at(1, 0.45, 1.5);
    Paint::setColor(cr, 0xA8865C);
    polygon(cr, {n0, n1, n2, n3});
    cairo_fill(cr);
    const std::uint32_t papers[] = {0xFFFFFF, 0xFFE9A8, 0xBFE3F2, 0xF6C8D2, 0xFFFFFF, 0xD4F0C4};
    for (int i = 0; i < 6; ++i) {
        // Two rows of three: i % 3 picks the column and i < 3 the upper row. The columns start at
        // 1.58, 1.82 and 2.06, so the last paper ends at 2.23, inside the board's 1.5 to 2.3; the
        // lower row ends at 0.48, above the board's edge at 0.45.
        const double z0 = 1.58 + (i % 3) * 0.24;
        const double y0 = i < 3 ? 0.8 : 0.62;
        Paint::setColor(cr, papers[i]);
        room.quad(cr, room.at(1, y0, z0), room.at(1, y0, z0 + 0.17), room.at(1, y0 - 0.14, z0 + 0.17),
                  room.at(1, y0 - 0.14, z0));
        cairo_fill(cr);
    }
    Paint::setLinear(cr, 1300, 0, 1380, 0, {{0.0, 0xB88E62}, {1.0, 0x9A7048}});
    room.quad(cr, room.at(1, 0, 2.6), room.at(1, 0.8, 2.6), room.at(1, 0.8, 3.05), room.at(1, 0, 3.05));
    cairo_fill(cr);
    Paint::setColor(cr, 0xDDEBF2);
    // The pane sits 0.08 inside the door at both sides; being on the same wall, it narrows with
    // the door.
    room.quad(cr, room.at(1, 0.45, 2.68), room.at(1, 0.72, 2.68), room.at(1, 0.72, 2.97), room.at(1, 0.45, 2.97));
    cairo_fill(cr);

    // Ceiling lights, off on a bright afternoon.
    for (double x : {-0.5, 0.5}) {
        for (double z : {1.4, 2.1, 2.8}) {
            Paint::setColor(cr, 0xFDFDF8);
            room.quad(cr, room.at(x - 0.12, top, z), room.at(x + 0.12, top, z), room.at(x + 0.12, top, z + 0.12),
                      room.at(x - 0.12, top, z + 0.12));
            cairo_fill(cr);
        }
    }

    // Sunlight from the windows, lying on the floor as slanted panes.
    for (int i = 0; i < 4; ++i) {
        // Two neighbouring uprights bound one patch; i + 2 reaches 5, the last entry. The window
        // nearest to us, between entries 0 and 1, casts none. The unequal offsets leave a gap of
        // 0.02 between patches, and the added 0.25 of depth on the right gives them their slant.
        const double z0 = panes[i + 1] - 0.1;
        const double z1 = panes[i + 2] - 0.12;
        Paint::setColor(cr, 0xFFE6A8, 0.28);
        room.quad(cr, room.at(-0.55, 0, z0), room.at(0.35, 0, z0 + 0.25), room.at(0.35, 0, z1 + 0.25),
                  room.at(-0.55, 0, z1));
        cairo_fill(cr);
    }

    // Desks and chairs, far rows first so that nearer ones cover them.
    for (double z : {2.75, 2.3, 1.85, 1.4}) {
        for (double x : {-0.68, -0.23, 0.23, 0.68}) {
            const double w = 0.15;
            const double d = 0.12;
            const double deskY = 0.36;
            // Chair behind the desk (nearer to us).
            const double cz = z - 0.2;
            // Skips a chair too close to the eye, where dividing by the depth would blow it up. In
            // the nearest row cz is 1.4 - 0.2 = 1.2 against a limit of 0.7, so each desk has its
            // chair at present.
            if (cz > near + 0.1) {
                Paint::setColor(cr, 0x6A6F78);
                cairo_set_line_width(cr, 5 * 1.4 / cz);
                for (double lx : {x - 0.09, x + 0.09}) {
                    const Point a = room.at(lx, 0, cz);
                    const Point b = room.at(lx, 0.44, cz);
                    cairo_move_to(cr, a.x, a.y);
                    cairo_line_to(cr, b.x, b.y);
                }
                cairo_stroke(cr);
                Paint::setColor(cr, 0xB07A4A);
                room.quad(cr, room.at(x - 0.1, 0.22, cz - 0.05), room.at(x + 0.1, 0.22, cz - 0.05),
                          room.at(x + 0.1, 0.22, cz + 0.08), room.at(x - 0.1, 0.22, cz + 0.08));
                cairo_fill(cr);
                Paint::setColor(cr, 0xA06C40);
                room.quad(cr, room.at(x - 0.1, 0.44, cz - 0.05), room.at(x + 0.1, 0.44, cz - 0.05),
                          room.at(x + 0.1, 0.3, cz - 0.05), room.at(x - 0.1, 0.3, cz - 0.05));
                cairo_fill(cr);
            }
            Paint::setColor(cr, 0x5E636C);
            // Width by depth as with the window uprights: 6 for the nearest row, about 3 for the
            // farthest.
            cairo_set_line_width(cr, 6 * 1.4 / z);
            for (double lx : {x - w + 0.02, x + w - 0.02}) {
                const Point a = room.at(lx, 0, z + d * 0.5);
                const Point b = room.at(lx, deskY, z + d * 0.5);
                cairo_move_to(cr, a.x, a.y);
                cairo_line_to(cr, b.x, b.y);
            }
            cairo_stroke(cr);
            // Front panel and top.
            Paint::setColor(cr, 0x8A5A34);
            // The front panel stands at the edge nearest to us, z - d, and hangs 0.1 down from the
            // top.
            room.quad(cr, room.at(x - w, deskY, z - d), room.at(x + w, deskY, z - d),
                      room.at(x + w, deskY - 0.1, z - d), room.at(x - w, deskY - 0.1, z - d));
            cairo_fill(cr);
            Paint::setColor(cr, 0xC8935E);
            // The top lies at 0.36, below the eye height of 0.45, so its upper face is visible:
            // the far edge comes out higher on the canvas than the near one.
            room.quad(cr, room.at(x - w, deskY, z - d), room.at(x + w, deskY, z - d), room.at(x + w, deskY, z + d),
                      room.at(x - w, deskY, z + d));
            cairo_fill(cr);
            Paint::setColor(cr, 0xFFE6A8, 0.25);
            // A translucent wash on the window side of the top, its right edge slanting from the
            // middle in front to 0.4 * w past it at the back.
            room.quad(cr, room.at(x - w, deskY, z - d), room.at(x, deskY, z - d), room.at(x + w * 0.4, deskY, z + d),
                      room.at(x - w, deskY, z + d));
            cairo_fill(cr);
        }
    }
    // A forgotten notebook and a pencil case on the nearest left desk.
    const Point book = room.at(-0.72, 0.36, 1.36);
    Paint::setColor(cr, 0x5C8EC8);
    // Just the anchor point is projected. The corners are offsets in design units, so the notebook
    // would keep its size if its desk were moved to another depth.
    polygon(cr, {{book.x - 40, book.y - 6},
                 {book.x + 50, book.y - 12},
                 {book.x + 60, book.y + 14},
                 {book.x - 34, book.y + 20}});
    cairo_fill(cr);

    // Light shafts in the air.
    for (int i = 0; i < 3; ++i) {
        // Each shaft starts at the top of one upright and at the sill of the next, and runs down
        // to the right over the desks already painted. The gradient fades to nothing along the
        // way, so the far end of the polygon shows no edge.
        const Point a = room.at(-1, winHigh, panes[i + 1]);
        const Point b = room.at(-1, winLow, panes[i + 2]);
        Paint::setLinear(cr, a.x, a.y, a.x + 500, a.y + 500, {{0.0, 0xFFF2C8, 0.22}, {1.0, 0xFFF2C8, 0.0}});
        polygon(cr, {a, {a.x + 30, a.y}, {b.x + 700, b.y + 420}, {b.x + 380, b.y + 460}});
        cairo_fill(cr);
    }

    Paint::setLinear(cr, 0, 0, W, 0, {{0.0, 0xFFE0A0, 0.12}, {1.0, 0x6080A0, 0.06}});
    cairo_paint(cr);
    Paint::vignette(cr, W, H, 0.3);
}

// ---------------------------------------------------------------------------------------------
// A quiet street at night: a full moon, a row of houses with lit windows, utility wires and
// street lamps whose light pools on the pavement and shimmers on the wet road.

void ScenePainter::nightStreet(Canvas& canvas) {
    fitDesign(canvas);
    cairo_t* cr = canvas.cr();
    // Stars, clouds, town lights, houses, shrubs and the lamps' reflections take their draws in
    // that order.
    Random random(0x416E7);

    Paint::setLinear(cr, 0, 0, 0, 700, {{0.0, 0x070C24}, {0.5, 0x142450}, {1.0, 0x34507E}});
    cairo_paint(cr);
    for (int i = 0; i < 260; ++i) {
        const double x = random.range(0, W);
        const double y = random.range(0, 520);
        // About one star in ten is a large one. Just the chosen branch is evaluated, so a star
        // takes the same number of draws either way.
        const double r = random.chance(0.1) ? random.range(1.6, 2.6) : random.range(0.6, 1.4);
        // Stars fade towards the horizon: the last factor falls from 1 at the top to about 0.26 at
        // y = 520.
        Paint::setColor(cr, 0xFFFFFF, random.range(0.3, 0.9) * (1.0 - y / 700));
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    Paint::glow(cr, 1500, 180, 260, 0xC8D8FF, 0.35);
    // The gradient's inner circle sits 15 units up and to the left of the moon's centre, so the
    // disc is brightest there and looks round.
    Paint::setRadial(cr, 1485, 165, 5, 1500, 180, 58, {{0.0, 0xFFFDF0}, {1.0, 0xEDE6C8}});
    cairo_arc(cr, 1500, 180, 58, 0, 2 * M_PI);
    cairo_fill(cr);
    Paint::setColor(cr, 0xC8C0A0, 0.35);
    // Centre and radius of each spot. All stay inside the moon's radius of 58; the farthest, at
    // (1478, 200), reaches 29.7 + 7 = 36.7 from the centre.
    for (auto [cx, cy, r] :
         std::array<std::array<double, 3>, 4>{{{1482, 168, 12}, {1516, 196, 9}, {1508, 160, 6}, {1478, 200, 7}}}) {
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    // Thin night clouds across the moon.
    cloud(canvas, random, 1330, 250, 90, 0x5A6C98, 0x26345C, 0.55);
    cloud(canvas, random, 420, 180, 110, 0x4A5C88, 0x1E2A50, 0.45);

    // Distant hills with the lights of the town.
    Paint::setColor(cr, 0x1A2444);
    cairo_move_to(cr, 0, 560);
    // Two sine waves of unlike length add up to a ridge without an obvious repeat; it stays
    // between 480 and 600.
    for (double x = 0; x <= W; x += 40) cairo_line_to(cr, x, 540 - 40 * std::sin(x / 300) - 20 * std::sin(x / 97 + 1));
    cairo_line_to(cr, W, 700);
    cairo_line_to(cr, 0, 700);
    cairo_close_path(cr);
    cairo_fill(cr);
    for (int i = 0; i < 90; ++i) {
        const double alpha = random.range(0.4, 0.9);
        Paint::setColor(cr, random.chance(0.5) ? 0xFFD890 : 0xFFF2D0, alpha);
        const double radius = random.range(1, 2.2);
        const double cy = random.range(575, 640);
        const double cx = random.range(0, W);
        cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
        cairo_fill(cr);
    }

    // A row of houses.
    double x = -40;
    // Starts left of the canvas and goes on until a house would begin past the right edge, so the
    // houses at both ends may be cut off. Their number follows from the random widths and gaps.
    while (x < W) {
        const double w = random.range(220, 330);
        const double wallTop = random.range(430, 500);
        const double roofPeak = wallTop - random.range(60, 110);
        const std::uint32_t wallColor = Paint::mix(0x1C2238, 0x2E3552, random.next());
        Paint::setColor(cr, wallColor);
        // The front reaches down to 760, past the upper edge of the garden wall at 700, which is
        // painted later and hides its foot.
        cairo_rectangle(cr, x, wallTop, w, 760 - wallTop);
        cairo_fill(cr);
        Paint::setColor(cr, 0x111528);
        // About six in ten roofs come to a point; the others have a flat ridge 20 units lower.
        // Either way the eaves stick out at the sides and dip 4 units below the top of the wall,
        // so no gap shows between the two.
        if (random.chance(0.6)) {
            polygon(cr, {{x - 16, wallTop + 4}, {x + w / 2, roofPeak}, {x + w + 16, wallTop + 4}});
        } else {
            polygon(cr, {{x - 14, wallTop + 4},
                         {x + 24, roofPeak + 20},
                         {x + w - 24, roofPeak + 20},
                         {x + w + 14, wallTop + 4}});
        }
        cairo_fill(cr);
        // Windows: most warm and lit, some dark.
        for (int row = 0; row < 2; ++row) {
            // The limit leaves more than 10 units of wall to the right of a window 50 wide, and a
            // step of at least 80 keeps windows apart.
            for (double wx = x + 30; wx < x + w - 60; wx += random.range(80, 110)) {
                const double wy = wallTop + 40 + row * 120;
                if (wy > 680) continue;
                if (random.chance(0.65)) {
                    // The glow is centred on the window and painted first, so that it spreads on
                    // the wall while the pane stays clear.
                    Paint::glow(cr, wx + 25, wy + 30, 70, 0xFFC870, 0.25);
                    Paint::setLinear(cr, 0, wy, 0, wy + 60, {{0.0, 0xFFE3A0}, {1.0, 0xF2A852}});
                } else {
                    Paint::setColor(cr, 0x0C1022);
                }
                cairo_rectangle(cr, wx, wy, 50, 60);
                cairo_fill(cr);
                Paint::setColor(cr, 0x1A1E30);
                cairo_set_line_width(cr, 3);
                cairo_move_to(cr, wx + 25, wy);
                cairo_line_to(cr, wx + 25, wy + 60);
                cairo_move_to(cr, wx, wy + 30);
                cairo_line_to(cr, wx + 50, wy + 30);
                cairo_stroke(cr);
            }
        }
        x += w + random.range(10, 40);
    }
    // Low garden walls in front of the houses.
    Paint::setLinear(cr, 0, 700, 0, 770, {{0.0, 0x3A3E54}, {1.0, 0x242838}});
    cairo_rectangle(cr, 0, 700, W, 70);
    cairo_fill(cr);
    // The shrubs are centred just above the garden wall's upper edge and painted after it, so they
    // hang over it.
    foliage(canvas, random, 300, 690, 90, 0x0E1A20, 0x2C4A48, 14);
    foliage(canvas, random, 1240, 680, 110, 0x0E1A20, 0x2C4A48, 16);

    // A vending machine glowing by a wall.
    Paint::glow(cr, 1050, 700, 230, 0xBFE8FF, 0.35);
    // Ends at 770, where the pavement starts, so the machine stands on it.
    Paint::fillRect(cr, 990, 560, 120, 210, 0xE8F2F8);
    Paint::fillRect(cr, 1000, 575, 100, 110, 0xA8D8F0);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 5; ++col) {
            const std::uint32_t cans[] = {0xE85050, 0x3A8CE0, 0xF0C040, 0x50B070, 0xF08AB0};
            // The colours move on by two in each row, so no column shows one twice: the first
            // column takes entries 0, 2 and 4.
            Paint::setColor(cr, cans[(row * 2 + col) % 5]);
            Paint::roundedRect(cr, 1006 + col * 19, 584 + row * 34, 13, 24, 4);
            cairo_fill(cr);
        }
    }
    Paint::fillRect(cr, 1010, 720, 80, 24, 0x303848);

    // Pavement and road.
    Paint::setLinear(cr, 0, 770, 0, 830, {{0.0, 0x4A4E62}, {1.0, 0x363A4C}});
    cairo_rectangle(cr, 0, 770, W, 60);
    cairo_fill(cr);
    Paint::fillRect(cr, 0, 826, W, 10, 0x6A6E80);
    Paint::setLinear(cr, 0, 836, 0, H, {{0.0, 0x1E2232}, {1.0, 0x10121C}});
    cairo_rectangle(cr, 0, 836, W, H - 836);
    cairo_fill(cr);
    Paint::setColor(cr, 0xE8E8E0, 0.55);
    // Dashes of 120 with gaps of 100, gathered in one path for the fill below.
    for (double dx = 40; dx < W; dx += 220) cairo_rectangle(cr, dx, 958, 120, 8);
    cairo_fill(cr);

    // Utility poles and the sagging wires between them.
    const double poles[] = {150, 1350};
    for (double px : poles) {
        // The post ends at 830, the lower edge of the pavement; the wires below refer to the two
        // cross arms at 200 and 250.
        Paint::fillRect(cr, px - 12, 150, 24, 680, 0x1A1C28);
        Paint::fillRect(cr, px - 70, 200, 140, 10, 0x1A1C28);
        Paint::fillRect(cr, px - 50, 250, 100, 8, 0x1A1C28);
    }
    Paint::setColor(cr, 0x0E101A, 0.9);
    cairo_set_line_width(cr, 2.5);
    for (double offset : {-60.0, -20.0, 20.0, 60.0}) {
        // The outer two wires hang from the long upper arm, the inner two from the lower one: 204
        // and 254 lie within the thickness of the arms. Arms and wire heights must be changed
        // together.
        const double y0 = offset < -40 || offset > 40 ? 204 : 254;
        cairo_move_to(cr, poles[0] + offset, y0);
        // Both control points lie 120 below the ends, and a cubic curve covers three quarters of
        // that at its middle, so the wire sags by 90.
        cairo_curve_to(cr, 550, y0 + 120, 950, y0 + 120, poles[1] + offset, y0);
        cairo_move_to(cr, poles[1] + offset, y0);
        // The wires go on past both edges of the canvas, so that no loose end is seen.
        cairo_curve_to(cr, 1600, y0 + 80, 1800, y0 + 90, W + 20, y0 + 40);
        cairo_move_to(cr, -20, y0 + 40);
        cairo_curve_to(cr, 40, y0 + 60, 100, y0 + 20, poles[0] + offset, y0);
    }
    cairo_stroke(cr);

    // Street lamps: a curved arm, a bright head, a cone of light and a pool on the ground, and the
    // lamp's reflection streaking down the wet road.
    for (double lx : {620.0, 1650.0}) {
        Paint::fillRect(cr, lx - 8, 380, 16, 450, 0x202434);
        Paint::setColor(cr, 0x202434);
        cairo_set_line_width(cr, 12);
        cairo_move_to(cr, lx, 390);
        cairo_curve_to(cr, lx, 330, lx + 40, 320, lx + 90, 330);
        cairo_stroke(cr);
        Paint::setLinear(cr, 0, 340, 0, 790, {{0.0, 0xFFE8B0, 0.38}, {1.0, 0xFFE8B0, 0.04}});
        // The cone widens from 30 units at the head to 330 at the ground. Its gradient is almost
        // gone at the bottom, where the pool of light takes over.
        polygon(cr, {{lx + 76, 344}, {lx + 106, 344}, {lx + 260, 800}, {lx - 70, 800}});
        cairo_fill(cr);
        Paint::glow(cr, lx + 91, 342, 200, 0xFFDFA0, 0.55);
        Paint::setColor(cr, 0xFFF8E0);
        Paint::ellipse(cr, lx + 91, 340, 24, 9);
        cairo_fill(cr);
        cairo_save(cr);
        // A round glow flattened into a pool: it is stretched 3.2 times sideways, so a radius of
        // 80 reaches 256 to each side. Moving the origin there first keeps the scaling centred on
        // the pool, and the restore takes both back before the reflection is drawn.
        cairo_translate(cr, lx + 91, 800);
        cairo_scale(cr, 3.2, 1);
        Paint::glow(cr, 0, 0, 80, 0xFFE0A0, 0.4);
        cairo_restore(cr);
        // Sixteen strips from y = 860 to 1070 grow wider and fainter: the half width goes from 12
        // to 45, the opacity from 0.28 to about 0.02. A sideways shift of up to 6 breaks the edges
        // like ripples.
        for (int i = 0; i < 16; ++i) {
            const double ry = 860 + i * 14;
            const double spread = 12 + i * 2.2;
            Paint::setColor(cr, 0xFFD890, 0.28 * (1.0 - i / 16.0));
            cairo_rectangle(cr, lx + 91 - spread + random.range(-6, 6), ry, spread * 2, 5);
            cairo_fill(cr);
        }
    }
    Paint::vignette(cr, W, H, 0.5);
}

// ---------------------------------------------------------------------------------------------
// The seaside: a wide sky, the sea with the sun's glitter, a lighthouse on a green headland and a
// beach where the waves run up in lines of foam. Three lights of the day share the composition.

namespace {

// Everything about the seaside that depends on the light of the day. seaPalette fills it by
// position, so a field added or moved here must be matched in each of its rows; as most fields
// share one type, the compiler would not notice two swapped colours.
struct SeaPalette {
    std::uint32_t skyTop, skyMid, skyLow, horizon;
    std::uint32_t sun, sunGlow;
    double sunX, sunY, sunRadius;
    std::uint32_t seaFar, seaNear, glitter;
    std::uint32_t sand, sandWet, foam;
    std::uint32_t cloudLit, cloudShade;
    std::uint32_t cliff, grass, rock;
    // Upper limit for the opacity of the stars; zero leaves them out, along with their random
    // draws.
    double stars;
    bool lampLit;
};

SeaPalette seaPalette(ScenePainter::SeaLight light) {
    switch (light) {
        case ScenePainter::SeaLight::Afternoon:
            return {0x3B82D6, 0x72B0EC, 0xB8DCF6, 0xE4F2FA, 0xFFFBEA, 0xFFF4C0, 560,      180,
                    46,       0x2F78B8, 0x3FB0C8, 0xFFFFFF, 0xEBD3A4, 0xC8AA7C, 0xFFFFFF, 0xFFFFFF,
                    0xC4D6EA, 0x7A8A6A, 0x6CB04E, 0x8E8274, 0.0,      false};
        case ScenePainter::SeaLight::Sunset:
            // The sun's centre is at (820, 570) with a radius of 70, so the disc reaches 640 and
            // the sea, painted later from 600 down, cuts off its lower part.
            return {0x2C2E6A, 0x9A5A8E, 0xF08A62, 0xFFC878, 0xFFF0C0, 0xFFA050, 820,      570,
                    70,       0x5A4A86, 0xC87070, 0xFFD8A0, 0xD8A47C, 0x9A6E62, 0xFFE8D0, 0xFFC0A0,
                    0x8A5A8A, 0x4A3A54, 0x6A5A50, 0x5A4650, 0.15,     true};
        case ScenePainter::SeaLight::Twilight:
            // Here the sun's centre, at 610, is already below the horizon; with a radius of 40 a
            // cap of 30 units still shows.
            return {0x141A46, 0x3C3C7A, 0x9A6A9E, 0xF0A8A0, 0xFFE8D8, 0xF4A0A0, 900,      610,
                    40,       0x2A3468, 0x5A5C92, 0xFFD8E0, 0x9A8AA4, 0x6E6488, 0xF0E0F0, 0xD8A8C8,
                    0x4A3E78, 0x2E2A4C, 0x3C4A5A, 0x3A3450, 0.7,      true};
    }
    // Reached with a value that matches no case, which is then treated as the afternoon.
    return seaPalette(ScenePainter::SeaLight::Afternoon);
}

}  // namespace

// Shapes keep their coordinates in every light, while the palette supplies most colours, the sun
// and the lamp. The sun and the islands must be painted before the water, since the water hides
// what lies below the horizon.
void ScenePainter::seaside(Canvas& canvas, SeaLight light) {
    fitDesign(canvas);
    cairo_t* cr = canvas.cr();
    const SeaPalette p = seaPalette(light);
    // Adding the light's number gives each light its own clouds and gulls, the same in every run.
    // Reordering the enumeration would change the pictures.
    Random random(0x5EA5 + static_cast<int>(light));
    const double horizon = 600;

    Paint::setLinear(cr, 0, 0, 0, horizon, {{0.0, p.skyTop}, {0.45, p.skyMid}, {0.85, p.skyLow}, {1.0, p.horizon}});
    // Two units more than needed, so that no seam can open between sky and sea.
    cairo_rectangle(cr, 0, 0, W, horizon + 2);
    cairo_fill(cr);
    if (p.stars > 0) {
        for (int i = 0; i < 180; ++i) {
            const double y = random.range(0, horizon * 0.6);
            // The last factor falls to zero at y = 360, so the stars thin out well above the
            // horizon.
            Paint::setColor(cr, 0xFFFFFF, p.stars * random.range(0.3, 1.0) * (1.0 - y / (horizon * 0.6)));
            const double radius = random.range(0.6, 1.8);
            cairo_arc(cr, random.range(0, W), y, radius, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    }
    // Both glows scale with the sun: a radius of 70 gives 630 for the wide one and 175 for the
    // bright one.
    Paint::glow(cr, p.sunX, p.sunY, p.sunRadius * 9, p.sunGlow, 0.55);
    Paint::glow(cr, p.sunX, p.sunY, p.sunRadius * 2.5, p.sun, 0.8);
    Paint::setColor(cr, p.sun);
    cairo_arc(cr, p.sunX, p.sunY, p.sunRadius, 0, 2 * M_PI);
    cairo_fill(cr);

    // Cumulus over the sea, flatter and farther toward the horizon.
    for (int i = 0; i < 7; ++i) {
        const double y = random.range(140, 470);
        // Clouds shrink towards the horizon: y = 140 gives 40 + 126 = 166 and y = 470 gives 50.5,
        // before the jitter.
        const double size = 40 + (500 - y) * 0.35 + random.range(-10, 20);
        // The draw for x may stay in the call: it is the only one among the arguments, and cloud
        // takes its own after they have been evaluated.
        cloud(canvas, random, random.range(-50, W + 50), y, size, p.cloudLit, p.cloudShade, 0.9);
    }
    for (int i = 0; i < 6; ++i) {
        const double size = random.range(9, 20);
        const double y = random.range(200, 420);
        const double x = random.range(900, 1500);
        seagull(canvas, x, y, size, light == SeaLight::Afternoon ? 0x33465C : 0x2A2038);
    }

    // Far islands on the horizon.
    Paint::setColor(cr, Paint::mix(p.seaFar, p.skyLow, 0.4), 0.9);
    // Centred 4 units below the horizon, so the water covers the lower part and leaves low hills
    // with a flat foot.
    Paint::ellipse(cr, 300, horizon + 4, 240, 34);
    Paint::ellipse(cr, 520, horizon + 4, 120, 18);
    cairo_fill(cr);

    // The sea: deep at the horizon, clear near the shore, with glitter under the sun.
    Paint::setLinear(cr, 0, horizon, 0, 830, {{0.0, p.seaFar}, {1.0, p.seaNear}});
    cairo_rectangle(cr, 0, horizon, W, 240);
    cairo_fill(cr);
    Paint::setLinear(cr, 0, horizon, 0, horizon + 6, {{0.0, p.horizon, 0.7}, {1.0, p.horizon, 0.0}});
    cairo_rectangle(cr, 0, horizon, W, 6);
    cairo_fill(cr);
    for (int i = 0; i < 420; ++i) {
        // The power crowds the glints towards the horizon: a draw of 0.5 becomes about 0.33, which
        // puts the glint 80 units below the horizon instead of 119. From there on, depth widens,
        // lengthens and thickens them towards the shore.
        const double y = horizon + 4 + std::pow(random.next(), 1.6) * 230;
        const double depth = (y - horizon) / 230;
        const double spread = 80 + depth * 500;
        const double offset = random.range(-1, 1);
        // Multiplying two draws gathers the glints near the sun's column. The first has its own
        // name so that the order of the draws is fixed.
        const double gx = p.sunX + offset * random.range(0.2, 1.0) * spread;
        const double len = 6 + depth * 40 * random.range(0.4, 1.2);
        // 1 directly under the sun and 0 at the edge of the spread, so the opacity runs from 0.8
        // down to 0.2.
        const double nearSun = 1.0 - std::min(1.0, std::abs(gx - p.sunX) / spread);
        Paint::setColor(cr, p.glitter, 0.2 + 0.6 * nearSun);
        cairo_rectangle(cr, gx - len / 2, y, len, 1.5 + depth * 3);
        cairo_fill(cr);
    }
    for (int i = 0; i < 60; ++i) {
        const double y = horizon + 20 + random.next() * 210;
        Paint::setColor(cr, Paint::mix(p.seaFar, 0xFFFFFF, 0.3), 0.25);
        // The streaks are longer the nearer they are: 26 units at the far end, up to 89 close to
        // the shore.
        cairo_rectangle(cr, random.range(0, W), y, 20 + (y - horizon) * 0.3, 2);
        cairo_fill(cr);
    }

    // The headland with its lighthouse on the right.
    Paint::setColor(cr, p.rock);
    cairo_move_to(cr, 1400, 830);
    cairo_curve_to(cr, 1450, 640, 1520, 520, 1640, 480);
    cairo_line_to(cr, W, 450);
    cairo_line_to(cr, W, 860);
    cairo_close_path(cr);
    cairo_fill(cr);
    Paint::setLinear(cr, 1450, 0, W, 0, {{0.0, p.cliff, 0.0}, {1.0, p.cliff, 0.8}});
    // The same outline as the rock above, now with a colour that grows from transparent on the
    // left to 0.8 at the right edge. Both copies must be changed together, or one would stick out
    // from under the other.
    cairo_move_to(cr, 1400, 830);
    cairo_curve_to(cr, 1450, 640, 1520, 520, 1640, 480);
    cairo_line_to(cr, W, 450);
    cairo_line_to(cr, W, 860);
    cairo_close_path(cr);
    cairo_fill(cr);
    Paint::setColor(cr, p.grass);
    cairo_move_to(cr, 1590, 500);
    cairo_curve_to(cr, 1620, 470, 1700, 455, W, 440);
    cairo_line_to(cr, W, 480);
    cairo_curve_to(cr, 1760, 490, 1680, 500, 1590, 520);
    cairo_close_path(cr);
    cairo_fill(cr);
    // All parts of the lighthouse and its beam are offsets from these two values, so changing them
    // moves it as a whole.
    const double lhX = 1760;
    const double lhBase = 470;
    Paint::setLinear(cr, lhX - 40, 0, lhX + 40, 0, {{0.0, 0xF8F4EE}, {1.0, 0xC8C0C0}});
    polygon(cr, {{lhX - 38, lhBase}, {lhX + 38, lhBase}, {lhX + 26, lhBase - 240}, {lhX - 26, lhBase - 240}});
    cairo_fill(cr);
    Paint::setColor(cr, 0xD04848);
    for (int band = 0; band < 2; ++band) {
        const double y0 = lhBase - 50 - band * 90;
        // The tower's half width shrinks from 38 at the base to 26 at 240 units up, that is by 12
        // times the fraction of the height. Computing that fraction for both edges of a band makes
        // its sides follow the taper: the first starts at 50 / 240 = 0.21, with a half width of
        // 35.5.
        const double t0 = (lhBase - y0) / 240;
        const double t1 = (lhBase - y0 + 40) / 240;
        polygon(cr, {{lhX - 38 + 12 * t0, y0},
                     {lhX + 38 - 12 * t0, y0},
                     {lhX + 38 - 12 * t1, y0 - 40},
                     {lhX - 38 + 12 * t1, y0 - 40}});
        cairo_fill(cr);
    }
    // The gallery overlaps the top of the tower by 2 units and hides its edge; the lantern room
    // and the roof stand on it without a gap.
    Paint::fillRect(cr, lhX - 36, lhBase - 252, 72, 14, 0x3A3A44);
    Paint::fillRect(cr, lhX - 20, lhBase - 300, 40, 48, p.lampLit ? 0xFFF0B0 : 0xBFD8E8);
    Paint::setColor(cr, 0xC04040);
    polygon(cr, {{lhX - 28, lhBase - 300}, {lhX + 28, lhBase - 300}, {lhX, lhBase - 334}});
    cairo_fill(cr);
    if (p.lampLit) {
        Paint::glow(cr, lhX, lhBase - 276, 160, 0xFFE8A0, 0.7);
        Paint::setLinear(cr, lhX, 0, lhX - 900, 0, {{0.0, 0xFFF0C0, 0.35}, {1.0, 0xFFF0C0, 0.0}});
        // The beam opens from 12 units at the lamp to 140 at its far end, where the gradient has
        // reached zero, so the cut does not show.
        polygon(cr, {{lhX, lhBase - 282}, {lhX - 900, lhBase - 360}, {lhX - 900, lhBase - 220}, {lhX, lhBase - 270}});
        cairo_fill(cr);
    }

    // Beach: wet sand along the water, foam lines, dry sand toward us.
    Paint::setLinear(cr, 0, 800, 0, H, {{0.0, p.sandWet}, {0.2, p.sand}, {1.0, Paint::mix(p.sand, 0x000000, 0.12)}});
    cairo_move_to(cr, 0, 820);
    // Two sine waves give an uneven waterline around 815; the area below it is closed along the
    // bottom edge and painted over the water.
    for (double x = 0; x <= W; x += 30) cairo_line_to(cr, x, 815 + 18 * std::sin(x / 210) + 8 * std::sin(x / 67));
    cairo_line_to(cr, W, H);
    cairo_line_to(cr, 0, H);
    cairo_close_path(cr);
    cairo_fill(cr);
    for (int line = 0; line < 4; ++line) {
        // Lines at 800, 816, 832 and 848 grow thinner and fainter, from width 5 and opacity 0.75
        // to 2 and 0.3. The line number also enters the wave lengths and phases, so the lines do
        // not run parallel.
        const double base = 800 + line * 16;
        Paint::setColor(cr, p.foam, 0.75 - line * 0.15);
        cairo_set_line_width(cr, 5 - line);
        cairo_move_to(cr, 0, base);
        for (double x = 0; x <= W; x += 20)
            cairo_line_to(cr, x,
                          base + 14 * std::sin(x / (150 + line * 30) + line * 1.7) + 6 * std::sin(x / 43 + line));
        cairo_stroke(cr);
    }
    // Breakwater posts and pebbles.
    for (int i = 0; i < 7; ++i) {
        // Each post stands 70 further right, has its foot 10 lower and is 8 shorter than the one
        // before: from 120 tall at 860 to 72 tall at 920.
        const double px = 120 + i * 70;
        const double ph = 120 - i * 8;
        const double py = 860 + i * 10;
        Paint::setLinear(cr, px, 0, px + 26, 0, {{0.0, 0x8A6A4C}, {1.0, 0x5A4030}});
        Paint::roundedRect(cr, px, py - ph, 26, ph, 6);
        cairo_fill(cr);
    }
    for (int i = 0; i < 50; ++i) {
        const double y = random.range(880, H);
        Paint::setColor(cr, Paint::mix(p.sand, 0x6A5A50, random.range(0.2, 0.5)), 0.8);
        // Pebbles grow towards the bottom edge with y / 900: at y = 990 they are a tenth larger
        // than their draw.
        const double ry = random.range(2, 4) * y / 900;
        const double rx = random.range(3, 8) * y / 900;
        Paint::ellipse(cr, random.range(0, W), y, rx, ry);
        cairo_fill(cr);
    }
    // A shell in the foreground.
    Paint::setColor(cr, Paint::mix(0xFFE8E0, p.sand, 0.2));
    cairo_move_to(cr, 1180, 1010);
    cairo_curve_to(cr, 1150, 960, 1230, 940, 1250, 985);
    cairo_curve_to(cr, 1240, 1000, 1200, 1012, 1180, 1010);
    cairo_fill(cr);
    Paint::setColor(cr, Paint::mix(0xC89A8A, p.sand, 0.2));
    cairo_set_line_width(cr, 2);
    for (int r = 0; r < 4; ++r) {
        cairo_move_to(cr, 1185, 1006);
        // The ribs fan out from one point. The last term is 9, 3, 3 and 9, so the outer ribs end
        // lower than the inner ones, along a rounded rim.
        cairo_line_to(cr, 1170 + r * 22, 962 + std::abs(r - 1.5) * 6);
    }
    cairo_stroke(cr);

    if (light != SeaLight::Afternoon) {
        // The wash also dims the colours that do not come from the palette, such as the lighthouse
        // and the posts, and so fits them to the evening.
        Paint::setLinear(cr, 0, 0, 0, H, {{0.0, p.skyTop, 0.15}, {1.0, 0x201030, 0.25}});
        cairo_paint(cr);
    }
    Paint::vignette(cr, W, H, light == SeaLight::Afternoon ? 0.25 : 0.45);
}

// The seaside has to come first because it covers the whole canvas. Its vignette is already on the
// picture by then, so the band and the lights added here are not darkened by it.
void ScenePainter::menu(Canvas& canvas) {
    seaside(canvas, SeaLight::Twilight);
    fitDesign(canvas);
    cairo_t* cr = canvas.cr();
    Random random(0x3E4F);
    // A calm band through the middle where the buttons sit, and drifting lights around it.
    Paint::setLinear(cr, 0, 0, 0, H,
                     {{0.0, 0x101030, 0.0}, {0.45, 0x101030, 0.25}, {0.6, 0x101030, 0.25}, {1.0, 0x101030, 0.0}});
    cairo_paint(cr);
    for (int i = 0; i < 40; ++i) {
        const double x = random.range(0, W);
        const double y = random.range(0, H);
        const double r = random.range(6, 34);
        const std::uint32_t color = random.chance(0.5) ? 0xFFD8E8 : 0xFFF0C8;
        // A halo of twice r with a disc of 0.6 * r inside: r = 20 gives 40 and 12. Both share one
        // colour, but each has its own random opacity.
        Paint::glow(cr, x, y, r * 2, color, random.range(0.15, 0.4));
        Paint::setColor(cr, color, random.range(0.1, 0.25));
        cairo_arc(cr, x, y, r * 0.6, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

}  // namespace tools
