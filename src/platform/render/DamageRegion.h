// The part of a frame to repaint, kept as a grid of TILE × TILE pixel tiles.
//
// A frame is always drawn tile by tile, each tile clipped to itself, whether by damage or whole:
// cairo's antialiasing under a clip depends on the clip's extent, so drawing each pixel under
// the same tile clip every time is what makes a frame repainted in parts hold exactly the pixels
// of a frame drawn whole. A damaged rectangle marks every tile it touches, clipped to the frame
// whatever its coordinates (a NaN edge marks the whole frame); when most tiles are marked, all
// are, since one pass over everything costs less than picking.
#pragma once

#include "platform/display/Rect.h"

#include <cstddef>
#include <vector>

namespace platform {

class DamageRegion {
public:
    static constexpr int TILE = 128;
    // Above this share of the frame's tiles, every tile is repainted.
    static constexpr double WHOLE_FRAME_SHARE = 0.6;

    DamageRegion(int width, int height);

    void add(const Rect& r);
    void addWholeFrame();
    bool empty() const { return _marked == 0; }

    // The damaged tiles, clipped to the frame, row by row.
    std::vector<Rect> tiles() const;
    // The same area as a few rectangles: runs of tiles along a row, joined with the runs below
    // that span the same columns.
    std::vector<Rect> rectangles() const;

    // `r` rounded outwards to whole pixels and clipped to `frame`; {} when nothing is left, the
    // frame itself when an edge is NaN.
    static Rect clipToFrame(const Rect& r, const Rect& frame);

private:
    bool marked(int column, int row) const { return _tiles[static_cast<size_t>(row * _columns + column)]; }
    Rect tileRect(int column, int row, int columns = 1, int rows = 1) const;
    bool wholeFrame() const;

    int _width;
    int _height;
    int _columns;
    int _rows;
    std::vector<bool> _tiles;
    int _marked = 0;
};

}  // namespace platform
