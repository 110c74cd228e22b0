/*
 * Decodes pictures from their files and tracks which decoded pixels the cache itself owns. Pixels
 * come from get() on the calling thread, or from a worker whose result is posted to the loop and
 * taken in by arrive(); both end in keep(), which charges them to the budget and evicts others.
 * The entries, the recency list and the byte counts have no lock and belong to the loop's thread.
 * Workers get copies of what they need, and only an EarlyDecoding is shared between threads, under
 * its own mutex.
 */
#include "platform/assets/PictureCache.h"

#include "platform/codec/CodecError.h"
#include "platform/time/EventLoop.h"
#include "platform/time/WorkerPool.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace platform {

// A decoding begun by decodeEarly(), shared by the worker and the get() that takes it. The
// first to come decides who decodes: a get() that finds it still queued decodes itself.
struct EarlyDecoding {
    // The worker moves the stage from Queued to Running to Done. A get() sets Taken, and a worker
    // that then finds anything but Queued leaves without reading the file.
    enum class Stage { Queued, Running, Done, Taken };
    // The path and the limit are set before the job is submitted and not changed afterwards, so
    // the worker reads them without the mutex. The stage, pixels and error are touched only under
    // it.
    std::string path;
    uint64_t limit = 0;
    std::mutex mutex;
    std::condition_variable finished;
    Stage stage = Stage::Queued;
    std::shared_ptr<PixelData> pixels;
    std::string error;
};

namespace {

std::string mebibytes(uint64_t bytes) {
    // Rounds up: with a limit of exactly 256 MiB, a picture one byte larger is told as 257 MiB,
    // not as the same number as the limit.
    const uint64_t whole = (bytes + PictureCache::MIB - 1) / PictureCache::MIB;
    return std::to_string(whole) + " MiB";
}

// Decodes `source` unless the file now claims more than `limit`: the file may have changed since
// its header was read.
std::shared_ptr<PixelData> decodeWithin(const std::string& key, const PictureCache::Source& source, uint64_t limit) {
    std::vector<uint8_t> bytes = ImageCodec::readFile(source.path);
    const ImageCodec::Header header = ImageCodec::readHeader(bytes, key);
    // Checked on the very bytes that are decoded below, and before any pixels are allocated for
    // them.
    const std::string refused = PictureCache::refusal(header, limit);
    if (!refused.empty()) throw CodecError::about(key, refused);
    return ImageCodec::decodeAny(bytes, key);
}

// Widened before multiplying, so that the product of a large picture does not overflow int. keep()
// adds this number and drop() subtracts it.
uint64_t bytesOf(const PixelData& pixels) { return uint64_t(pixels.stride()) * uint64_t(pixels.height()); }

// Gives "key: problem" with the key once: a message that already begins with "key: " is passed on
// as it is, such as one decodeNow() throws again from an early decoding.
std::string failureOf(const std::string& key, const std::exception& e) {
    std::string message = e.what();
    return message.rfind(key + ": ", 0) == 0 ? message : key + ": " + message;
}

}  // namespace

PictureCache::PictureCache() : _tasks(std::make_shared<TaskGroup>()) {}

PictureCache::~PictureCache() { shutdown(); }

void PictureCache::setBudget(uint64_t bytes) {
    if (bytes == 0) throw std::invalid_argument("PictureCache::setBudget: a budget of 0 bytes keeps no picture");
    _budget = bytes;
    evict({});
}

void PictureCache::setLimit(uint64_t bytes) {
    if (bytes == 0) throw std::invalid_argument("PictureCache::setLimit: a limit of 0 bytes accepts no picture");
    // An early decoding remembers the limit it began under, so after a change here decodeNow()
    // discards its result and decodes again under the new one.
    _limit = bytes;
}

std::string PictureCache::refusal(const ImageCodec::Header& header, uint64_t limit) {
    if (header.decodedBytes() <= limit) return {};
    return "picture of " + std::to_string(header.width) + "x" + std::to_string(header.height) + " pixels takes " +
           mebibytes(header.decodedBytes()) + " decoded, more than the largest picture accepted, " + mebibytes(limit);
}

// A replaced entry keeps its `ahead` mark and its holds, as these belong to the key and not to the
// file. The old pixels are dropped first, while the entry still has its place in the recency list.
void PictureCache::add(const std::string& key, Source source) {
    auto [found, added] = _entries.try_emplace(key);
    Entry& entry = found->second;
    if (!added) {
        drop(entry);
        _early.erase(key);
    }
    entry.source = std::move(source);
    // A fresh number tells arrive() which file a result came from: one begun under generation 3 is
    // ignored once the entry has moved on to 5.
    entry.generation = _nextGeneration++;
    entry.shown.reset();
    entry.error.clear();
    // A decoding ahead of the old file still counts as pending until it arrives and is dropped.
}

std::string PictureCache::replace(const std::string& key, Source source) {
    auto found = _entries.find(key);
    std::shared_ptr<PixelData> held;
    // A local owner, so the old pixels survive the decoding even if the last node showing them
    // goes.
    if (found != _entries.end()) held = found->second.pixels ? found->second.pixels : found->second.shown.lock();
    if (!held) {
        // Nothing decoded is at stake, so the new file is not tried here; if its pixels are
        // broken, the next get() finds out and reports it.
        add(key, std::move(source));
        return "";
    }
    std::shared_ptr<PixelData> pixels;
    try {
        pixels = decodeWithin(key, source, _limit);
    } catch (const std::exception& e) {
        // Kept by the cache, so that a screen built again finds them after the node is gone.
        if (!found->second.pixels) keep(key, found->second, std::move(held));
        return failureOf(key, e);
    }
    // add() must come before keep(): it takes the old pixels out of the byte count and the recency
    // list, and keep() expects an entry without pixels.
    add(key, std::move(source));
    keep(key, _entries.at(key), std::move(pixels));
    return "";
}

std::shared_ptr<PixelData> PictureCache::get(const std::string& key) {
    auto found = _entries.find(key);
    if (found == _entries.end()) return nullptr;
    Entry& entry = found->second;
    // A broken picture is not tried again, nor reported again, until add() clears its error.
    if (!entry.error.empty()) return nullptr;
    if (entry.pixels) {
        touch(entry);
        return entry.pixels;
    }
    std::shared_ptr<PixelData> pixels = entry.shown.lock();
    if (!pixels) {
        // Asked for before (or without) a decoding ahead: decoded here, so the picture is on
        // screen in this frame; the later result of the decoding ahead is dropped.
        ++_waits;
        if (_waitListener) _waitListener(key);
        try {
            pixels = decodeNow(key, entry);
        } catch (const std::exception& e) {
            fail(entry, failureOf(key, e));
            return nullptr;
        }
    }
    // Pixels found in a node become the cache's own again here, as the most recent, just like
    // newly decoded ones.
    keep(key, entry, pixels);
    return pixels;
}

std::shared_ptr<PixelData> PictureCache::decodeNow(const std::string& key, const Entry& entry) {
    if (auto found = _early.find(key); found != _early.end()) {
        const std::shared_ptr<EarlyDecoding> early = std::move(found->second);
        _early.erase(found);
        std::unique_lock lock(early->mutex);
        // Only a running worker is waited for. One still queued may not get a thread for long, so
        // it is marked Taken below and the picture is decoded here.
        early->finished.wait(lock, [&] { return early->stage != EarlyDecoding::Stage::Running; });
        const bool done =
            early->stage == EarlyDecoding::Stage::Done && early->path == entry.source.path && early->limit == _limit;
        early->stage = EarlyDecoding::Stage::Taken;
        if (done && early->pixels) return std::move(early->pixels);
        // The worker's failure is thrown here, so get() reports it the same way as one of its own.
        if (done) throw std::runtime_error(early->error);
    }
    return decodeWithin(key, entry.source, _limit);
}

void PictureCache::decodeEarly(const std::string& key, const std::string& path) {
    if (_shutDown || _early.contains(key)) return;
    if (auto found = _entries.find(key); found != _entries.end()) {
        const Entry& entry = found->second;
        if (entry.pixels || entry.pending || !entry.error.empty() || !entry.shown.expired()) return;
    }
    auto early = std::make_shared<EarlyDecoding>();
    early->path = path;
    early->limit = _limit;
    _early.emplace(key, early);
    // The job captures no `this`: its result stays in the shared EarlyDecoding until decodeNow()
    // takes it, and nothing is posted to the loop.
    WorkerPool::shared().submit(_tasks, [early, key, tasks = std::weak_ptr<TaskGroup>(_tasks)] {
        {
            std::lock_guard lock(early->mutex);
            const auto group = tasks.lock();
            // Leaving the stage at Queued on cancellation means that nobody waits for a decoding
            // that will not happen.
            if (early->stage != EarlyDecoding::Stage::Queued || !group || group->cancelled()) return;
            early->stage = EarlyDecoding::Stage::Running;
        }
        std::shared_ptr<PixelData> pixels;
        std::string error;
        try {
            // The header may not be known yet, so it is left empty; decodeWithin() uses only the
            // path and reads the header from the file.
            pixels = decodeWithin(key, Source{early->path, {}}, early->limit);
        } catch (const std::exception& e) {
            error = failureOf(key, e);
        }
        std::lock_guard lock(early->mutex);
        early->pixels = std::move(pixels);
        early->error = std::move(error);
        early->stage = EarlyDecoding::Stage::Done;
        early->finished.notify_all();
    });
}

void PictureCache::decodeAhead(const std::vector<std::string>& keys, size_t askedNow) {
    if (_shutDown) return;
    for (const std::string& key : _ahead) {
        if (auto found = _entries.find(key); found != _entries.end()) found->second.ahead = false;
    }
    _ahead.clear();
    uint64_t named = 0;
    std::vector<bool> startNow;  // of each key in _ahead: whether to decode it in the background
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string& key = keys[i];
        auto found = _entries.find(key);
        if (found == _entries.end()) continue;
        Entry& entry = found->second;
        if (entry.ahead || !entry.error.empty()) continue;
        // However many pictures the coming motions name, no more than the limit is held for them.
        const uint64_t bytes = entry.source.header.decodedBytes();
        // Skips this picture but goes on: with a limit of 256 MiB and sizes of 200, 100 and 50,
        // the first and third are named, 250 in all.
        if (named + bytes > _limit) continue;
        named += bytes;
        entry.ahead = true;
        _ahead.push_back(key);
        // Judged by the position in `keys`, since skipped keys shift the positions in _ahead. With
        // askedNow = 2 and keys[0] unknown, keys[1] becomes _ahead[0] and is still not started.
        startNow.push_back(i >= askedNow);
    }
    // Only once every one of them is marked, as holding one evicts others.
    for (size_t i = 0; i < _ahead.size(); ++i) {
        const std::string& key = _ahead[i];
        Entry& entry = _entries.at(key);
        if (entry.pixels || entry.pending) continue;
        // On screen now and shown again soon: held, so that it is still there when its node goes.
        if (std::shared_ptr<PixelData> shown = entry.shown.lock()) {
            keep(key, entry, std::move(shown));
            continue;
        }
        if (startNow[i]) decodeInBackground(key, entry);
    }
    // Pictures that lost their mark above may be over the budget now, and keep() may not have run
    // to evict them.
    evict({});
}

PictureCache::Hold PictureCache::hold(const std::string& key) {
    auto found = _entries.find(key);
    if (found == _entries.end()) return nullptr;
    Entry& entry = found->second;
    ++entry.holds;
    if (!entry.pixels && !entry.pending && entry.error.empty()) {
        if (std::shared_ptr<PixelData> shown = entry.shown.lock()) {
            keep(key, entry, std::move(shown));
        } else if (!_shutDown) {
            decodeInBackground(key, entry);
        }
    }
    // The token may outlive the cache; it then lets go of nothing.
    return Hold(static_cast<const void*>(this), [this, key, alive = std::weak_ptr<int>(_alive)](const void*) {
        if (alive.expired()) return;
        if (auto held = _entries.find(key); held != _entries.end() && held->second.holds > 0) --held->second.holds;
    });
}

void PictureCache::decodeInBackground(const std::string& key, Entry& entry) {
    const uint64_t bytes = entry.source.header.decodedBytes();
    // Declined rather than queued for later: the picture keeps its mark or hold, and get() decodes
    // it if nothing has by then.
    if (_pendingBytes + bytes > _limit) return;
    EventLoop* loop = &EventLoop::current();
    entry.pending = true;
    ++_pendingAhead;
    _pendingBytes += bytes;
    loop->beginBackgroundTask();
    WorkerPool::shared().submit(
        _tasks, [this, loop, key, source = entry.source, generation = entry.generation, limit = _limit,
                 tasks = std::weak_ptr<TaskGroup>(_tasks), alive = std::weak_ptr<int>(_alive)] {
            std::shared_ptr<PixelData> pixels;
            std::string error;
            const auto group = tasks.lock();
            if (group && !group->cancelled()) {
                try {
                    pixels = decodeWithin(key, source, limit);
                } catch (const std::exception& e) {
                    error = failureOf(key, e);
                }
                // `this` is used only on the loop, once the token shows the cache is still there.
                loop->post([this, alive, key, generation, pixels = std::move(pixels), error]() mutable {
                    if (!alive.expired()) arrive(key, generation, std::move(pixels), error);
                });
            }
            loop->endBackgroundTask();
        });
}

void PictureCache::arrive(const std::string& key, uint64_t generation, std::shared_ptr<PixelData> pixels,
                          const std::string& error) {
    auto found = _entries.find(key);
    if (found == _entries.end()) return;
    Entry& entry = found->second;
    if (entry.pending) {
        entry.pending = false;
        --_pendingAhead;
        const uint64_t bytes = entry.source.header.decodedBytes();
        _pendingBytes = bytes > _pendingBytes ? 0 : _pendingBytes - bytes;
    }
    // A picture added anew meanwhile, or already decoded on demand, keeps what it has.
    if (entry.generation != generation || entry.pixels || !entry.shown.expired() || !entry.error.empty()) return;
    if (!pixels) {
        fail(entry, error);
        return;
    }
    keep(key, entry, std::move(pixels));
}

// The entry must hold no pixels yet; otherwise their bytes would be counted twice and their old
// place in the recency list would be lost. `shown` is set as well, so the picture can be found in
// a node after its eviction.
void PictureCache::keep(const std::string& key, Entry& entry, std::shared_ptr<PixelData> pixels) {
    _early.erase(key);
    entry.shown = pixels;
    entry.pixels = std::move(pixels);
    _cachedBytes += bytesOf(*entry.pixels);
    _recency.push_front(key);
    entry.recency = _recency.begin();
    evict(key);
}

// The reverse of keep(), but `shown` stays: get() can still pick the pixels up from a node.
void PictureCache::drop(Entry& entry) {
    if (!entry.pixels) return;
    _cachedBytes -= bytesOf(*entry.pixels);
    entry.pixels.reset();
    _recency.erase(entry.recency);
}

// Splicing moves the list node itself, so entry.recency stays valid.
void PictureCache::touch(Entry& entry) { _recency.splice(_recency.begin(), _recency, entry.recency); }

// Goes from the oldest to the newest and may end above the budget. With sizes A 3, B 2, C 2 from
// the oldest, a budget of 4, A held and C just kept, only B goes and 5 remain.
void PictureCache::evict(const std::string& keepKey) {
    auto it = _recency.end();
    while (_cachedBytes > _budget && it != _recency.begin()) {
        --it;
        Entry& entry = _entries.at(*it);
        if (entry.ahead || entry.holds > 0 || *it == keepKey) continue;
        // drop() erases this position; the one after it stays valid.
        it = std::next(it);
        drop(entry);
    }
}

void PictureCache::fail(Entry& entry, const std::string& error) {
    drop(entry);
    entry.error = error;
    if (_reporter) _reporter(error);
}

std::string PictureCache::errorOf(const std::string& key) const {
    auto found = _entries.find(key);
    return found == _entries.end() ? std::string() : found->second.error;
}

bool PictureCache::isCached(const std::string& key) const {
    auto found = _entries.find(key);
    return found != _entries.end() && found->second.pixels;
}

void PictureCache::shutdown() {
    if (_shutDown) return;
    _shutDown = true;
    // Cancelling comes before waiting, so that queued jobs leave at once and only running ones are
    // waited for.
    _tasks->cancel();
    _tasks->wait();
    _early.clear();
    // Results already posted but not yet run find the token gone and are dropped, as is the
    // release of any hold() token that outlives this.
    _alive.reset();
}

}  // namespace platform
