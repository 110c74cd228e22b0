// One entry of a Graphics command list, as the renderer reads it.
//
// How a list is read, in order:
// - BeginFill starts a fill of `color` (0xRRGGBB) at `alpha`; a fill already open is filled
//   first. Every path drawn until EndFill, the next BeginFill or the end of the list belongs to
//   it and is filled with the even-odd rule. A fill still open at the end of the list is filled
//   as if EndFill followed.
// - EndFill closes the open MoveTo/LineTo path back to its first point and fills the fill's paths.
// - LineStyle sets the outline for what follows: width args[0], `color`, `alpha`. A NaN width
//   means no outline. Outlines are stroked along every later LineTo segment and shape.
// - MoveTo (args x, y) starts a new open path; LineTo (x, y) adds a segment from the pen. The
//   pen starts at (0, 0) and is where the last MoveTo or LineTo left it.
// - Rect (x, y, w, h), RoundRect (x, y, w, h, ellipseWidth, ellipseHeight) and Ellipse (x, y,
//   w, h: the bounding box) are closed paths of their own. Circles are stored as Ellipse.
//   Widths and heights are never negative. Shapes do not move the pen.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

struct GraphicsCommand {
    enum class Kind : uint8_t { BeginFill, EndFill, LineStyle, MoveTo, LineTo, Rect, RoundRect, Ellipse };

    Kind kind;
    std::array<double, 6> args{};
    uint32_t color = 0;
    double alpha = 1;
};

}  // namespace platform
