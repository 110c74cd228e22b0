/*
 * Decodes one picture on a worker and shows it as a child once the result is back on the loop.
 * load() numbers each request, and deliver() accepts only the latest number, so of two quick loads
 * numbered 1 and 2 the result of 1 is ignored even if it arrives last. The worker holds a weak
 * reference, so a pending result does not keep the loader alive.
 */
#include "platform/assets/PictureLoader.h"

#include "platform/codec/ImageCodec.h"
#include "platform/events/Event.h"
#include "platform/fs/FileSystem.h"
#include "platform/time/EventLoop.h"
#include "platform/time/WorkerPool.h"

#include <filesystem>
#include <stdexcept>

namespace platform {

const ClassInfo& PictureLoader::staticClassInfo() {
    static const ClassInfo& info = []() -> const ClassInfo& {
        static ClassInfo i("platform.assets::PictureLoader", &DisplayContainer::staticClassInfo());
        i.property<PictureLoader>("loaded", [](const PictureLoader& l) { return Value(l.loaded()); });
        i.constructible<PictureLoader>();
        ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

PictureLoader::PictureLoader() : _tasks(std::make_shared<TaskGroup>()) {}

PictureLoader::~PictureLoader() { _tasks->wait(); }

void PictureLoader::load(const std::string& path) {
    if (path.empty()) throw std::invalid_argument("PictureLoader::load: empty path");
    std::weak_ptr<Object> self = weak_from_this();
    if (self.expired()) throw std::logic_error("PictureLoader::load: the loader must be made with std::make_shared");
    // This lookup and the checks above can throw, so they come before any member changes: a
    // rejected call leaves the earlier load and its result as they were.
    EventLoop* loop = &EventLoop::current();

    _path = path;
    _error.clear();
    _loaded = false;
    // A replaced decoding still runs; its result is dropped by its generation.
    uint64_t generation = ++_generation;
    // Joining with an absolute path gives that path alone, so the application directory applies to
    // relative ones only.
    std::string file = (std::filesystem::path(FileSystem::applicationDirectory()) / path).string();
    loop->beginBackgroundTask();
    WorkerPool::shared().submit(_tasks, [loop, self, generation, path, file = std::move(file)] {
        std::shared_ptr<PixelData> pixels;
        std::string error;
        try {
            pixels = ImageCodec::decodeAny(FileSystem::readFile(file), path);
        } catch (const std::exception& e) {
            error = e.what();
            if (error.rfind(path + ": ", 0) != 0) error = path + ": " + error;
        }
        loop->post([self, generation, pixels = std::move(pixels), error] {
            auto loader = std::static_pointer_cast<PictureLoader>(self.lock());
            if (loader) loader->deliver(generation, pixels, error);
        });
        loop->endBackgroundTask();
    });
}

void PictureLoader::deliver(uint64_t generation, std::shared_ptr<PixelData> pixels, const std::string& error) {
    if (generation != _generation) return;
    if (!pixels) {
        _error = error;
        dispatchEvent(std::make_shared<Event>(ERROR));
        return;
    }
    // Other code may have moved the old bitmap to another parent, so it is removed only while it
    // is still a child here. A failed load returns earlier and leaves it shown.
    if (_bitmap && _bitmap->parent() == this) removeChild(_bitmap);
    _bitmap = std::make_shared<Bitmap>(std::move(pixels), true);
    addChild(_bitmap);
    _loaded = true;
    // Dispatched last, so listeners see the new state and may call load() again from their
    // handler.
    dispatchEvent(std::make_shared<Event>(COMPLETE));
}

}  // namespace platform
