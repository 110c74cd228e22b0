// Pictures known by key whose pixels are decoded when they are first asked for and kept decoded
// within a memory budget, the least recently asked for going first.
//
// A picture is added with its file and the header read from it (its format and size), not its
// pixels. get() gives the decoded picture: from the cache, from a node that still shows it, or
// decoded at once on the calling thread (the caller's frame waits for it). decodeAhead() names
// the pictures about to be shown: they are decoded on the program's worker pool, as background
// tasks of the event loop, and held whatever the budget until a later call names others.
//
// The budget bounds the pixels the cache keeps for a later return: a picture that no node shows
// any more costs nothing once it is evicted, one that is still shown stays alive in its nodes (and
// is found there again without decoding), and the pictures named ahead stay until they are shown.
// The limit is another number: a picture whose decoded size is larger is refused, however large
// the budget. A picture whose pixels cannot be decoded is reported once, as one line naming it,
// and gives null from then on.
//
// Belongs to the loop's thread. Pictures decoded ahead post to the event loop that is current at
// decodeAhead(), so call shutdown() (or destroy the cache) before that loop is destroyed.
#pragma once

#include "platform/codec/ImageCodec.h"
#include "platform/display/PixelData.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class TaskGroup;
struct EarlyDecoding;

class PictureCache {
public:
    using Reporter = std::function<void(const std::string& line)>;

    static constexpr uint64_t MIB = 1024 * 1024;
    // What is shown and what decodeAhead() names are held beside the budget, so it only keeps
    // pictures for a return nobody announced: one or two character-sized pictures (600x900 is
    // 2.1 MiB), not a 1080p background (7.9 MiB).
    static constexpr uint64_t DEFAULT_BUDGET = 4 * MIB;
    static constexpr uint64_t DEFAULT_LIMIT = 256 * MIB;

    // Where a picture's pixels come from.
    struct Source {
        std::string path;  // the file, as it is read
        ImageCodec::Header header;
    };

    PictureCache();
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The most decoded bytes kept besides the pictures named ahead. A smaller budget evicts at
    // once. Throws std::invalid_argument for 0.
    void setBudget(uint64_t bytes);
    uint64_t budget() const { return _budget; }
    // The largest decoded picture accepted, see refusal(); also the most decoded bytes named ahead
    // and held at once, and in flight. Pictures already held stay. Throws std::invalid_argument
    // for 0.
    void setLimit(uint64_t bytes);
    uint64_t limit() const { return _limit; }
    // Receives one line ("key: problem") per picture whose pixels could not be decoded.
    void setReporter(Reporter reporter) { _reporter = std::move(reporter); }

    // Whether a picture of this size may be decoded at all under `limit`; "" when it may, or the
    // reason why not.
    static std::string refusal(const ImageCodec::Header& header, uint64_t limit);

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
    // The pictures about to be shown, in the order they are needed: those of `keys` that are
    // known and not broken are held from now on whatever the budget (one a node shows is held
    // from there; the others are decoded in the background, each once), as far as their decoded
    // sizes add up within the limit. The first `askedNow` keys are about to be asked for on this
    // thread: held like the others, but not decoded in the background, as get() would come
    // first. Those the previous call named and this one does not go back under the budget.
    void decodeAhead(const std::vector<std::string>& keys, size_t askedNow = 0);

    // Holds `key` decoded, whatever the budget, while the returned token lives (decoded in the
    // background now when nothing holds it yet): for a picture that may be asked for at any
    // moment, such as the home screen's while a menu offers the way back to it. Once the last
    // token goes the picture stays until the cache next makes room. Null for an unknown key.
    using Hold = std::shared_ptr<const void>;
    Hold hold(const std::string& key);
    // Begins decoding the file `path` on a worker for a get() of `key` that is sure to come soon,
    // such as the home screen's picture while the story loads, even before `key` is added. The
    // result is not delivered on its own: the next get() of `key`, once added from the same
    // file, takes it, waiting for the worker if it is at it and decoding at once if it has not
    // begun, and then behaves exactly as a get() that decoded the picture itself (told and
    // counted as a wait, a failure reported then), so what a run reports does not depend on how
    // far the worker got. Does nothing for a key decoded, decoding or broken.
    void decodeEarly(const std::string& key, const std::string& path);

    // "key: problem" for a picture whose pixels could not be decoded; "" otherwise.
    std::string errorOf(const std::string& key) const;
    // Whether the cache itself holds the pixels of `key` now.
    bool isCached(const std::string& key) const;
    uint64_t cachedBytes() const { return _cachedBytes; }
    // Decodings ahead that have not arrived yet.
    int pendingCount() const { return _pendingAhead; }
    // How many times get() decoded a picture at once, on the calling thread, because neither a
    // decoding ahead nor the cache nor a node held it.
    uint64_t waitCount() const { return _waits; }
    // Told the key of each such decoding, before it starts.
    using WaitListener = std::function<void(const std::string& key)>;
    void setWaitListener(WaitListener listener) { _waitListener = std::move(listener); }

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
        bool ahead = false;    // named by the last decodeAhead(): not evicted
        int holds = 0;         // live hold() tokens: not evicted either
        std::string error;
    };

    void keep(const std::string& key, Entry& entry, std::shared_ptr<PixelData> pixels);
    void drop(Entry& entry);
    void touch(Entry& entry);
    // Evicts the least recently used until the budget holds, never `keepKey` nor a picture
    // named ahead or held.
    void evict(const std::string& keepKey);
    // Starts decoding `key` on a worker.
    void decodeInBackground(const std::string& key, Entry& entry);
    void fail(Entry& entry, const std::string& error);
    // What get() decodes at once: the early decoding's result when there is one.
    std::shared_ptr<PixelData> decodeNow(const std::string& key, const Entry& entry);
    void arrive(const std::string& key, uint64_t generation, std::shared_ptr<PixelData> pixels,
                const std::string& error);

    uint64_t _budget = DEFAULT_BUDGET;
    uint64_t _limit = DEFAULT_LIMIT;
    Reporter _reporter;
    WaitListener _waitListener;
    std::unordered_map<std::string, Entry> _entries;
    std::list<std::string> _recency;                                         // most recent first
    std::vector<std::string> _ahead;                                         // the keys held for decodeAhead()
    std::unordered_map<std::string, std::shared_ptr<EarlyDecoding>> _early;  // by decodeEarly()
    uint64_t _cachedBytes = 0;
    uint64_t _pendingBytes = 0;
    int _pendingAhead = 0;
    uint64_t _waits = 0;
    uint64_t _nextGeneration = 1;
    bool _shutDown = false;
    std::shared_ptr<TaskGroup> _tasks;
    // Results posted to the loop are dropped once this is gone.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace platform
