// Screenshots of a display object into dated picture files on the user's desktop, and the key
// that takes them.
//
// A shot draws the target in its own coordinates (its position, scale and rotation within its
// parent left out) onto an opaque white picture of the target's width × height, cut to whole
// pixels, and writes it as PNG for the type "png" and as JPEG for any other type, to
// <desktop>/<YYYYMMDDHHMMSS>.<type>, the current local date and time. A second shot within the
// same second replaces the first file; the file is replaced in one step, so it never holds half
// a picture.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class DisplayNode;
}

namespace app {

class Snapshot final {
public:
    Snapshot() = delete;

    // The picture type of a shot that names none; "jpg" at start. std::invalid_argument for a
    // type that holds a path separator or a NUL byte, since it becomes the file's extension.
    static const std::string& type();
    static void setType(std::string type);

    // Makes `target` the default target (held weakly: the shot does not keep it alive) and
    // registers a shot of it as the shortcut of `keyCode`, after listening on the target's stage.
    // Throws what KeyboardManager::startListen and regFunction throw (a target off the stage,
    // a key that already has a shortcut) and std::invalid_argument for a null target.
    static void bind(const std::shared_ptr<platform::DisplayNode>& target, uint32_t keyCode = 32);

    // Captures `target` (the bound target when null) now, as `type` (type() when none), and
    // returns the written file's path. Throws std::logic_error when there is no target (none was
    // bound, or the bound one is gone), std::invalid_argument when the target has no area
    // (width or height below one pixel) or is larger than a picture can be, and what the file
    // utilities throw when the file cannot be written.
    static std::string shot(const std::shared_ptr<platform::DisplayNode>& target = nullptr,
                            const std::optional<std::string>& type = std::nullopt);
};

}  // namespace app
