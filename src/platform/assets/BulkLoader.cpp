/*
 * Loads files by key on worker threads and announces them one by one on the event loop. add()
 * queues a key, begin() hands batches to the workers, read() turns a file into a Content, and a
 * posted callback stores the results with arrive(). deliverArrived() then picks what may be
 * announced, deliver() counts it and refills the workers, and finishIfDone() sends the completion
 * event. _order holds the keys handed out but not yet delivered. For pictures only the header is
 * kept here; their pixels come from _pictures.
 */
#include "platform/assets/BulkLoader.h"

#include "platform/assets/ProgressEvent.h"
#include "platform/codec/CodecError.h"
#include "platform/codec/ImageCodec.h"
#include "platform/fs/FileSystem.h"
#include "platform/time/EventLoop.h"
#include "platform/time/WorkerPool.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

namespace platform {

namespace {

// Enough of a picture file for its header in nearly every file; the rest is read only when the
// header lies further in.
constexpr size_t HEADER_BYTES = 16 * 1024;
// The most any other file of the story is read to, whole; a story document is held to the same.
constexpr size_t MAX_FILE_BYTES = size_t(64) << 20;

std::string lowerExtension(const std::string& key) {
    // The extension is lowered so that "Cover.PNG" counts as a picture; the unsigned char matters
    // because std::tolower is undefined for negative values.
    std::string extension = std::filesystem::path(key).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// The first HEADER_BYTES of a file (all of a smaller one).
std::vector<uint8_t> readStart(const std::string& path) {
    try {
        return ImageCodec::readFile(path, HEADER_BYTES);
    } catch (const CodecError& e) {
        // Named by its key by the caller, like any other file that cannot be read.
        throw std::runtime_error(e.what());
    }
}

}  // namespace

const ClassInfo& BulkLoader::staticClassInfo() {
    // The lambda runs on the first call only, so the class is registered once however often this
    // is called.
    static const ClassInfo& info = []() -> const ClassInfo& {
        static ClassInfo i("platform.assets::BulkLoader", &EventDispatcher::staticClassInfo());
        i.property<BulkLoader>("loaded", [](const BulkLoader& l) { return Value(l.isLoaded()); });
        i.constructible<BulkLoader>();
        ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

BulkLoader::BulkLoader() : _tasks(std::make_shared<TaskGroup>()) {}

BulkLoader::~BulkLoader() { shutdown(); }

void BulkLoader::setReporter(Reporter reporter) {
    // Copied here and moved on below, so file errors and the picture cache share one reporter.
    _reporter = reporter;
    _pictures.setReporter(std::move(reporter));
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
        // A key that is waiting, loading or loaded without error is left alone. One that failed
        // starts afresh, and _done drops by one because deliver() will count it again.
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
        // A larger number of connections widens the window of deliverArrived(), so files that had
        // arrived but were held back may go out now.
        deliverArrived();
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

// Counts the files within the delivery window, not actual reads: with 4 connections and 10 keys in
// _order it gives 4, though workers may hold all 10.
int BulkLoader::inFlightCount() const { return std::min(_connections, static_cast<int>(_order.size())); }

void BulkLoader::begin() {
    // Files go to the workers a few at a time: one task and one delivery to the loop per file
    // would cost more in waking threads than reading a picture's header does.
    const size_t workers = static_cast<size_t>(WorkerPool::shared().size());
    while (!_queue.empty() && static_cast<int>(_order.size()) < READ_AHEAD) {
        const size_t room = static_cast<size_t>(READ_AHEAD) - _order.size();
        // Each worker gets about an equal share: 100 queued files and 4 workers suggest 25, cut
        // down to BATCH_FILES and the room left. The loop's condition keeps room at 1 or more,
        // which the upper bound of clamp needs.
        const size_t batch = std::clamp(_queue.size() / workers, size_t(1), std::min(BATCH_FILES, room));
        std::vector<Job> jobs;
        for (size_t i = 0; i < batch && !_queue.empty(); ++i) {
            const std::string key = _queue.front();
            _queue.pop_front();
            Entry& entry = _entries[key];
            entry.state = State::Loading;
            entry.arrived = false;
            // arrive() compares this number, so only the latest read of a key can fill its entry.
            entry.generation = _nextGeneration++;
            _order.push_back(key);
            jobs.push_back({key, entry.generation, resolve(key)});
        }

        EventLoop* loop = _loop;
        loop->beginBackgroundTask();
        // The paths and the picture limit are captured before the task runs, so the worker need
        // not ask the loader for them.
        WorkerPool::shared().submit(
            _tasks, [this, loop, jobs = std::move(jobs), limit = _pictures.limit(),
                     tasks = std::weak_ptr<TaskGroup>(_tasks), alive = std::weak_ptr<int>(_alive)]() mutable {
                const auto group = tasks.lock();
                if (group && !group->cancelled()) {
                    std::vector<Content> contents;
                    contents.reserve(jobs.size());
                    for (const Job& job : jobs) contents.push_back(read(job.key, job.path, limit));
                    // `this` is used only on the loop, once the token shows the loader is still there.
                    loop->post([this, alive, jobs = std::move(jobs), contents = std::move(contents)]() mutable {
                        if (alive.expired()) return;
                        for (size_t i = 0; i < jobs.size(); ++i)
                            arrive(jobs[i].key, jobs[i].generation, std::move(contents[i]));
                        deliverArrived();
                    });
                }
                // Outside the check above, so a task that finds its group cancelled still balances
                // beginBackgroundTask(). It follows the post, so the results are already with the
                // loop when the task ends.
                loop->endBackgroundTask();
            });
    }
}

// Failures come back in Content::error instead of being thrown, because a worker has no caller to
// catch them. A file not named as a picture is read whole and sniffed, so a picture under another
// extension is still treated as one.
BulkLoader::Content BulkLoader::read(const std::string& key, const std::string& path, uint64_t pictureLimit) {
    Content content;
    try {
        const std::string extension = lowerExtension(key);
        const bool pictureByName = extension == ".png" || extension == ".jpg" || extension == ".jpeg";
        std::vector<uint8_t> bytes = pictureByName ? readStart(path) : FileSystem::readWholeFile(path, MAX_FILE_BYTES);
        if (pictureByName || ImageCodec::sniff(bytes) != ImageCodec::Format::Unknown) {
            content.picture = true;
            try {
                content.header = ImageCodec::readHeader(bytes, key);
            } catch (const CodecError&) {
                // The header may lie beyond the start that was read.
                if (bytes.size() < HEADER_BYTES) throw;
                // A start shorter than HEADER_BYTES was the whole file, so its error stands: a
                // broken file of 3000 bytes is not read twice, while one that filled all 16384
                // gets a second try.
                content.header = ImageCodec::readHeader(FileSystem::readWholeFile(path, MAX_FILE_BYTES), key);
            }
            const std::string refused = PictureCache::refusal(content.header, pictureLimit);
            if (!refused.empty()) throw CodecError::about(key, refused);
        } else if (extension == ".xml") {
            content.xml = XmlDocument::parse(std::string(bytes.begin(), bytes.end()));
        } else {
            content.bytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
        }
    } catch (const CodecError& e) {
        // Starting from an empty Content drops the picture mark and header set before the failure,
        // so only the error remains.
        content = Content{};
        content.error = e.what();  // already "key: problem"
    } catch (const std::exception& e) {
        content = Content{};
        content.error = key + ": " + e.what();
    }
    return content;
}

// Only stores the result; whether it may be announced yet is up to deliverArrived().
void BulkLoader::arrive(const std::string& key, uint64_t generation, Content content) {
    auto found = _entries.find(key);
    if (found == _entries.end() || found->second.state != State::Loading || found->second.generation != generation)
        return;
    found->second.content = std::move(content);
    found->second.arrived = true;
}

void BulkLoader::deliverArrived() {
    // Listeners run inside deliver() and may destroy or shut down the loader. The token is a local
    // copy and is tested before _running, so no member is touched once the loader is gone.
    std::weak_ptr<int> alive = _alive;
    for (;;) {
        // The first `connections` files in order may complete in any order among themselves.
        const size_t window = std::min(_order.size(), static_cast<size_t>(_connections));
        // With 2 connections and A, B, C in _order, a C that arrives first waits until A or B has
        // been delivered and it moves into the window.
        auto next = std::find_if(_order.begin(), _order.begin() + static_cast<std::ptrdiff_t>(window),
                                 [this](const std::string& key) { return _entries[key].arrived; });
        if (next == _order.begin() + static_cast<std::ptrdiff_t>(window)) break;
        // Copied, since the erase destroys the string that next points to.
        const std::string key = *next;
        _order.erase(next);
        deliver(key);
        if (alive.expired() || !_running) return;
    }
    finishIfDone();
}

void BulkLoader::deliver(const std::string& key) {
    Entry& entry = _entries[key];
    entry.state = State::Done;
    entry.arrived = false;
    ++_done;
    // The picture is registered before any listener runs, so a progress listener can already ask
    // for its pixels. A failed file is not registered but still counts as done.
    if (entry.content.picture && entry.content.error.empty())
        _pictures.add(key, PictureCache::Source{resolve(key), entry.content.header});
    // A copy, because a reporter or listener that adds the failed key again resets the entry.
    const std::string error = entry.content.error;
    // The next file begins before listeners run, so loading goes on meanwhile.
    begin();

    if (!error.empty() && _reporter) _reporter(error);
    dispatchEvent(std::make_shared<ProgressEvent>(ProgressEvent::PROGRESS, _done, totalCount()));
}

void BulkLoader::finishIfDone() {
    if (!_running || !_queue.empty() || !_order.empty() || !isLoaded()) return;
    // Cleared before the event, so a listener that adds files and calls start() begins a new run,
    // and completion is not sent twice for one run.
    _running = false;
    dispatchEvent(std::make_shared<Event>(COMPLETE));
}

// Cancelling comes before waiting, so batches not yet begun are skipped and the wait is short.
// Dropping the token last makes callbacks already posted to the loop return without touching the
// loader. A second call, as from the destructor, does nothing.
void BulkLoader::shutdown() {
    if (_shutDown) return;
    _shutDown = true;
    _running = false;
    _queue.clear();
    _order.clear();
    _tasks->cancel();
    _tasks->wait();
    _pictures.shutdown();
    _alive.reset();
}

// Reads on the calling thread and sends no events. When reading fails, the error is returned and
// the entry keeps its earlier content; an empty text means no error.
std::string BulkLoader::readAgain(const std::string& key) {
    if (key.empty()) throw std::invalid_argument("BulkLoader::readAgain: empty key");
    if (_shutDown) throw std::logic_error("BulkLoader::readAgain: the loader has been shut down");
    Content content = read(key, resolve(key), _pictures.limit());
    if (!content.error.empty()) return content.error;
    auto [entry, added] = _entries.try_emplace(key);
    // An entry still queued or loading keeps its place; its worker's result comes later.
    if (added || entry->second.state == State::Done) {
        // The pictures shown from now on are decoded from the new file; one on screen keeps its
        // pixels unless the new file decodes whole.
        if (content.picture) {
            const std::string failed = _pictures.replace(key, PictureCache::Source{resolve(key), content.header});
            if (!failed.empty()) {
                // The entry was made only for this call, so it goes again and the key stays
                // unknown.
                if (added) _entries.erase(entry);
                return failed;
            }
        }
        // An entry that was already done has been counted, even if it had failed.
        if (added) ++_done;
        entry->second.state = State::Done;
        entry->second.content = std::move(content);
    }
    return "";
}

// Puts a finished document in place without reading a file. A key still queued or loading is
// refused with false, as its worker's result would overwrite the document. Otherwise any earlier
// error, bytes or picture mark is dropped.
bool BulkLoader::replaceXml(const std::string& key, XmlDocumentPtr document) {
    if (key.empty()) throw std::invalid_argument("BulkLoader::replaceXml: empty key");
    if (!document) throw std::invalid_argument("BulkLoader::replaceXml: no document for " + key);
    if (_shutDown) throw std::logic_error("BulkLoader::replaceXml: the loader has been shut down");
    auto [entry, added] = _entries.try_emplace(key);
    if (!added && entry->second.state != State::Done) return false;
    if (added) ++_done;
    entry->second.state = State::Done;
    entry->second.content = Content{};
    entry->second.content.xml = std::move(document);
    return true;
}

// Picture errors are kept by the cache, apart from the entry's own, so both must be empty.
bool BulkLoader::has(const std::string& key) const {
    auto found = _entries.find(key);
    return found != _entries.end() && found->second.state == State::Done && found->second.content.error.empty() &&
           _pictures.errorOf(key).empty();
}

std::shared_ptr<PixelData> BulkLoader::getPixelData(const std::string& key) {
    auto found = _entries.find(key);
    if (found == _entries.end() || found->second.state != State::Done || !found->second.content.picture) return nullptr;
    return _pictures.get(key);
}

// Each call makes a new Bitmap around the pixels the cache gives; null when there are none.
BitmapPtr BulkLoader::getBitmap(const std::string& key) {
    std::shared_ptr<PixelData> pixels = getPixelData(key);
    return pixels ? std::make_shared<Bitmap>(std::move(pixels), true) : nullptr;
}

// The entry may still be queued or loading, when deliver() has not yet registered the picture, so
// the path is passed along.
void BulkLoader::decodeEarly(const std::string& key) {
    if (_shutDown || !_entries.contains(key)) return;
    _pictures.decodeEarly(key, resolve(key));
}

XmlDocumentPtr BulkLoader::getXml(const std::string& key) const {
    auto found = _entries.find(key);
    return found == _entries.end() ? nullptr : found->second.content.xml;
}

BulkLoader::Bytes BulkLoader::getBytes(const std::string& key) const {
    auto found = _entries.find(key);
    return found == _entries.end() ? nullptr : found->second.content.bytes;
}

// An unknown key gives an empty text, just like a file without errors; has() tells the two apart.
std::string BulkLoader::errorOf(const std::string& key) const {
    auto found = _entries.find(key);
    if (found == _entries.end()) return {};
    return found->second.content.error.empty() ? _pictures.errorOf(key) : found->second.content.error;
}

}  // namespace platform
