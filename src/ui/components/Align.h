// Where a content resizer places its scaled content in its box: the nine alignment codes.
#pragma once

namespace ui {

class Align final {
public:
    Align() = delete;

    static constexpr const char* TOP_LEFT = "TL";
    static constexpr const char* TOP = "T";
    static constexpr const char* TOP_RIGHT = "TR";
    static constexpr const char* LEFT = "L";
    static constexpr const char* CENTER = "C";
    static constexpr const char* RIGHT = "R";
    static constexpr const char* BOTTOM_LEFT = "BL";
    static constexpr const char* BOTTOM = "B";
    static constexpr const char* BOTTOM_RIGHT = "BR";
};

}  // namespace ui
