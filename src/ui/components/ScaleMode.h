// How a content resizer scales its content into its box.
#pragma once

namespace ui {

class ScaleMode final {
public:
    ScaleMode() = delete;

    static constexpr const char* EXACT_FIT = "exactFit";      // both sizes set to the box's
    static constexpr const char* SHOW_ALL = "showAll";        // uniform, all of it inside the box
    static constexpr const char* FULL_FILL = "fullFill";      // uniform, covering the whole box
    static constexpr const char* WIDTH_ONLY = "widthOnly";    // uniform, the box's width
    static constexpr const char* HEIGHT_ONLY = "heightOnly";  // uniform, the box's height
    static constexpr const char* NONE = "none";               // not scaled
};

}  // namespace ui
