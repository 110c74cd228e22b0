// Loads a set of files by key over a number of parallel connections and hands back what they
// hold: pictures decoded to pixel data, XML documents parsed, anything else as bytes.
//
// A key is a path relative to the root (by default the application directory), such as
// "assets/Face/a.png". start(n) keeps up to n files in flight, each read and decoded on a worker
// thread that is a background task of the event loop; results reach the loop in the order they
// finish. After each file a ProgressEvent "progress" (files done, files added) is dispatched, and
// "complete" once every added file is done. A file that cannot be read or decoded counts as done:
// its key gives no content, errorOf() tells why, and the reporter gets one line naming it.
//
// What is a picture: a key ending in .png, .jpg or .jpeg (in any case), or content that starts
// with a PNG or JPEG signature. What is XML: a key ending in .xml.
//
// Belongs to the loop's thread. Workers post to the event loop that is current at start(), so
// call shutdown() (or destroy the loader) before that loop is destroyed.
#pragma once

#include "platform/core/Value.h"
#include "platform/display/Bitmap.h"
#include "platform/display/PixelData.h"
#include "platform/events/EventDispatcher.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace platform {

class EventLoop;

class BulkLoader : public EventDispatcher {
public:
    using Reporter = std::function<void(const std::string& line)>;
    using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

    static constexpr const char* COMPLETE = "complete";

    BulkLoader();
    ~BulkLoader() override;

    // Relative keys are read from this directory; empty (the default) means
    // FileSystem::applicationDirectory() when each file begins.
    void setRoot(std::string directory) { _root = std::move(directory); }
    const std::string& root() const { return _root; }
    // Receives one line ("key: problem") per file that failed.
    void setReporter(Reporter reporter) { _reporter = std::move(reporter); }

    // Queues `key`. A key already queued, loading or loaded is not added twice; one that failed
    // is queued again. While a load is running the new file joins it (and its completion waits
    // for the file). Throws std::invalid_argument for an empty key, std::logic_error after
    // shutdown().
    void add(const std::string& key);
    // Begins loading the queued files over `connections` parallel connections (at least 1,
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

    // Whether `key` loaded and holds content.
    bool has(const std::string& key) const;
    // Whether every added file is done (true when none was added).
    bool isLoaded() const { return _done == static_cast<int>(_entries.size()); }
    bool isRunning() const { return _running; }
    int loadedCount() const { return _done; }
    int totalCount() const { return static_cast<int>(_entries.size()); }
    // Files being read or decoded at this moment.
    int inFlightCount() const { return static_cast<int>(_workers.size()); }

    // The decoded picture, shared by every caller (decoded once); null when `key` is not a
    // loaded picture.
    std::shared_ptr<PixelData> getPixelData(const std::string& key) const;
    // A new smoothed bitmap over the shared picture; null as for getPixelData.
    BitmapPtr getBitmap(const std::string& key) const;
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
        std::shared_ptr<PixelData> pixels;
        XmlDocumentPtr xml;
        Bytes bytes;
        std::string error;
    };
    enum class State { Queued, Loading, Done };
    struct Entry {
        State state = State::Queued;
        Content content;
    };

    // Reads and decodes one file; runs on a worker.
    static Content read(const std::string& key, const std::string& path);
    void begin();
    void deliver(uint64_t workerId, const std::string& key, Content content);
    void finishIfDone();
    std::string resolve(const std::string& key) const;

    std::string _root;
    Reporter _reporter;
    std::unordered_map<std::string, Entry> _entries;
    std::deque<std::string> _queue;
    std::map<uint64_t, std::thread> _workers;
    uint64_t _nextWorker = 1;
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
