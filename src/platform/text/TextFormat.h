// Character and paragraph attributes of text. Every attribute is optional: an unset one leaves
// the text field's own value alone when the format is applied.
#pragma once

#include "platform/core/Object.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

class TextFormat : public Object {
public:
    static constexpr const char* ALIGN_LEFT = "left";
    static constexpr const char* ALIGN_CENTER = "center";
    static constexpr const char* ALIGN_RIGHT = "right";

    TextFormat() = default;
    TextFormat(std::string fontName, double fontSize, uint32_t rgb, std::string paragraphAlign = {});
    static std::shared_ptr<TextFormat> make() { return std::make_shared<TextFormat>(); }

    std::optional<std::string> font;
    std::optional<double> size;
    std::optional<uint32_t> color;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<std::string> align;  // "left", "center" or "right"
    std::optional<double> leading;     // extra pixels between lines
    std::optional<double> indent;      // pixels before the first line of a paragraph
    std::optional<double> letterSpacing;
    std::optional<double> leftMargin;
    std::optional<double> rightMargin;

    // Copies every attribute that `other` sets onto this format.
    void merge(const TextFormat& other);
    bool operator==(const TextFormat& other) const;

    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    // "platform.text::TextFormat": each attribute is a read-write property that reads null when
    // unset and is unset again by writing null or undefined.
    static const ClassInfo& staticClassInfo();
};

using TextFormatPtr = std::shared_ptr<TextFormat>;

}  // namespace platform
