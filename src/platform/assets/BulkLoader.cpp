#include "platform/assets/BulkLoader.h"

#include "platform/assets/ProgressEvent.h"
#include "platform/codec/CodecError.h"
#include "platform/codec/ImageCodec.h"
#include "platform/fs/FileSystem.h"
#include "platform/time/EventLoop.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

namespace platform {

namespace {

std::string lowerExtension(const std::string& key) {
    std::string extension = std::filesystem::path(key).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

}  // namespace

const ClassInfo& BulkLoader::staticClassInfo() {
    static const ClassInfo& info = []() -> const ClassInfo& {
        static ClassInfo i("platform.assets::BulkLoader", &EventDispatcher::staticClassInfo());
        i.property<BulkLoader>("loaded", [](const BulkLoader& l) { return Value(l.isLoaded()); });
        i.constructible<BulkLoader>();
        ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

BulkLoader::BulkLoader() = default;

BulkLoader::~BulkLoader() {
    shutdown();
}

std::string BulkLoader::resolve(const std::string& key) const {
    std::filesystem::path base(_root.empty() ? FileSystem::applicationDirectory() : _root);
    // An absolute key replaces the base.
    return (base / key).string();
}

void BulkLoader::add(const std::string& key) {
    if (key.empty()) throw std::invalid_argument("BulkLoader::add: empty key");
    if (_shutDown) throw std::logic_error("BulkLoader::add: the loader has been shut down");
    auto [entry, added] = _entries.try_emplace(key);
    if (!added) {
        if (entry->second.state != State::Done || entry->second.content.error.empty()) return;
        entry->second = Entry{};
        --_done;
    }
    _queue.push_back(key);
    if (_running) begin();
}

void BulkLoader::start(int connections) {
    if (connections < 1)
        throw std::invalid_argument("BulkLoader::start: connections must be at least 1, not " +
                                    std::to_string(connections));
    if (_shutDown) throw std::logic_error("BulkLoader::start: the loader has been shut down");
    _connections = connections;
    if (_running) {
        begin();
        return;
    }
    _loop = &EventLoop::current();
    _running = true;
    if (_queue.empty()) {
        // Completion always arrives from the loop, never inside start().
        _loop->post([this, alive = std::weak_ptr<int>(_alive)] {
            if (!alive.expired()) finishIfDone();
        });
        return;
    }
    begin();
}

void BulkLoader::begin() {
    while (!_queue.empty() && static_cast<int>(_workers.size()) < _connections) {
        const std::string key = _queue.front();
        uint64_t id = _nextWorker;
        EventLoop* loop = _loop;
        std::string path = resolve(key);
        loop->beginBackgroundTask();
        std::thread worker;
        try {
            worker = std::thread([this, loop, id, key, path = std::move(path), alive = std::weak_ptr<int>(_alive)] {
                Content content = read(key, path);
                // `this` is used only on the loop, once the token shows the loader is still there.
                loop->post([this, alive, id, key, content = std::move(content)]() mutable {
                    if (!alive.expired()) deliver(id, key, std::move(content));
                });
                loop->endBackgroundTask();
            });
        } catch (...) {
            // No thread to be had: the file stays first in the queue for the next attempt.
            loop->endBackgroundTask();
            throw;
        }
        _queue.pop_front();
        ++_nextWorker;
        _entries[key].state = State::Loading;
        _workers.emplace(id, std::move(worker));
    }
}

BulkLoader::Content BulkLoader::read(const std::string& key, const std::string& path) {
    Content content;
    try {
        std::vector<uint8_t> bytes = FileSystem::readFile(path);
        const std::string extension = lowerExtension(key);
        if (extension == ".png" || extension == ".jpg" || extension == ".jpeg" ||
            ImageCodec::sniff(bytes) != ImageCodec::Format::Unknown) {
            content.pixels = ImageCodec::decodeAny(bytes, key);
        } else if (extension == ".xml") {
            content.xml = XmlDocument::parse(std::string(bytes.begin(), bytes.end()));
        } else {
            content.bytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
        }
    } catch (const CodecError& e) {
        content = Content{};
        content.error = e.what();  // already "key: problem"
    } catch (const std::exception& e) {
        content = Content{};
        content.error = key + ": " + e.what();
    }
    return content;
}

void BulkLoader::deliver(uint64_t workerId, const std::string& key, Content content) {
    auto worker = _workers.find(workerId);
    if (worker != _workers.end()) {
        // The worker has posted this result; all that is left of it is ending its task.
        worker->second.join();
        _workers.erase(worker);
    }
    Entry& entry = _entries[key];
    entry.state = State::Done;
    entry.content = std::move(content);
    ++_done;
    const std::string error = entry.content.error;
    // The next file begins before listeners run, so loading goes on meanwhile.
    begin();

    std::weak_ptr<int> alive = _alive;
    if (!error.empty() && _reporter) _reporter(error);
    dispatchEvent(std::make_shared<ProgressEvent>(ProgressEvent::PROGRESS, _done, totalCount()));
    if (!alive.expired()) finishIfDone();
}

void BulkLoader::finishIfDone() {
    if (!_running || !_queue.empty() || !_workers.empty() || !isLoaded()) return;
    _running = false;
    dispatchEvent(std::make_shared<Event>(COMPLETE));
}

void BulkLoader::shutdown() {
    if (_shutDown) return;
    _shutDown = true;
    _running = false;
    _queue.clear();
    for (auto& [id, thread] : _workers) thread.join();
    _workers.clear();
    _alive.reset();
}

std::string BulkLoader::readAgain(const std::string& key) {
    if (key.empty()) throw std::invalid_argument("BulkLoader::readAgain: empty key");
    if (_shutDown) throw std::logic_error("BulkLoader::readAgain: the loader has been shut down");
    Content content = read(key, resolve(key));
    if (!content.error.empty()) return content.error;
    auto [entry, added] = _entries.try_emplace(key);
    // An entry still queued or loading keeps its place; its worker's result comes later.
    if (added || entry->second.state == State::Done) {
        if (added) ++_done;
        entry->second.state = State::Done;
        entry->second.content = std::move(content);
    }
    return "";
}

bool BulkLoader::has(const std::string& key) const {
    auto found = _entries.find(key);
    return found != _entries.end() && found->second.state == State::Done && found->second.content.error.empty();
}

std::shared_ptr<PixelData> BulkLoader::getPixelData(const std::string& key) const {
    auto found = _entries.find(key);
    return found == _entries.end() ? nullptr : found->second.content.pixels;
}

BitmapPtr BulkLoader::getBitmap(const std::string& key) const {
    std::shared_ptr<PixelData> pixels = getPixelData(key);
    return pixels ? std::make_shared<Bitmap>(std::move(pixels), true) : nullptr;
}

XmlDocumentPtr BulkLoader::getXml(const std::string& key) const {
    auto found = _entries.find(key);
    return found == _entries.end() ? nullptr : found->second.content.xml;
}

BulkLoader::Bytes BulkLoader::getBytes(const std::string& key) const {
    auto found = _entries.find(key);
    return found == _entries.end() ? nullptr : found->second.content.bytes;
}

std::string BulkLoader::errorOf(const std::string& key) const {
    auto found = _entries.find(key);
    return found == _entries.end() ? std::string() : found->second.content.error;
}

}  // namespace platform
