/*
 * Turns a display object into a picture file on the desktop: shot() picks the target and type,
 * checks them, renders the node, encodes the pixels and writes them under a name made from the
 * current time. bind() stores a default target and ties a shot without arguments to a key through
 * KeyboardManager. The default target and type are process-wide and are read when the shot is
 * taken.
 */
#include "app/utils/Snapshot.h"

#include "app/manager/KeyboardManager.h"
#include "platform/codec/JpegCodec.h"
#include "platform/codec/PngCodec.h"
#include "platform/core/Value.h"
#include "platform/display/DisplayNode.h"
#include "platform/display/PixelData.h"
#include "platform/fs/FileSystem.h"
#include "platform/render/Renderer.h"
#include "util/date/DateCore.h"
#include "util/filesystem/FileCore.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace app {

namespace {

struct State {
    std::weak_ptr<platform::DisplayNode> target;
    std::string type = "jpg";
};

State& state() {
    static State s;
    return s;
}

// Run by setType() and again by shot(), whose own type argument does not pass through setType(). A
// type such as "a/b" would otherwise make part of the file name a folder.
void checkType(const std::string& type) {
    if (type.find('/') != std::string::npos || type.find('\0') != std::string::npos) {
        throw std::invalid_argument("Snapshot: the type \"" + type +
                                    "\" would not name a file on the desktop (it becomes the extension)");
    }
}

// The target's size in whole pixels, refused when no picture can be made of it.
int pictureSide(double size, const char* what) {
    // Fractions are dropped: 99.9 gives 99, while 0.9 gives 0 and is refused below.
    double whole = std::trunc(size);
    // Written as a negation so that NaN is refused too, since every ordered comparison with NaN is
    // false.
    if (!(whole >= 1)) {
        throw std::invalid_argument(std::string("Snapshot.shot: the target has no area (its ") + what + " is " +
                                    platform::numberToString(size) + ")");
    }
    // Compared as a double before the cast, because converting a double outside the range of int
    // is undefined; infinity stops here as well.
    if (whole > platform::PixelData::MAX_SIZE) {
        throw std::invalid_argument(std::string("Snapshot.shot: the target's ") + what + " " +
                                    platform::numberToString(size) + " is larger than a picture can be (" +
                                    std::to_string(platform::PixelData::MAX_SIZE) + ")");
    }
    return static_cast<int>(whole);
}

}  // namespace

const std::string& Snapshot::type() { return state().type; }

void Snapshot::setType(std::string type) {
    checkType(type);
    state().type = std::move(type);
}

void Snapshot::bind(const std::shared_ptr<platform::DisplayNode>& target, uint32_t keyCode) {
    if (!target) throw std::invalid_argument("Snapshot.bind: the target is null");
    // Stored before the two calls that can throw, so after a failed bind() the new target is
    // already the default.
    state().target = target;
    KeyboardManager::startListen(*target);
    // The lambda captures nothing, so a later bind() with another key also changes what this key
    // captures.
    KeyboardManager::regFunction([] { shot(); }, keyCode);
}

std::string Snapshot::shot(const std::shared_ptr<platform::DisplayNode>& target,
                           const std::optional<std::string>& type) {
    std::shared_ptr<platform::DisplayNode> node = target ? target : state().target.lock();
    if (!node) throw std::logic_error("Snapshot.shot: no target: none was named, and no live target is bound");
    std::string pictureType = type.value_or(state().type);
    checkType(pictureType);

    int width = pictureSide(node->width(), "width");
    int height = pictureSide(node->height(), "height");
    platform::Renderer renderer;
    std::shared_ptr<platform::PixelData> picture = renderer.drawToPixels(*node, width, height, 0xFFFFFFFF);
    // The match is exact and case-sensitive: "jpg" and "PNG" both take the JPEG branch.
    std::vector<uint8_t> bytes =
        pictureType == "png" ? platform::PngCodec::encode(*picture) : platform::JpegCodec::encode(*picture);
    // The encoded bytes stand on their own, so the pixel memory is given up before the file is
    // written.
    picture.reset();

    // A shot at 14:07:09 with the type "jpg" gets a name ending in 140709.jpg.
    std::string name = util::DateCore::format(*platform::Date::now(), "%Y%M2%D2%h2%m2%s2") + "." + pictureType;
    return util::FileCore::createFile(bytes, "byteArray", platform::FileSystem::desktopDirectory() + "/" + name);
}

}  // namespace app
