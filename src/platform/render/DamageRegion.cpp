/*
 * Marks the tiles that damaged rectangles touch and turns the marks back into pixel rectangles.
 * add() passes a rectangle through clipToFrame() before it computes tile indices, and _marked
 * counts the set flags, so emptiness and the whole-frame share are known without a scan. tiles()
 * and rectangles() both consult wholeFrame(), so they cover the same area.
 */
#include "platform/render/DamageRegion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

// Sizes round up to whole tiles: a width of 300 gives (300 + 127) / 128 = 3 columns, the last 44
// pixels wide. A zero or negative size gives no tiles.
DamageRegion::DamageRegion(int width, int height)
    : _width(std::max(width, 0)),
      _height(std::max(height, 0)),
      _columns((_width + TILE - 1) / TILE),
      _rows((_height + TILE - 1) / TILE),
      _tiles(static_cast<size_t>(_columns) * static_cast<size_t>(_rows), false) {}

Rect DamageRegion::clipToFrame(const Rect& r, const Rect& frame) {
    // Edges are taken apart before any arithmetic, so infinite coordinates clip instead of
    // turning into NaN widths.
    constexpr double inf = std::numeric_limits<double>::infinity();
    double l = r.x, t = r.y;
    double right = std::isinf(r.width) ? inf : r.x + r.width;
    double bottom = std::isinf(r.height) ? inf : r.y + r.height;
    if (std::isinf(r.width) && std::isinf(r.x)) l = -inf;
    if (std::isinf(r.height) && std::isinf(r.y)) t = -inf;
    // Left to the comparisons below, a NaN edge would come out as {} and the damage would be lost.
    if (std::isnan(l) || std::isnan(t) || std::isnan(right) || std::isnan(bottom)) return frame;
    l = std::max(std::floor(l), frame.left());
    t = std::max(std::floor(t), frame.top());
    right = std::min(std::ceil(right), frame.right());
    bottom = std::min(std::ceil(bottom), frame.bottom());
    if (!(right > l && bottom > t)) return {};
    return {l, t, right - l, bottom - t};
}

void DamageRegion::add(const Rect& r) {
    // A NaN x or y is let through even if the rectangle counts as empty, so that clipToFrame()
    // answers with the whole frame.
    if (r.isEmpty() && !std::isnan(r.x) && !std::isnan(r.y)) return;
    Rect clipped = clipToFrame(r, {0, 0, double(_width), double(_height)});
    if (clipped.isEmpty()) return;
    // The right and bottom edges are exclusive, hence the - 1: a right edge of 128 ends in column
    // 0, one of 129 in column 1.
    const int c0 = static_cast<int>(clipped.left()) / TILE, c1 = (static_cast<int>(clipped.right()) - 1) / TILE;
    const int r0 = static_cast<int>(clipped.top()) / TILE, r1 = (static_cast<int>(clipped.bottom()) - 1) / TILE;
    for (int row = r0; row <= r1; ++row)
        for (int column = c0; column <= c1; ++column) {
            const size_t i = static_cast<size_t>(row * _columns + column);
            // Overlapping rectangles must not count a tile twice, or _marked would reach the share
            // too early.
            if (_tiles[i]) continue;
            _tiles[i] = true;
            ++_marked;
        }
}

void DamageRegion::addWholeFrame() {
    std::fill(_tiles.begin(), _tiles.end(), true);
    _marked = static_cast<int>(_tiles.size());
}

bool DamageRegion::wholeFrame() const {
    // Of 12 tiles 8 are enough and 7 are not, the limit being 7.2. The first test keeps a frame
    // without tiles from counting as whole.
    return _marked > 0 && _marked >= WHOLE_FRAME_SHARE * static_cast<double>(_tiles.size());
}

Rect DamageRegion::tileRect(int column, int row, int columns, int rows) const {
    const int x = column * TILE, y = row * TILE;
    const int w = std::min((column + columns) * TILE, _width) - x;
    const int h = std::min((row + rows) * TILE, _height) - y;
    return {double(x), double(y), double(w), double(h)};
}

std::vector<Rect> DamageRegion::tiles() const {
    std::vector<Rect> out;
    const bool all = wholeFrame();
    for (int row = 0; row < _rows; ++row)
        for (int column = 0; column < _columns; ++column)
            if (all || marked(column, row)) out.push_back(tileRect(column, row));
    return out;
}

std::vector<Rect> DamageRegion::rectangles() const {
    if (empty()) return {};
    if (wholeFrame()) return {tileRect(0, 0, _columns, _rows)};
    struct Run {
        int column, columns, row, rows;
    };
    std::vector<Run> open;  // runs that may still grow downwards
    std::vector<Rect> out;
    for (int row = 0; row < _rows; ++row) {
        std::vector<Run> next;
        for (int column = 0; column < _columns;) {
            if (!marked(column, row)) {
                ++column;
                continue;
            }
            int end = column;
            while (end < _columns && marked(end, row)) ++end;
            Run run{column, end - column, row, 1};
            auto above = std::find_if(open.begin(), open.end(),
                                      [&](const Run& r) { return r.column == run.column && r.columns == run.columns; });
            if (above != open.end()) {
                run = *above;
                ++run.rows;
                open.erase(above);
            }
            next.push_back(run);
            column = end;
        }
        // What is left in `open` found no match in this row and cannot grow. Two tiles side by
        // side in rows 0 and 1, then one tile in row 2, give a 2 × 2 and a 1 × 1 rectangle.
        for (const Run& r : open) out.push_back(tileRect(r.column, r.row, r.columns, r.rows));
        open = std::move(next);
    }
    for (const Run& r : open) out.push_back(tileRect(r.column, r.row, r.columns, r.rows));
    return out;
}

}  // namespace platform
