/*
 * Records drawing calls as a command list and answers bounds and hit questions by replaying it.
 * Calls with unusable numbers are dropped before they reach push, which appends the command and
 * marks the owner for repainting. Fill, line style and pen position are stored nowhere else: each
 * replay rebuilds them from the first command on, so order carries meaning and clear resets them
 * all. bounds counts fills and outlines, hitTest only filled areas; neither looks at opacity, so a
 * fill with alpha 0 still counts.
 */
#include "platform/display/Graphics.h"

#include "platform/display/DisplayNode.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace platform {

namespace {

using Kind = GraphicsCommand::Kind;

bool allFinite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

GraphicsCommand shape(Kind kind, double x, double y, double w, double h, double ew = 0, double eh = 0) {
    // Stored with a non-negative size so that readers need not normalise.
    Rect r = Rect{x, y, w, h}.normalized();
    return {kind, {r.x, r.y, r.width, r.height, std::fabs(ew), std::fabs(eh)}, 0, 1};
}

Rect shapeRect(const GraphicsCommand& c) { return {c.args[0], c.args[1], c.args[2], c.args[3]}; }

// The corner-aware point test of the three closed shapes.
bool insideShape(const GraphicsCommand& c, double px, double py) {
    Rect r = shapeRect(c);
    if (!r.contains(px, py)) return false;
    if (c.kind == Kind::Rect) return true;
    double rx, ry;
    double cx, cy;
    if (c.kind == Kind::Ellipse) {
        rx = r.width / 2;
        ry = r.height / 2;
        cx = r.x + rx;
        cy = r.y + ry;
    } else {
        // Capping at the box size keeps opposite corners from overlapping: a 100 by 40 box with 60
        // by 60 ellipses gets radii 30 and 20.
        rx = std::min(c.args[4], r.width) / 2;
        ry = std::min(c.args[5], r.height) / 2;
        // Without a radius the corners are square, and the divisions below would be by zero.
        if (rx <= 0 || ry <= 0) return true;
        // Only the four corner cells are rounded; find the centre of the corner's ellipse.
        bool left = px < r.x + rx;
        bool right = px > r.right() - rx;
        bool top = py < r.y + ry;
        bool bottom = py > r.bottom() - ry;
        if (!((left || right) && (top || bottom))) return true;
        cx = left ? r.x + rx : r.right() - rx;
        cy = top ? r.y + ry : r.bottom() - ry;
    }
    double dx = (px - cx) / rx;
    double dy = (py - cy) / ry;
    return dx * dx + dy * dy <= 1;
}

// Even-odd (crossing number) test of a closed polygon.
bool insidePolygon(const std::vector<Point>& poly, double px, double py) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Point& a = poly[i];
        const Point& b = poly[j];
        // Testing both ends with the same > skips horizontal edges, so b.y - a.y is never 0 in the
        // division, and puts a corner level with the point on one side only. For (5, 5) in a
        // square from 0 to 10, only the edge at x = 10 lies to the right: one flip, inside.
        if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

struct Extent {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // Tells an empty extent from one at the origin; without it a shape at (50, 50) would be
    // stretched back to (0, 0).
    bool any = false;

    void add(double x, double y) {
        if (!any) {
            minX = maxX = x;
            minY = maxY = y;
            any = true;
            return;
        }
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    void add(const Rect& r, double grow) {
        add(r.x - grow, r.y - grow);
        add(r.right() + grow, r.bottom() + grow);
    }
};

}  // namespace

void Graphics::push(const GraphicsCommand& c) {
    _commands.push_back(c);
    _owner->markDirty();
}

void Graphics::clear() {
    if (_commands.empty()) return;
    _commands.clear();
    _owner->markDirty();
}

void Graphics::beginFill(uint32_t rgb, double alpha) {
    if (std::isnan(alpha)) return;
    push({Kind::BeginFill, {}, rgb & 0xFFFFFF, std::clamp(alpha, 0.0, 1.0)});
}

void Graphics::endFill() { push({Kind::EndFill, {}, 0, 1}); }

void Graphics::lineStyle(double thickness, uint32_t rgb, double alpha) {
    if (std::isinf(thickness) || std::isnan(alpha)) return;
    // NaN stays NaN: it is the "no outline" mark readers look for.
    double width = std::isnan(thickness) ? thickness : std::max(thickness, 0.0);
    push({Kind::LineStyle, {width}, rgb & 0xFFFFFF, std::clamp(alpha, 0.0, 1.0)});
}

void Graphics::moveTo(double x, double y) {
    if (!allFinite({x, y})) return;
    push({Kind::MoveTo, {x, y}, 0, 1});
}

void Graphics::lineTo(double x, double y) {
    if (!allFinite({x, y})) return;
    push({Kind::LineTo, {x, y}, 0, 1});
}

void Graphics::drawRect(double x, double y, double width, double height) {
    if (!allFinite({x, y, width, height})) return;
    push(shape(Kind::Rect, x, y, width, height));
}

void Graphics::drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                             double ellipseHeight) {
    // NaN here means the same as the width. It has to be replaced before the finite test, which
    // would drop the call.
    if (std::isnan(ellipseHeight)) ellipseHeight = ellipseWidth;
    if (!allFinite({x, y, width, height, ellipseWidth, ellipseHeight})) return;
    push(shape(Kind::RoundRect, x, y, width, height, ellipseWidth, ellipseHeight));
}

void Graphics::drawEllipse(double x, double y, double width, double height) {
    if (!allFinite({x, y, width, height})) return;
    push(shape(Kind::Ellipse, x, y, width, height));
}

void Graphics::drawCircle(double x, double y, double radius) {
    if (!allFinite({x, y, radius})) return;
    // A negative radius counts by its size: centre (50, 50) and radius -20 give the box at (30,
    // 30), 40 by 40.
    double r = std::fabs(radius);
    push(shape(Kind::Ellipse, x - r, y - r, 2 * r, 2 * r));
}

Rect Graphics::bounds() const {
    Extent extent;
    bool filling = false;
    double lineWidth = std::nan("");
    Point pen;
    for (const GraphicsCommand& c : _commands) {
        // Taken before the switch, so a LineStyle command affects only the commands after it.
        bool stroked = !std::isnan(lineWidth);
        double grow = stroked ? lineWidth / 2 : 0;
        switch (c.kind) {
            case Kind::BeginFill: filling = true; break;
            case Kind::EndFill: filling = false; break;
            case Kind::LineStyle: lineWidth = c.args[0]; break;
            case Kind::MoveTo: pen = {c.args[0], c.args[1]}; break;
            case Kind::LineTo: {
                Point to{c.args[0], c.args[1]};
                if (filling || stroked) {
                    extent.add(Rect{std::min(pen.x, to.x), std::min(pen.y, to.y), std::fabs(to.x - pen.x),
                                    std::fabs(to.y - pen.y)},
                               grow);
                }
                pen = to;
                break;
            }
            case Kind::Rect:
            case Kind::RoundRect:
            case Kind::Ellipse:
                if (filling || stroked) extent.add(shapeRect(c), grow);
                break;
        }
    }
    if (!extent.any) return {};
    return {extent.minX, extent.minY, extent.maxX - extent.minX, extent.maxY - extent.minY};
}

bool Graphics::hitTest(double x, double y) const {
    bool filling = false;
    bool parity = false;  // inside an odd number of the current fill's closed paths
    std::vector<Point> path;
    Point pen;
    auto closePath = [&] {
        // Fewer than three points enclose no area. The closing edge is not stored; insidePolygon
        // joins the end to the start.
        if (path.size() >= 3 && insidePolygon(path, x, y)) parity = !parity;
        path.clear();
    };
    // Ends the current fill; true when the point lies inside it.
    auto finishFill = [&] {
        closePath();
        bool hit = filling && parity;
        filling = false;
        parity = false;
        return hit;
    };
    for (const GraphicsCommand& c : _commands) {
        switch (c.kind) {
            case Kind::BeginFill:
                // Each fill is judged alone, so overlapping fills do not cancel out, and the first
                // that covers the point settles the answer.
                if (finishFill()) return true;
                filling = true;
                break;
            case Kind::EndFill:
                if (finishFill()) return true;
                break;
            case Kind::LineStyle: break;
            case Kind::MoveTo:
                pen = {c.args[0], c.args[1]};
                if (filling) {
                    closePath();
                    path.push_back(pen);
                }
                break;
            case Kind::LineTo:
                if (filling) {
                    // A path may start without moveTo; its first corner is then where the pen
                    // stands, even if it got there before the fill began.
                    if (path.empty()) path.push_back(pen);
                    path.push_back({c.args[0], c.args[1]});
                }
                pen = {c.args[0], c.args[1]};
                break;
            case Kind::Rect:
            case Kind::RoundRect:
            case Kind::Ellipse:
                // Shapes share the parity with the paths of their fill, so overlaps cut holes:
                // with a 100 by 100 rectangle at (0, 0) and a circle of radius 20 round (50, 50),
                // the centre flips twice and misses, while (5, 5) flips once and hits.
                if (filling && insideShape(c, x, y)) parity = !parity;
                break;
        }
    }
    // An unfinished fill closes itself.
    return finishFill();
}

}  // namespace platform
