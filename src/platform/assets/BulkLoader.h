// Loads a set of files by key and hands back what they hold: pictures on demand through a cache
// of decoded pictures, XML documents parsed, anything else as bytes.
//
// A key is a path relative to the root (by default the application directory), such as
// "assets/Face/a.png". Files are read on the program's worker pool, ahead of their delivery, as
// background tasks of the event loop; start(n) delivers them to the loop n at a time in the order
// they were added (one after another for n = 1), whatever order the workers finish in. After each
// file a ProgressEvent "progress" (files done, files added) is dispatched, and "complete" once
// every added file is done. A file that cannot be read or decoded counts as done: its key gives
// no content, errorOf() tells why, and the reporter gets one line naming it.
//
// A picture is loaded by its header alone (its format and size): its pixels are decoded when it
// is first asked for, and kept in a PictureCache within the picture budget (see there). A picture
// whose decoded size is larger than the picture limit is refused at load. What is a picture: a key
// ending in .png, .jpg or .jpeg (in any case), or content that starts with a PNG or JPEG
// signature. What is XML: a key ending in .xml.
//
// Belongs to the loop's thread. Workers post to the event loop that is current at start(), so
// call shutdown() (or destroy the loader) before that loop is destroyed.
#pragma once

#include "platform/assets/PictureCache.h"
#include "platform/core/Value.h"
#include "platform/display/Bitmap.h"
#include "platform/display/PixelData.h"
#include "platform/events/EventDispatcher.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class EventLoop;
class TaskGroup;

class BulkLoader : public EventDispatcher {
public:
    using Reporter = std::function<void(const std::string& line)>;
    using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

    static constexpr const char* COMPLETE = "complete";
    // Files read ahead of their delivery at most, so a long queue does not hold every file's
    // content at once.
    static constexpr int READ_AHEAD = 64;
    // Files one worker task reads at most.
    static constexpr size_t BATCH_FILES = 8;

    BulkLoader();
    ~BulkLoader() override;

    // Relative keys are read from this directory; empty (the default) means
    // FileSystem::applicationDirectory() when each file begins.
    void setRoot(std::string directory) { _root = std::move(directory); }
    const std::string& root() const { return _root; }
    // Receives one line ("key: problem") per file that failed, and per picture whose pixels
    // turn out to be broken when it is decoded.
    void setReporter(Reporter reporter);
    // The most bytes of decoded pictures kept besides those about to be shown
    // (PictureCache::DEFAULT_BUDGET unless set). Throws std::invalid_argument for 0.
    void setPictureBudget(uint64_t bytes) { _pictures.setBudget(bytes); }
    uint64_t pictureBudget() const { return _pictures.budget(); }
    // The largest decoded picture accepted (PictureCache::DEFAULT_LIMIT unless set); files loaded
    // before keep what they were given. Throws std::invalid_argument for 0.
    void setPictureLimit(uint64_t bytes) { _pictures.setLimit(bytes); }
    uint64_t pictureLimit() const { return _pictures.limit(); }
    PictureCache& pictures() { return _pictures; }

    // Queues `key`. A key already queued, loading or loaded is not added twice; one that failed
    // is queued again. While a load is running the new file joins it (and its completion waits
    // for the file). Throws std::invalid_argument for an empty key, std::logic_error after
    // shutdown().
    void add(const std::string& key);
    // Begins loading the queued files, delivering up to `connections` at a time (at least 1,
    // std::invalid_argument otherwise). With nothing queued, "complete" still follows, from the
    // loop. While a load is running it only changes the number of connections for the files
    // still to begin. Throws std::logic_error when no event loop is installed and after
    // shutdown().
    void start(int connections = 1);

    // Reads and decodes `key` again at once, on the calling thread, for a file that changed on
    // disk (one never added is added, loaded). On success its content is replaced and "" given;
    // otherwise the content it had stays and the problem ("key: problem") is given. No event
    // follows either way.
    std::string readAgain(const std::string& key);
    // Makes `document` the content of `key`, as if the file had loaded and parsed to it: for a
    // document its caller has read and checked itself, so that what the loader hands out from
    // now on is that very document. An entry still queued or loading keeps its place, as with
    // readAgain: its worker's result comes later, and false is given. Throws
    // std::invalid_argument for an empty key or a null document, std::logic_error after shutdown().
    bool replaceXml(const std::string& key, XmlDocumentPtr document);

    // Whether `key` loaded and holds content (a picture: one whose pixels have not failed).
    bool has(const std::string& key) const;
    // Whether every added file is done (true when none was added).
    bool isLoaded() const { return _done == static_cast<int>(_entries.size()); }
    bool isRunning() const { return _running; }
    int loadedCount() const { return _done; }
    int totalCount() const { return static_cast<int>(_entries.size()); }
    // Files begun and not yet delivered, up to the number of connections.
    int inFlightCount() const;

    // The decoded picture, shared by every caller while the cache or a node holds it; decoded
    // at once when neither does. Null when `key` is not a loaded picture or its pixels are broken.
    std::shared_ptr<PixelData> getPixelData(const std::string& key);
    // A new smoothed bitmap over the shared picture; null as for getPixelData.
    BitmapPtr getBitmap(const std::string& key);
    // Decodes the loaded pictures among `keys` in the background and holds them, so they are
    // ready when asked for; other keys are ignored. See PictureCache::decodeAhead().
    void decodeAhead(const std::vector<std::string>& keys, size_t askedNow = 0) {
        _pictures.decodeAhead(keys, askedNow);
    }
    // Begins decoding the added picture `key` on a worker while it still loads, for the get()
    // that is sure to follow its loading; nothing for a key never added or gone. See
    // PictureCache::decodeEarly().
    void decodeEarly(const std::string& key);
    // The parsed document; null when `key` is not a loaded XML file.
    XmlDocumentPtr getXml(const std::string& key) const;
    // The bytes of a file that is neither a picture nor XML; null otherwise.
    Bytes getBytes(const std::string& key) const;
    // "key: problem" for a file that failed; "" otherwise.
    std::string errorOf(const std::string& key) const;

    // Drops the files not yet begun and waits for those in flight, whose results are discarded;
    // no further events come. Later add() and start() throw.
    void shutdown();

    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const ClassInfo& staticClassInfo();

private:
    // What one file gave, as its worker hands it to the loop.
    struct Content {
        bool picture = false;
        ImageCodec::Header header;  // of a picture
        XmlDocumentPtr xml;
        Bytes bytes;
        std::string error;
    };
    enum class State { Queued, Loading, Done };
    struct Entry {
        State state = State::Queued;
        bool arrived = false;  // read, waiting for its turn to be delivered
        uint64_t generation = 0;
        Content content;
    };

    // Reads one file (a picture's header only); runs on a worker.
    static Content read(const std::string& key, const std::string& path, uint64_t pictureLimit);
    void begin();
    struct Job {
        std::string key;
        uint64_t generation;
        std::string path;
    };
    // Keeps what a worker read until its turn comes; deliverArrived() then delivers.
    void arrive(const std::string& key, uint64_t generation, Content content);
    void deliverArrived();
    void deliver(const std::string& key);
    void finishIfDone();
    std::string resolve(const std::string& key) const;

    std::string _root;
    Reporter _reporter;
    std::unordered_map<std::string, Entry> _entries;
    std::deque<std::string> _queue;  // not begun yet
    std::deque<std::string> _order;  // begun and not delivered, in the order they were added
    uint64_t _nextGeneration = 1;
    PictureCache _pictures;
    std::shared_ptr<TaskGroup> _tasks;
    int _connections = 1;
    int _done = 0;
    bool _running = false;
    bool _shutDown = false;
    EventLoop* _loop = nullptr;
    // Results posted to the loop are dropped once this is gone.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

using BulkLoaderPtr = std::shared_ptr<BulkLoader>;

}  // namespace platform
