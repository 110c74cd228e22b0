// A display container that loads one picture file and shows it: load() decodes the file on the
// program's worker pool (as a background task of the event loop), then adds a smoothed Bitmap child and
// dispatches "complete". A file that cannot be read or decoded dispatches "error" instead, with
// the reason in error(), and adds nothing.
//
// Loading again replaces the shown picture when the new one arrives; the result of a load that
// was replaced, or of a loader that was destroyed, is dropped. The loader is made with
// std::make_shared like every node; its destructor waits for its decodings still running.
#pragma once

#include "platform/display/Bitmap.h"
#include "platform/display/DisplayContainer.h"
#include "platform/display/PixelData.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class TaskGroup;

class PictureLoader : public DisplayContainer {
public:
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* ERROR = "error";

    PictureLoader();
    ~PictureLoader() override;

    // Starts loading `path` (relative paths from FileSystem::applicationDirectory()). Throws
    // std::invalid_argument for an empty path, std::logic_error when the loader is not owned by a
    // shared pointer or no event loop is installed.
    void load(const std::string& path);

    // Whether the most recent load has completed.
    bool loaded() const { return _loaded; }
    const std::string& path() const { return _path; }
    // The reason the most recent load failed; "" otherwise.
    const std::string& error() const { return _error; }
    // The shown picture, or null.
    const BitmapPtr& content() const { return _bitmap; }

    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const ClassInfo& staticClassInfo();

private:
    void deliver(uint64_t generation, std::shared_ptr<PixelData> pixels, const std::string& error);

    std::string _path;
    std::string _error;
    bool _loaded = false;
    BitmapPtr _bitmap;
    uint64_t _generation = 0;
    std::shared_ptr<TaskGroup> _tasks;
};

using PictureLoaderPtr = std::shared_ptr<PictureLoader>;

}  // namespace platform
