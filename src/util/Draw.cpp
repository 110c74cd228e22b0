/*
 * Draws filled figures and grid lines on a platform canvas and builds small display objects around
 * them. Each filled figure is a beginFill, its geometry and an endFill, so no call leaves a fill
 * open. The rect overloads have two ends: targets with a canvas get vector drawing through
 * fillRect, while pixel data goes to paintRect, which renders a temporary shape onto it. For
 * display objects, rectOnNode chooses between the two by run-time type. Nothing is kept between
 * calls.
 */
#include "util/Draw.h"

#include "platform/render/Renderer.h"

#include <cmath>
#include <numbers>

namespace util {

namespace {

// Also marks the closed circle: sector tests endAngle against it by equality, which works because
// a larger angle is set to this very constant.
constexpr double FULL_TURN = 360;

// Paints a rectangle onto pixels through a temporary shape, at the pixels' own origin.
void paintRect(platform::PixelData& pixels, double x, double y, double width, double height, uint32_t rgb,
               double alpha) {
    auto shape = std::make_shared<platform::Shape>();
    shape->graphics().beginFill(rgb, alpha);
    shape->graphics().drawRect(x, y, width, height);
    shape->graphics().endFill();
    // Until here only the temporary shape has changed; the render call is what puts the finished
    // fill on the pixels.
    platform::Renderer renderer;
    renderer.render(*shape, pixels);
}

}  // namespace

void Draw::sector(platform::Graphics& graphics, double startAngle, double endAngle, double color, double r, double x,
                  double y, double alpha) {
    // A plain cast of a negative or too large double to uint32_t would be undefined, so Value does
    // the conversion.
    graphics.beginFill(platform::Value(color).toUint32(), alpha);
    graphics.moveTo(x, y);
    if (std::fabs(endAngle) > FULL_TURN) endAngle = FULL_TURN;
    // A start below one turn back is raised to it: the corners repeat after a turn, and a start
    // such as -1e300 would never reach the end one degree at a time.
    if (startAngle < -FULL_TURN) startAngle = -FULL_TURN;
    // Whole numbers of this size are exact in a double, so the steps do not drift and 360 itself
    // is reached. From 10.7 to 12.5 the corners lie at 10, 11 and 12. A start above the end, or a
    // NaN for either, gives no corner.
    for (double i = std::trunc(startAngle); i <= endAngle; i += 1) {
        const double radians = i / 180 * std::numbers::pi;
        graphics.lineTo(x + r * std::cos(radians), y + r * std::sin(radians));
    }
    if (endAngle != FULL_TURN) graphics.lineTo(x, y);
    graphics.endFill();
}

void Draw::ellipse(platform::Graphics& graphics, double x, double y, double width, double height, int32_t color) {
    graphics.beginFill(static_cast<uint32_t>(color), 1);
    graphics.drawEllipse(x, y, width, height);
    graphics.endFill();
}

void Draw::cirlce(platform::Graphics& graphics, double x, double y, double radius, int32_t color) {
    graphics.beginFill(static_cast<uint32_t>(color), 1);
    graphics.drawCircle(x, y, radius);
    graphics.endFill();
}

platform::DisplayContainerPtr Draw::getBoxSp(double width, double height, uint32_t rgb, double alpha) {
    auto box = std::make_shared<platform::DisplayContainer>();
    fillRect(box->graphics(), 0, 0, width, height, rgb, alpha);
    return box;
}

void Draw::rect(platform::Graphics& target, double x, double y, double width, double height, uint32_t rgb,
                double alpha) {
    fillRect(target, x, y, width, height, rgb, alpha);
}

void Draw::rect(const std::shared_ptr<platform::PixelData>& target, double x, double y, double width, double height,
                uint32_t rgb, double alpha) {
    if (target) paintRect(*target, x, y, width, height, rgb, alpha);
}

void Draw::rect(const platform::Value& target, double x, double y, double width, double height, uint32_t rgb,
                double alpha) {
    if (auto node = target.asObjectOf<platform::DisplayNode>()) rectOnNode(node.get(), x, y, width, height, rgb, alpha);
}

// Borrows the target for the call only. dynamic_cast of a null pointer gives null, so a null
// target fails all three tests and nothing is drawn.
void Draw::rectOnNode(platform::DisplayNode* target, double x, double y, double width, double height, uint32_t rgb,
                      double alpha) {
    if (auto* container = dynamic_cast<platform::DisplayContainer*>(target)) {
        fillRect(container->graphics(), x, y, width, height, rgb, alpha);
    } else if (auto* shape = dynamic_cast<platform::Shape*>(target)) {
        fillRect(shape->graphics(), x, y, width, height, rgb, alpha);
    } else if (auto* picture = dynamic_cast<platform::Bitmap*>(target); picture && picture->pixelData()) {
        paintRect(*picture->pixelData(), x, y, width, height, rgb, alpha);
        // The bitmap does not see its pixels change in place.
        picture->markDirty();
    }
}

void Draw::fillRect(platform::Graphics& graphics, double x, double y, double width, double height, uint32_t rgb,
                    double alpha) {
    graphics.beginFill(rgb, alpha);
    graphics.drawRect(x, y, width, height);
    graphics.endFill();
}

bool Draw::gridLines(platform::Graphics* graphics, uint32_t cols, uint32_t rows, double cellWidth, double cellHeight,
                     double startX, double startY) {
    if (!graphics) return false;
    const double width = cols * cellWidth;
    const double height = rows * cellHeight;
    // 64-bit counters: a count of UINT32_MAX must still end.
    for (uint64_t row = 0; row <= rows; ++row) {
        // Computed from the index instead of adding up cell heights, so rounding errors do not
        // pile up over many rows.
        const double lineY = startY + static_cast<double>(row) * cellHeight;
        graphics->moveTo(startX, lineY);
        graphics->lineTo(startX + width, lineY);
    }
    for (uint64_t col = 0; col <= cols; ++col) {
        const double lineX = startX + static_cast<double>(col) * cellWidth;
        graphics->moveTo(lineX, startY);
        graphics->lineTo(lineX, startY + height);
    }
    return true;
}

platform::DisplayContainerPtr Draw::spriteBmp(std::shared_ptr<platform::PixelData> bmd, double scale, double x,
                                              double y) {
    auto sprite = std::make_shared<platform::DisplayContainer>();
    sprite->addChild(bitmap(std::move(bmd), scale, x, y));
    return sprite;
}

platform::BitmapPtr Draw::bitmap(std::shared_ptr<platform::PixelData> bmd, double scale, double x, double y) {
    auto picture = std::make_shared<platform::Bitmap>(std::move(bmd));
    picture->setScaleX(scale);
    picture->setScaleY(scale);
    // The offset is in unscaled units: scale 2 with x 10 and y 5 puts the bitmap at (20, 10).
    picture->setX(x * scale);
    picture->setY(y * scale);
    return picture;
}

}  // namespace util
