// Paints the centred pictures of the story: a handwritten letter and an old photograph, each on
// a transparent canvas so that they lie over the scene like objects; and the program's icon.
#pragma once

namespace tools {

class Canvas;

class PicturePainter {
public:
    // A letter on ruled paper, tilted, with a pressed flower; 720 × 900 design grid.
    static void letter(Canvas& canvas);
    // An instant photo of three children on the beach, tilted; 800 × 680 design grid.
    static void photo(Canvas& canvas);
    // The program's own icon: a speech bubble over an open book on a rounded tile; drawn to the
    // canvas's size (square).
    static void programIcon(Canvas& canvas);
};

}  // namespace tools
