// Short-cuts over vector drawing: filled rectangles, ellipses, circles and pie sectors, grid
// lines, and display objects made ready with a drawing or a picture. Everything is class-wide.
//
// Colours are 0xRRGGBB (red, 0xFF0000, by default); opacity runs from 0 to 1; angles are in
// degrees from the positive x axis toward the positive y axis (clockwise on screen).
#pragma once

#include "platform/core/Value.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayContainer.h"
#include "platform/display/DisplayNode.h"
#include "platform/display/Graphics.h"
#include "platform/display/PixelData.h"
#include "platform/display/Shape.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace util {

class Draw {
public:
    static constexpr uint32_t DEFAULT_COLOR = 0xFF0000;

    Draw() = delete;

    // A filled pie sector of radius `r` around (x, y): the arc is a chain of straight lines with
    // one corner per whole degree from startAngle (its fraction dropped) up to endAngle, then a
    // line back to the centre unless endAngle is 360. An endAngle whose magnitude exceeds 360
    // becomes 360 (so -400 gives 360); a startAngle below -360 becomes -360, so a sector has at
    // most 721 corners.
    static void sector(platform::Graphics& graphics, double startAngle = 0, double endAngle = 90,
                       double color = DEFAULT_COLOR, double r = 100, double x = 0, double y = 0, double alpha = 1);

    // A new container / shape; with `drawFun`, its canvas has been handed to drawFun(canvas, args...).
    static platform::DisplayContainerPtr getSprite() { return std::make_shared<platform::DisplayContainer>(); }
    template <class Fun, class... Args>
    static platform::DisplayContainerPtr getSprite(Fun&& drawFun, Args&&... args) {
        auto sprite = std::make_shared<platform::DisplayContainer>();
        std::invoke(std::forward<Fun>(drawFun), sprite->graphics(), std::forward<Args>(args)...);
        return sprite;
    }
    static platform::ShapePtr getShape() { return std::make_shared<platform::Shape>(); }
    template <class Fun, class... Args>
    static platform::ShapePtr getShape(Fun&& drawFun, Args&&... args) {
        auto shape = std::make_shared<platform::Shape>();
        std::invoke(std::forward<Fun>(drawFun), shape->graphics(), std::forward<Args>(args)...);
        return shape;
    }

    // An opaque filled ellipse in the box (x, y, width, height) / circle around (x, y).
    static void ellipse(platform::Graphics& graphics, double x, double y, double width, double height,
                        int32_t color = DEFAULT_COLOR);
    static void cirlce(platform::Graphics& graphics, double x, double y, double radius, int32_t color = DEFAULT_COLOR);

    // A new container with the rectangle (0, 0, width, height) filled with `rgb` at `alpha`.
    static platform::DisplayContainerPtr getBoxSp(double width = 100, double height = 100, uint32_t rgb = DEFAULT_COLOR,
                                                  double alpha = 1);

    // Begins an opaque fill of `rgb`, calls `fun` with `args`, ends the fill. `fun` is either a
    // callable of `args` or a member of Graphics (such as &Graphics::drawRoundRect), which is
    // called on `graphics`:
    //     Draw::drawGraphics(g, &platform::Graphics::drawRoundRect, 0x333333, 0.0, 0.0, 100.0, 96.0, 4.0, 4.0);
    template <class Fun, class... Args>
    static platform::Graphics& drawGraphics(platform::Graphics& graphics, Fun&& fun, uint32_t rgb = DEFAULT_COLOR,
                                            Args&&... args) {
        graphics.beginFill(rgb, 1);
        if constexpr (std::is_member_function_pointer_v<std::remove_cvref_t<Fun>>) {
            std::invoke(std::forward<Fun>(fun), graphics, std::forward<Args>(args)...);
        } else {
            std::invoke(std::forward<Fun>(fun), std::forward<Args>(args)...);
        }
        graphics.endFill();
        return graphics;
    }

    // A filled rectangle on a target:
    // - a canvas, or a container or shape (their canvas): the rectangle is drawn on it;
    // - pixel data, or a bitmap (its pixel data): the rectangle is painted onto the pixels,
    //   blended by its opacity over what is there;
    // - anything else (another display object, a number, null): nothing changes.
    static void rect(platform::Graphics& target, double x = 0, double y = 0, double width = 100, double height = 100,
                     uint32_t rgb = DEFAULT_COLOR, double alpha = 1);
    static void rect(const std::shared_ptr<platform::PixelData>& target, double x = 0, double y = 0, double width = 100,
                     double height = 100, uint32_t rgb = DEFAULT_COLOR, double alpha = 1);
    template <class T>
    requires std::is_base_of_v<platform::DisplayNode, T>
    static void rect(const std::shared_ptr<T>& target, double x = 0, double y = 0, double width = 100,
                     double height = 100, uint32_t rgb = DEFAULT_COLOR, double alpha = 1) {
        rectOnNode(target.get(), x, y, width, height, rgb, alpha);
    }
    static void rect(const platform::Value& target, double x = 0, double y = 0, double width = 100, double height = 100,
                     uint32_t rgb = DEFAULT_COLOR, double alpha = 1);

    // The lines of a grid of cols × rows cells from (startX, startY), in the canvas's current line
    // style: rows + 1 horizontal lines, then cols + 1 vertical ones. False for a missing canvas.
    static bool gridLines(platform::Graphics* graphics, uint32_t cols = 10, uint32_t rows = 8, double cellWidth = 10,
                          double cellHeight = 10, double startX = 0, double startY = 0);

    // A new container holding bitmap(bmd, scale, x, y).
    static platform::DisplayContainerPtr spriteBmp(std::shared_ptr<platform::PixelData> bmd, double scale = 1,
                                                   double x = 0, double y = 0);
    // A new bitmap of `bmd` scaled by `scale` and placed at (x × scale, y × scale).
    static platform::BitmapPtr bitmap(std::shared_ptr<platform::PixelData> bmd, double scale = 1, double x = 0,
                                      double y = 0);

private:
    static void rectOnNode(platform::DisplayNode* target, double x, double y, double width, double height, uint32_t rgb,
                           double alpha);
    static void fillRect(platform::Graphics& graphics, double x, double y, double width, double height, uint32_t rgb,
                         double alpha);
};

}  // namespace util
