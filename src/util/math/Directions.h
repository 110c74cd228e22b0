// The names of the directions that movement and navigation code passes around as texts.
#pragma once

#include <string_view>

namespace util {

class Directions final {
public:
    Directions() = delete;

    static constexpr std::string_view RIGHT = "right";
    static constexpr std::string_view UP = "up";
    static constexpr std::string_view UPWARD = "upward";
    static constexpr std::string_view DOWN = "down";
    static constexpr std::string_view FORWARD = "forward";
    static constexpr std::string_view BACKWARD = "backward";
    static constexpr std::string_view LEFT = "left";
    static constexpr std::string_view STAY = "stay";
    static constexpr std::string_view ANY = "any";
};

}  // namespace util
