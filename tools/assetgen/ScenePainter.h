// Paints the story's backgrounds and the home screen's picture: stylised scenery built from
// gradients and shapes, laid out on a 1920 × 1080 design grid (a smaller canvas scales it).
#pragma once

#include <cstdint>

namespace tools {

class Canvas;
class Random;

class ScenePainter {
public:
    enum class SeaLight { Afternoon, Sunset, Twilight };

    static void schoolGateAtDusk(Canvas& canvas);
    static void classroom(Canvas& canvas);
    static void nightStreet(Canvas& canvas);
    static void seaside(Canvas& canvas, SeaLight light);
    // The seaside at twilight, softened, with floating lights: the picture behind the home screen.
    static void menu(Canvas& canvas);

    static constexpr double DESIGN_WIDTH = 1920;
    static constexpr double DESIGN_HEIGHT = 1080;

private:
    // Scales the context so that the design grid fills the canvas.
    static void fitDesign(Canvas& canvas);
    static void cloud(Canvas& canvas, Random& random, double x, double y, double size, std::uint32_t lit,
                      std::uint32_t shade, double alpha);
    static void foliage(Canvas& canvas, Random& random, double cx, double cy, double radius, std::uint32_t dark,
                        std::uint32_t light, int blobs);
    static void seagull(Canvas& canvas, double x, double y, double span, std::uint32_t color);
};

}  // namespace tools
