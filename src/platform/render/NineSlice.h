// The piecewise mapping of a nine-slice grid: how a vertex of a drawing moves when the drawing is
// scaled with a grid in place.
//
// On each axis the drawing's box [min, max] is cut by the grid into a leading margin, the middle
// and a trailing margin. Scaled by `s`, the box becomes [min·s, max·s]; the margins keep their
// size and the middle takes what is left. When the scaled box is too small even for the margins,
// the margins shrink in proportion and the middle vanishes. A grid that leaves the middle empty
// on an axis gives plain scaling on that axis.
//
// The mapping moves vertices and curve control points; the segments between them stay straight
// (or the same Bezier curves), so a rounded corner that lies in a corner cell keeps its shape.
#pragma once

#include "platform/display/Point.h"
#include "platform/display/Rect.h"

#include <optional>

namespace platform {

class NineSlice {
public:
    // `content`: the drawing's box in its own space; `grid`: the node's grid in the same space;
    // `scaleX`/`scaleY`: the node's scale magnitudes (positive). Nothing when either box is empty.
    static std::optional<NineSlice> make(const Rect& content, const Rect& grid, double scaleX, double scaleY);

    // A point of the unscaled drawing to its place in the scaled drawing.
    Point map(Point p) const { return {_x.map(p.x), _y.map(p.y)}; }

private:
    struct Axis {
        double min = 0;     // the content's start, unscaled
        double max = 0;     // the content's end, unscaled
        double low = 0;     // grid start, inside [min, max]
        double high = 0;    // grid end, inside [low, max]
        double scale = 1;   // the axis' scale
        double margin = 1;  // how much the margins are scaled: 1 unless the box is too small
        double middle = 0;  // how much the middle is scaled
        bool plain = true;

        static Axis make(double min, double max, double gridMin, double gridMax, double scale);
        double map(double v) const;
    };

    NineSlice(Axis x, Axis y) : _x(x), _y(y) {}

    Axis _x;
    Axis _y;
};

}  // namespace platform
