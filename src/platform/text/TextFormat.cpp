/*
 * Implements a set of optional text attributes: laying one format over another, comparing two, and
 * exposing the attributes as properties of the story's language. An unset attribute differs from
 * one set to zero or false, and the conversions to and from Value keep that difference by using
 * null for unset. The class description is built and registered on the first call of
 * staticClassInfo().
 */
#include "platform/text/TextFormat.h"

#include <stdexcept>

namespace platform {

TextFormat::TextFormat(std::string fontName, double fontSize, uint32_t rgb, std::string paragraphAlign)
    : font(std::move(fontName)), size(fontSize), color(rgb) {
    // An empty name leaves the alignment unset, so that applying this format keeps the alignment
    // already there.
    if (!paragraphAlign.empty()) align = std::move(paragraphAlign);
}

// Each test asks whether the attribute is set, not whether it is true or nonzero: bold = false
// over bold = true gives false, while an unset bold leaves true in place.
void TextFormat::merge(const TextFormat& other) {
    if (other.font) font = other.font;
    if (other.size) size = other.size;
    if (other.color) color = other.color;
    if (other.bold) bold = other.bold;
    if (other.italic) italic = other.italic;
    if (other.underline) underline = other.underline;
    if (other.align) align = other.align;
    if (other.leading) leading = other.leading;
    if (other.indent) indent = other.indent;
    if (other.letterSpacing) letterSpacing = other.letterSpacing;
    if (other.leftMargin) leftMargin = other.leftMargin;
    if (other.rightMargin) rightMargin = other.rightMargin;
}

// Two unset attributes are equal, but unset and false are not, so a format with bold = false
// differs from one that never set it.
bool TextFormat::operator==(const TextFormat& o) const {
    return font == o.font && size == o.size && color == o.color && bold == o.bold && italic == o.italic &&
           underline == o.underline && align == o.align && leading == o.leading && indent == o.indent &&
           letterSpacing == o.letterSpacing && leftMargin == o.leftMargin && rightMargin == o.rightMargin;
}

namespace {

template <class T>
Value optionalToValue(const std::optional<T>& v) {
    if (!v) return Value(nullptr);
    if constexpr (std::is_same_v<T, std::string>)
        return Value(*v);
    else if constexpr (std::is_same_v<T, bool>)
        return Value(*v);
    else if constexpr (std::is_same_v<T, uint32_t>)
        return Value::integer(*v);
    else
        return Value(*v);
}

// Writing null or undefined unsets; anything else is converted as the story's language would,
// and a value that converts to nothing sensible is refused.
template <class T>
void valueToOptional(std::optional<T>& out, const Value& v, const char* name) {
    if (v.isNullish()) {
        out.reset();
        return;
    }
    if constexpr (std::is_same_v<T, std::string>) {
        out = v.toString();
    } else if constexpr (std::is_same_v<T, bool>) {
        out = v.toBoolean();
    } else {
        double d = v.toNumber();
        // Only NaN differs from itself. The throw comes before the assignment, so a refused value
        // leaves the attribute as it was.
        if (d != d) throw std::invalid_argument(std::string("TextFormat.") + name + ": not a number: " + v.toString());
        if constexpr (std::is_same_v<T, uint32_t>)
            out = v.toUint32();
        else
            out = d;
    }
}

}  // namespace

const ClassInfo& TextFormat::staticClassInfo() {
    // The initialiser of a static local runs once, even with several threads calling, so the class
    // is registered a single time. The ClassInfo is static too, which keeps the returned reference
    // valid.
    static const ClassInfo& info = []() -> const ClassInfo& {
        static ClassInfo ci("platform.text::TextFormat", &Object::staticClassInfo());
// The property takes its name from the member's own spelling, so renaming a member also renames
// what the story's language sees.
#define HUABEN_TEXTFORMAT_PROPERTY(field)                                     \
    ci.property<TextFormat>(                                                  \
        #field, [](const TextFormat& f) { return optionalToValue(f.field); }, \
        [](TextFormat& f, const Value& v) { valueToOptional(f.field, v, #field); });
        HUABEN_TEXTFORMAT_PROPERTY(font)
        HUABEN_TEXTFORMAT_PROPERTY(size)
        HUABEN_TEXTFORMAT_PROPERTY(color)
        HUABEN_TEXTFORMAT_PROPERTY(bold)
        HUABEN_TEXTFORMAT_PROPERTY(italic)
        HUABEN_TEXTFORMAT_PROPERTY(underline)
        HUABEN_TEXTFORMAT_PROPERTY(align)
        HUABEN_TEXTFORMAT_PROPERTY(leading)
        HUABEN_TEXTFORMAT_PROPERTY(indent)
        HUABEN_TEXTFORMAT_PROPERTY(letterSpacing)
        HUABEN_TEXTFORMAT_PROPERTY(leftMargin)
        HUABEN_TEXTFORMAT_PROPERTY(rightMargin)
#undef HUABEN_TEXTFORMAT_PROPERTY
        ci.constructible<TextFormat>();
        ClassRegistry::instance().add(ci);
        return ci;
    }();
    return info;
}

}  // namespace platform
