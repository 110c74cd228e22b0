// Conversions between our values and the engine's representations that need no engine.
#pragma once

#include "platform/core/Value.h"

#include <string>
#include <string_view>

namespace platform {

// The engine keeps texts as UTF-16 code units encoded one by one (CESU-8): a character outside
// the BMP is two 3-byte surrogates there, where our texts (UTF-8, WTF-8 for a lone surrogate)
// have one 4-byte sequence. Both directions leave everything else byte for byte.
class ScriptConversions {
public:
    ScriptConversions() = delete;

    static std::string toEngineText(std::string_view utf8);
    static std::string fromEngineText(std::string_view cesu8);

    // A number as the story stores it: Int when integral and within 32 bits (and not -0), else Double.
    static Value numberValue(double d);
};

}  // namespace platform
