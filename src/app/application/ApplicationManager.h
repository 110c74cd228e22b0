// The application's stage and its metrics, full-screen switching, the edition, debug and release
// detection, player-type tests and a version comparison. Everything is class-wide.
#pragma once

#include "platform/display/Stage.h"

#include <memory>
#include <string>
#include <string_view>

namespace app {

class ApplicationManager {
public:
    static constexpr const char* NORMAL_EDITION = "normalEdition";
    static constexpr const char* AIR_DESKTOP_EDITION = "airDesktopEdition";
    static constexpr const char* AIR_MOBILE_EDITION = "airMobileEdition";
    static constexpr const char* TEST_EDITION = "testEdition";

    ApplicationManager() = delete;

    // Which edition this build is; NORMAL_EDITION unless a build changes it.
    static inline std::string edition = NORMAL_EDITION;

    // Records the stage and sets stageWidth/stageHeight to the screen's resolution (on Windows the
    // stage's full-screen size, which is the same), then follows the stage's size at every resize.
    // A later init moves the resize subscription to the new stage.
    static void init(platform::Stage& stage);
    // The recorded stage; null before init or once the stage is gone.
    static std::shared_ptr<platform::Stage> stage();
    // 0 until init.
    static double stageWidth() { return _stageWidth; }
    static double stageHeight() { return _stageHeight; }

    // True in both full-screen display states. Writing the current value changes nothing; true
    // switches to the interactive full-screen state, false back to the normal window. Both throw
    // std::logic_error before init (no stage).
    static bool fullScreen();
    static void setFullScreen(bool value);

    static bool DEBUG_MODE();
    static bool RELEAS_MODE() { return !DEBUG_MODE(); }
    // The runtime's player type is "ActiveX" or "PlugIn" / "External" or "StandAlone".
    static bool WEB_PLAYER();
    static bool STANDALONE_PLAYER();

    // Whether `newVer` is newer than `oldVer`: the first three "."-separated parts, compared as
    // numbers in turn (empty = 0, not a number = NaN, which never wins); any part of the new
    // version greater than the same part of the old one makes it newer.
    static bool isNewVersion(std::string_view newVer = "1.0", std::string_view oldVer = "");

    // Forgets the stage and the metrics, for tests.
    static void reset();

private:
    static std::shared_ptr<platform::Stage> requireStage(const char* operation);

    static inline double _stageWidth = 0;
    static inline double _stageHeight = 0;
};

}  // namespace app
