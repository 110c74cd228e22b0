/*
 * Replays a list of drawing commands onto a cairo context. CommandReader gathers geometry into one
 * fill path and a list of outlines, and draws nothing until a fill begins, a fill ends or the
 * commands run out; then the fill is painted first and the outlines over it. Paths stay in the
 * commands' own coordinates and go through the optional grid point by point as they are handed to
 * cairo. paint() must call finish() after the last command, or what was gathered since the last
 * flush would not appear.
 */
#include "platform/render/GraphicsPainter.h"

#include "platform/display/Graphics.h"
#include "platform/render/NineSlice.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// Control-point distance of a cubic Bezier quarter ellipse.
constexpr double KAPPA = 0.5522847498307936;

// Move and Line use p[0] alone, Curve its two control points and then the end point, Close none.
struct PathOp {
    enum class Kind : uint8_t { Move, Line, Curve, Close };
    Kind kind;
    Point p[3];
};

class Path {
public:
    void moveTo(Point p) { _ops.push_back({PathOp::Kind::Move, {p}}); }
    void lineTo(Point p) { _ops.push_back({PathOp::Kind::Line, {p}}); }
    void curveTo(Point c1, Point c2, Point p) { _ops.push_back({PathOp::Kind::Curve, {c1, c2, p}}); }
    void close() { _ops.push_back({PathOp::Kind::Close, {}}); }
    bool empty() const { return _ops.empty(); }
    void clear() { _ops.clear(); }

    void rect(double x, double y, double w, double h) {
        moveTo({x, y});
        lineTo({x + w, y});
        lineTo({x + w, y + h});
        lineTo({x, y + h});
        close();
    }

    // The radii are half the ellipse size, held to half the sides: a 100 × 20 rectangle with a 40
    // × 40 ellipse gets rx 20 and ry 10, so its left and right sides have no straight part. A
    // zero, negative or NaN ellipse size gives square corners.
    void roundRect(double x, double y, double w, double h, double ellipseWidth, double ellipseHeight) {
        double rx = std::min(ellipseWidth / 2, w / 2);
        double ry = std::min(ellipseHeight / 2, h / 2);
        if (!(rx > 0) || !(ry > 0)) return rect(x, y, w, h);
        double kx = rx * KAPPA;
        double ky = ry * KAPPA;
        double r = x + w;
        double b = y + h;
        moveTo({x + rx, y});
        lineTo({r - rx, y});
        curveTo({r - rx + kx, y}, {r, y + ry - ky}, {r, y + ry});
        lineTo({r, b - ry});
        curveTo({r, b - ry + ky}, {r - rx + kx, b}, {r - rx, b});
        lineTo({x + rx, b});
        curveTo({x + rx - kx, b}, {x, b - ry + ky}, {x, b - ry});
        lineTo({x, y + ry});
        curveTo({x, y + ry - ky}, {x + rx - kx, y}, {x + rx, y});
        close();
    }

    // (x, y) is the corner of the bounding box, not the centre. With w = 100 the horizontal
    // control distance is 50 × KAPPA, about 27.6.
    void ellipse(double x, double y, double w, double h) {
        double rx = w / 2;
        double ry = h / 2;
        double cx = x + rx;
        double cy = y + ry;
        double kx = rx * KAPPA;
        double ky = ry * KAPPA;
        moveTo({cx + rx, cy});
        curveTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
        curveTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
        curveTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
        curveTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
        close();
    }

    // Replaces cairo's current path with this one.
    void emit(cairo_t* cr, const NineSlice* grid) const {
        cairo_new_path(cr);
        // Curves are mapped by their control points and lines by their ends, without subdivision,
        // so a line crossing the grid stays straight.
        auto at = [grid](Point p) { return grid ? grid->map(p) : p; };
        for (const PathOp& op : _ops) {
            switch (op.kind) {
                case PathOp::Kind::Move: {
                    Point p = at(op.p[0]);
                    cairo_move_to(cr, p.x, p.y);
                    break;
                }
                case PathOp::Kind::Line: {
                    Point p = at(op.p[0]);
                    cairo_line_to(cr, p.x, p.y);
                    break;
                }
                case PathOp::Kind::Curve: {
                    Point a = at(op.p[0]), b = at(op.p[1]), c = at(op.p[2]);
                    cairo_curve_to(cr, a.x, a.y, b.x, b.y, c.x, c.y);
                    break;
                }
                case PathOp::Kind::Close: cairo_close_path(cr); break;
            }
        }
    }

private:
    std::vector<PathOp> _ops;
};

// Bits of `rgb` above the low 24 are ignored: 0xFF8000 gives red 1, green about 0.502 and blue 0.
void setSource(cairo_t* cr, uint32_t rgb, double alpha) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                          std::clamp(alpha, 0.0, 1.0));
}

struct Outline {
    double width;
    uint32_t color;
    double alpha;
    Path path;
};

// Walks the commands, keeping the open fill's path and the outlines drawn since the last flush.
class CommandReader {
public:
    CommandReader(cairo_t* cr, double alpha, const NineSlice* grid) : _cr(cr), _alpha(alpha), _grid(grid) {}

    void read(const GraphicsCommand& c) {
        using Kind = GraphicsCommand::Kind;
        const auto& a = c.args;
        switch (c.kind) {
            case Kind::BeginFill:
                // Painting the previous fill and its outlines now keeps them beneath the new one.
                finishFill();
                _fillOpen = true;
                _fillColor = c.color;
                _fillAlpha = c.alpha;
                break;
            case Kind::EndFill: finishFill(); break;
            case Kind::LineStyle:
                // A NaN, infinite or negative width turns outlining off; outlines already gathered
                // still wait for the next flush.
                _outlineOn = std::isfinite(a[0]) && a[0] >= 0;
                if (_outlineOn) _outlines.push_back({a[0], c.color, c.alpha, {}});
                // The new path is empty, so its first line has to begin with a move to the pen,
                // even in the middle of a subpath.
                _outlineNeedsMove = true;
                break;
            case Kind::MoveTo:
                _pen = _start = {a[0], a[1]};
                _subpathOpen = true;
                if (_fillOpen) _fill.moveTo(_pen);
                if (_outlineOn) _outlines.back().path.moveTo(_pen);
                _outlineNeedsMove = false;
                break;
            case Kind::LineTo: lineTo({a[0], a[1]}); break;
            case Kind::Rect: shape([&](Path& p) { p.rect(a[0], a[1], a[2], a[3]); }); break;
            case Kind::RoundRect: shape([&](Path& p) { p.roundRect(a[0], a[1], a[2], a[3], a[4], a[5]); }); break;
            case Kind::Ellipse: shape([&](Path& p) { p.ellipse(a[0], a[1], a[2], a[3]); }); break;
        }
    }

    // A fill still open at the end is filled as if EndFill followed.
    void finish() { finishFill(); }

private:
    void lineTo(Point p) {
        if (!_subpathOpen) {
            // Continues from the pen: (0, 0) at first, else where the last MoveTo/LineTo left it.
            _start = _pen;
            _subpathOpen = true;
            if (_fillOpen) _fill.moveTo(_pen);
            _outlineNeedsMove = true;
        }
        if (_fillOpen) _fill.lineTo(p);
        if (_outlineOn) {
            Path& outline = _outlines.back().path;
            if (_outlineNeedsMove) outline.moveTo(_pen);
            outline.lineTo(p);
            _outlineNeedsMove = false;
        }
        _pen = p;
    }

    template <class Draw>
    void shape(Draw draw) {
        if (_fillOpen) draw(_fill);
        if (_outlineOn) draw(_outlines.back().path);
        // The shape is a subpath of its own, so a LineTo after it must open a new one from the
        // pen, which the shape leaves unmoved.
        _subpathOpen = false;
        _outlineNeedsMove = true;
    }

    void finishFill() {
        // With a fill open, MoveTo (0, 0), LineTo (10, 0), LineTo (10, 10) gets a last edge back
        // to (0, 0) here. Without one the line is left open.
        if (_fillOpen && _subpathOpen && !(_pen == _start)) {
            // Ending a fill closes its open path; the closing edge is outlined like any other.
            Point start = _start;
            lineTo(start);
        }
        if (_fillOpen && !_fill.empty()) {
            _fill.emit(_cr, _grid);
            // Shapes in one fill cut holes where they overlap: a rectangle inside another leaves
            // the inner one unpainted.
            cairo_set_fill_rule(_cr, CAIRO_FILL_RULE_EVEN_ODD);
            setSource(_cr, _fillColor, _fillAlpha * _alpha);
            cairo_fill(_cr);
        }
        _fill.clear();
        _fillOpen = false;
        _subpathOpen = false;
        // Runs even when no fill was open, so EndFill and finish() also flush bare lines.
        strokeOutlines();
    }

    void strokeOutlines() {
        for (Outline& o : _outlines) {
            if (o.path.empty()) continue;
            o.path.emit(_cr, _grid);
            double width = o.width;
            // Width 0 is drawn one device unit wide: at a uniform scale of 2, that is 0.5 in user
            // space.
            if (width == 0) {
                double dx = 1, dy = 0;
                cairo_device_to_user_distance(_cr, &dx, &dy);
                width = std::hypot(dx, dy);
            }
            cairo_set_line_width(_cr, width);
            setSource(_cr, o.color, o.alpha * _alpha);
            cairo_stroke(_cr);
        }
        // The current style carries on, with an empty path, into what follows.
        if (_outlineOn) {
            // Copied before the clear, which would destroy it. Keeping one entry upholds the rule
            // that _outlines is not empty while _outlineOn is set, on which the calls of back()
            // rely.
            Outline current = _outlines.back();
            current.path.clear();
            _outlines.clear();
            _outlines.push_back(std::move(current));
        } else {
            _outlines.clear();
        }
        _outlineNeedsMove = true;
    }

    cairo_t* _cr;
    double _alpha;
    const NineSlice* _grid;

    bool _fillOpen = false;
    uint32_t _fillColor = 0;
    double _fillAlpha = 1;
    Path _fill;

    bool _outlineOn = false;
    bool _outlineNeedsMove = true;
    std::vector<Outline> _outlines;

    Point _pen{0, 0};
    Point _start{0, 0};
    bool _subpathOpen = false;
};

}  // namespace

void GraphicsPainter::paint(cairo_t* cr, const Graphics& graphics, double alpha, const NineSlice* grid) {
    if (graphics.empty()) return;
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    CommandReader reader(cr, alpha, grid);
    for (const GraphicsCommand& c : graphics.commands()) reader.read(c);
    reader.finish();
    cairo_restore(cr);
}

// Counts commands, not cairo calls: a BeginFill with nothing drawn still counts, and a LineStyle
// carried over two fills counts once though it is stroked with each. The width test has to match
// the one in CommandReader::read().
int GraphicsPainter::paintOperations(const Graphics& graphics) {
    int count = 0;
    for (const GraphicsCommand& c : graphics.commands()) {
        if (c.kind == GraphicsCommand::Kind::BeginFill) ++count;
        if (c.kind == GraphicsCommand::Kind::LineStyle && std::isfinite(c.args[0]) && c.args[0] >= 0) ++count;
    }
    return count;
}

}  // namespace platform
