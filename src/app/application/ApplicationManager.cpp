/*
 * Keeps one class-wide link to the current stage, with its size, and answers questions about full
 * screen, the player type and versions. init drops the former link before it makes the new one;
 * the size starts as the screen's resolution and is replaced by the stage's own at each resize.
 * The full-screen calls go through requireStage, so they also throw once a recorded stage has been
 * destroyed.
 */
#include "app/application/ApplicationManager.h"

#include "platform/core/Value.h"
#include "platform/system/SystemInfo.h"

#include <stdexcept>
#include <vector>

namespace app {

namespace {

// The followed stage and the id needed to take the resize listener off it again. A default-made
// link means no stage.
struct StageLink {
    std::weak_ptr<platform::Stage> stage;
    platform::ListenerId resizeListener = 0;
};

StageLink& link() {
    static StageLink l;
    return l;
}

// The listener is removed only if the old stage still lives; the link is cleared either way. A
// second init with the same stage thus leaves one resize listener, not two.
void unlinkStage() {
    if (auto old = link().stage.lock()) old->removeEventListener(platform::Event::RESIZE, link().resizeListener);
    link() = {};
}

// Empty parts are kept: "1..2" gives "1", "" and "2", and an empty text gives one empty part. The
// views point into the caller's text and must not outlive it.
std::vector<std::string_view> splitAtDots(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t dot = text.find('.'); dot != std::string_view::npos; dot = text.find('.', start)) {
        parts.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

void ApplicationManager::init(platform::Stage& stage) {
    unlinkStage();
    auto shared = std::static_pointer_cast<platform::Stage>(stage.sharedNode());
    link().stage = shared;
    _stageWidth = platform::SystemInfo::screenResolutionX();
    _stageHeight = platform::SystemInfo::screenResolutionY();
    // The stage holds this listener, so capturing a shared pointer to it would keep the stage
    // alive through itself.
    std::weak_ptr<platform::Stage> weak = shared;
    link().resizeListener = stage.addEventListener(platform::Event::RESIZE, [weak](platform::Event&) {
        if (auto s = weak.lock()) {
            _stageWidth = s->stageWidth();
            _stageHeight = s->stageHeight();
        }
    });
}

std::shared_ptr<platform::Stage> ApplicationManager::stage() { return link().stage.lock(); }

std::shared_ptr<platform::Stage> ApplicationManager::requireStage(const char* operation) {
    auto s = link().stage.lock();
    if (!s)
        throw std::logic_error(std::string("ApplicationManager.") + operation + ": no stage; call init(stage) first");
    return s;
}

bool ApplicationManager::fullScreen() {
    const std::string& state = requireStage("fullScreen")->displayState();
    return state == platform::Stage::FULL_SCREEN || state == platform::Stage::FULL_SCREEN_INTERACTIVE;
}

void ApplicationManager::setFullScreen(bool value) {
    const auto s = requireStage("fullScreen");
    // Both full-screen states count as true, so writing true in the plain one returns here and
    // does not switch to the interactive one.
    if (value == fullScreen()) return;
    s->setDisplayState(value ? platform::Stage::FULL_SCREEN_INTERACTIVE : platform::Stage::NORMAL);
}

bool ApplicationManager::DEBUG_MODE() { return platform::SystemInfo::isDebugRuntime(); }

bool ApplicationManager::WEB_PLAYER() {
    const std::string type = platform::SystemInfo::playerType();
    return type == "ActiveX" || type == "PlugIn";
}

bool ApplicationManager::STANDALONE_PLAYER() {
    const std::string type = platform::SystemInfo::playerType();
    return type == "External" || type == "StandAlone";
}

bool ApplicationManager::isNewVersion(std::string_view newVer, std::string_view oldVer) {
    std::vector<std::string_view> newParts = splitAtDots(newVer);
    std::vector<std::string_view> oldParts = splitAtDots(oldVer);
    // Padding makes indexes 0 to 2 valid for short versions: "2" is compared as 2, 0, 0.
    for (int i = 0; i < 3; ++i) {
        newParts.push_back("0");
        oldParts.push_back("0");
    }
    // Comparing as numbers makes "1.10" newer than "1.9", since 10 > 9. With the default arguments
    // 1 > 0 holds at the first part, so the answer is true.
    for (size_t i = 0; i < 3; ++i) {
        // ECMA-262 ToNumber: "" is 0, a text that is not a number is NaN, and NaN > x is false.
        if (platform::stringToNumber(newParts[i]) > platform::stringToNumber(oldParts[i])) return true;
    }
    return false;
}

void ApplicationManager::reset() {
    unlinkStage();
    _stageWidth = 0;
    _stageHeight = 0;
}

}  // namespace app
