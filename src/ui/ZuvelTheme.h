// The toolkit's look: named skins (vector shapes built on request, each with a nine-slice grid so
// that corners and the 4-pixel bottom strips keep their size), named text formats copied from
// three masters and sized from the screen, and a palette of named colours.
#pragma once

#include "platform/core/Value.h"
#include "platform/display/ColorTransform.h"
#include "platform/display/DisplayNode.h"
#include "platform/text/TextFormat.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace ui {

class ZuvelTheme {
public:
    static constexpr uint32_t LIGHT_BLUE = 0x4FC1E9;
    static constexpr uint32_t DARK_BLUE = 0x3BAFDA;
    static constexpr uint32_t BLUE = 0x48B7E0;
    static constexpr uint32_t LIGHT_READ = 0xED5565;
    static constexpr uint32_t LIGHT_GREEN = 0xA0D468;
    static constexpr uint32_t LIGHT_GRAY = 0xE3E4E8;
    static constexpr uint32_t GRAY = 0xB4B4B4;
    static constexpr uint32_t DARK_GRAY = 0x989898;
    static constexpr uint32_t WHITE = 0xFFFFFF;

    static constexpr const char* WHITE_TEXT_FORMAT = "whiteTextFormat";
    static constexpr const char* BLACK_TEXT_FORMAT = "blackTextFormat";
    static constexpr const char* GRAY_TEXT_FORMAT = "grayTextFormat";

    // Red, green and blue × 0.7, alpha × 1, no offsets.
    static const platform::ColorTransform& darkColorTrans();

    // Calls init().
    ZuvelTheme();
    virtual ~ZuvelTheme() = default;

    // Registers the skin names; calling it again registers the same entries again.
    void init();

    // A newly built skin of that name; an empty shape for a name that is not registered.
    platform::DisplayNodePtr getSkin(const std::string& skinName = "default") const;
    // A copy of the master that the name chooses ("white", "button", "whiteTextFormat": white;
    // "gray", "grayTextFormat": gray; "black", "textInput", "label", "blackTextFormat": black;
    // anything else: white), sized floor(min(ZuvelUI.stageHeight, ZuvelUI.stageWidth) / 20).
    platform::TextFormatPtr getTextFormat(const std::string& name = "") const;
    // The configuration record of that name; the theme registers none, so this is null.
    platform::MapPtr getConfigs(const std::string& configName = "default") const;

    // Dark blue rounded face with a 4-pixel light blue strip along the bottom.
    platform::DisplayNodePtr darkBlueRoundSkinFactory() const;
    // Square-cornered version of the above; registered under no name.
    platform::DisplayNodePtr darkBlueSkinFactory() const;
    // Blue face with a 4-pixel dark blue strip along the bottom.
    platform::DisplayNodePtr blueSkinFactory() const;
    // Flat dark blue rounded box.
    platform::DisplayNodePtr darkBlueRoundFlatSkinFactory() const;

private:
    using Factory = platform::DisplayNodePtr (ZuvelTheme::*)() const;

    // Flat white box.
    platform::DisplayNodePtr whiteFlatSkinFactory() const;

    std::map<std::string, platform::MapPtr> _configs;
    std::map<std::string, Factory> _skins;
};

}  // namespace ui
