// Paints the story's characters as stylised half-length figures on a transparent canvas: hair,
// face and school uniform from shapes and gradients with soft outlines, and a few expressions.
#pragma once

#include <cstdint>

namespace tools {

class Canvas;

class CharacterPainter {
public:
    enum class HairStyle { LongStraight, ShortBob };
    enum class Outfit { SailorUniform, Cardigan };
    enum class Expression { Calm, Smile, Sad, Laugh, Surprised };

    struct Look {
        HairStyle hairStyle;
        std::uint32_t hair;
        std::uint32_t hairLight;
        std::uint32_t eyes;
        Outfit outfit;
        std::uint32_t accent;  // ribbon or scrunchie
    };

    // Paints the figure filling a 600 × 900 design grid (a canvas of another size scales it).
    static void paint(Canvas& canvas, const Look& look, Expression expression);

    static constexpr double DESIGN_WIDTH = 600;
    static constexpr double DESIGN_HEIGHT = 900;
};

}  // namespace tools
