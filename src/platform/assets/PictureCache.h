// Pictures known by key whose pixels are decoded when they are first asked for and kept decoded
// within a memory budget, the least recently asked for going first.
//
// A picture is added with its file and the header read from it (its format and size), not its
// pixels. get() gives the decoded picture: from the cache, from a node that still shows it, or
// decoded at once on the calling thread. decodeAhead() decodes pictures about to be needed on the
// program's worker pool, as background tasks of the event loop, and keeps them when they arrive.
//
// The budget bounds the pixels the cache keeps: a picture that no node shows any more costs
// nothing once it is evicted, and one that is still shown stays alive in its nodes (and is found
// there again without decoding). A picture whose pixels cannot be decoded is reported once, as
// one line naming it, and gives null from then on.
//
// Belongs to the loop's thread. Pictures decoded ahead post to the event loop that is current at
// decodeAhead(), so call shutdown() (or destroy the cache) before that loop is destroyed.
#pragma once

#include "platform/codec/ImageCodec.h"
#include "platform/display/PixelData.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class TaskGroup;

class PictureCache {
public:
    using Reporter = std::function<void(const std::string& line)>;

    static constexpr uint64_t MIB = 1024 * 1024;
    static constexpr uint64_t DEFAULT_BUDGET = 256 * MIB;

    // Where a picture's pixels come from.
    struct Source {
        std::string path;  // the file, as it is read
        ImageCodec::Header header;
    };

    PictureCache();
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The most decoded bytes kept (and the largest picture accepted, see fits()). A smaller
    // budget evicts at once. Throws std::invalid_argument for 0.
    void setBudget(uint64_t bytes);
    uint64_t budget() const { return _budget; }
    // Receives one line ("key: problem") per picture whose pixels could not be decoded.
    void setReporter(Reporter reporter) { _reporter = std::move(reporter); }

    // Whether a picture of this size may be kept at all under `budget`; "" when it may, or the
    // reason why not.
    static std::string refusal(const ImageCodec::Header& header, uint64_t budget);

    // Adds or replaces the picture `key`; a replaced one is decoded anew when next asked for.
    void add(const std::string& key, Source source);
    // Replaces the picture `key` as add() does, except that one held decoded (in the cache or by
    // a node) is decoded from `source` at once and replaced only when that succeeds; otherwise
    // its pixels stay, held by the cache, and the problem ("key: problem") is returned, not
    // reported. "" when the picture was replaced.
    std::string replace(const std::string& key, Source source);
    bool contains(const std::string& key) const { return _entries.contains(key); }

    // The pixels of `key`, decoded now when neither the cache nor a shown node holds them; null
    // for an unknown key or a picture that cannot be decoded. Makes `key` the most recently used.
    std::shared_ptr<PixelData> get(const std::string& key);
    // Starts decoding those of `keys` that are known, not broken and not held decoded, each once.
    void decodeAhead(const std::vector<std::string>& keys);

    // "key: problem" for a picture whose pixels could not be decoded; "" otherwise.
    std::string errorOf(const std::string& key) const;
    // Whether the cache itself holds the pixels of `key` now.
    bool isCached(const std::string& key) const;
    uint64_t cachedBytes() const { return _cachedBytes; }
    // Decodings ahead that have not arrived yet.
    int pendingCount() const { return _pendingAhead; }

    // Drops every decoding ahead not yet begun and waits for the running ones, whose results are
    // discarded. Later decodeAhead() calls do nothing; get() still decodes.
    void shutdown();

private:
    struct Entry {
        Source source;
        uint64_t generation = 0;
        std::shared_ptr<PixelData> pixels;  // held by the cache, in the recency list
        std::weak_ptr<PixelData> shown;     // the last decoded pixels, alive while a node holds them
        std::list<std::string>::iterator recency;
        bool pending = false;  // a decoding ahead is running
        std::string error;
    };

    void keep(const std::string& key, Entry& entry, std::shared_ptr<PixelData> pixels);
    void drop(Entry& entry);
    void touch(Entry& entry);
    // Evicts the least recently used until the budget holds, never `keepKey`.
    void evict(const std::string& keepKey);
    void fail(Entry& entry, const std::string& error);
    void arrive(const std::string& key, uint64_t generation, std::shared_ptr<PixelData> pixels,
                const std::string& error);

    uint64_t _budget = DEFAULT_BUDGET;
    Reporter _reporter;
    std::unordered_map<std::string, Entry> _entries;
    std::list<std::string> _recency;  // most recent first
    uint64_t _cachedBytes = 0;
    uint64_t _pendingBytes = 0;
    int _pendingAhead = 0;
    uint64_t _nextGeneration = 1;
    bool _shutDown = false;
    std::shared_ptr<TaskGroup> _tasks;
    // Results posted to the loop are dropped once this is gone.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace platform
