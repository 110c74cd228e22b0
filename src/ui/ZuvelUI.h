// The toolkit's point of entry: the stage, the stage metrics that screens size from, the installed
// theme, the render queue, the shared dark colour transform and master text formats, and named
// skins and text formats (from the theme when one is installed, else built-in defaults).
//
// Class-wide state only. init() is called once by the application, before any component is made;
// until then there is no render queue and components run their deferred work at once.
#pragma once

#include "platform/display/ColorTransform.h"
#include "platform/display/DisplayNode.h"
#include "platform/display/Stage.h"
#include "platform/events/EventDispatcher.h"
#include "platform/text/TextFormat.h"

#include <memory>
#include <string>

namespace ui {

class RenderManager;
class ZuvelTheme;

class ZuvelUI final {
public:
    ZuvelUI() = delete;

    // Stores the stage, takes the stage metrics (the stage's size on Windows, the screen's
    // resolution elsewhere), creates the render queue, stores the theme (none is allowed) and
    // follows the stage's resizes. Calling it again replaces the earlier stage, queue and theme.
    // Throws std::invalid_argument for a null stage.
    static void init(const std::shared_ptr<platform::Stage>& stage, std::shared_ptr<ZuvelTheme> theme = nullptr);
    // Returns the toolkit to its state before init(): no stage, no queue, no theme, zero metrics.
    // For tests and hosts that start a program more than once in one process.
    static void reset();

    static const std::shared_ptr<platform::Stage>& stage();
    static double stageWidth();
    static double stageHeight();
    // The metrics rounded to a coarse step: 100 at init(), 500 after a stage resize.
    static double stageRoximativeWidth();
    static double stageRoximativeHeight();
    static const std::shared_ptr<ZuvelTheme>& theme();
    // The render queue; null before init().
    static const std::shared_ptr<RenderManager>& render();
    // Red, green and blue × 0.7: the pressed and selected looks of buttons.
    static const platform::ColorTransform& darkColorTrans();
    // Shared master formats ("微软雅黑", 32, centred); callers copy them, never change them.
    static const platform::TextFormat& grayTextFormat();
    static const platform::TextFormat& whiteTextFormat();
    static const platform::TextFormat& blackTextFormat();

    // A newly built skin for every call; skins are never shared. Without a theme: the built-in
    // skins ("textInput", "textIArea", "buttonNormal", "listItem", "list"; an empty shape for any
    // other name).
    static platform::DisplayNodePtr getSkin(const std::string& name);
    // A new text format that the caller owns. Without a theme: "微软雅黑" in black (white for
    // "button"), sized floor(min(stageHeight, stageWidth) / 20) once there is a stage, 24 before.
    static platform::TextFormatPtr getTextFormat(const std::string& name = "");
    // The size of the formats above now: floor(min(stageHeight, stageWidth) / 20) once there is
    // a stage, 24 before. A text that takes it follows it when the stage resizes, so that after a
    // resize it is drawn as it would be in a program started at the new size.
    static double textSize();

private:
    static void onStageResize();
    static platform::DisplayNodePtr defaultSkin(const std::string& name);
};

}  // namespace ui
