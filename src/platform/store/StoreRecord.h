// One named record of the persistent store: a live map of values and the operations that bring
// it to disk.
#pragma once

#include "platform/core/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Store;

class StoreRecord : public std::enable_shared_from_this<StoreRecord> {
    struct Token {};

public:
    StoreRecord(Token, std::shared_ptr<Store> store, std::string name, MapPtr data,
                std::optional<std::vector<uint8_t>> stored);
    ~StoreRecord();
    StoreRecord(const StoreRecord&) = delete;
    StoreRecord& operator=(const StoreRecord&) = delete;

    const std::string& name() const { return _name; }
    bool isClosed() const { return _closed; }

    // The record's live map. Changes made through it reach the disk at the next flush() or close().
    const MapPtr& data() const;
    // What the record holds once the background writes handed to it have landed: the content of
    // the latest one still in flight, else data(). For reading back a save being written, and for
    // changes made after it: flush() and close() write them with it.
    MapPtr latest() const;

    // The value under `key`; undefined when there is none.
    Value get(const std::string& key) const;
    // Change the map and write the whole record before returning. When the write fails they throw
    // StoreError and leave both the disk and the map as they were.
    void set(const std::string& key, const Value& value);
    // Changes the record as one step, all or nothing: `change` edits a copy of the map, the copy
    // is encoded and written, and only then does the live map take its content. When `change`
    // throws, or the encoding or the write fails (StoreError), the map and the disk are as they
    // were.
    void update(const std::function<void(Map& next)>& change);
    // update() removing `key`; whether the key was there.
    bool remove(const std::string& key);
    // update() with the write done on a worker, for a write that must not hold up the caller:
    // `change` edits a copy of the map (the latest content handed to the background, if any) and
    // the copy is encoded here; the write then runs on a worker, and `done` runs on the current
    // event loop with "" once the record is on disk (the live map then takes the new content,
    // unless a later write already gave it newer), or with why it failed (map and disk as they
    // were). Writes of a store reach the disk in the order they were asked for; the loop counts
    // each as background work, so waitForBackgroundWork() sees it through. Throws at once what
    // update() throws before writing.
    void updateInBackground(const std::function<void(Map& next)>& change,
                            std::function<void(const std::string& error)> done);

    // Writes the whole record, in one transaction: data(), or latest() while a background write
    // is in flight, so that the last write asked for is the one the disk keeps. Throws StoreError
    // when the write fails (the disk keeps what it had) and when a value cannot be encoded.
    void flush();
    // Empties the map and deletes the record from disk.
    void clear();
    // Writes what changed since the last write (latest() whole while a background write is in
    // flight, after waiting for it), then releases the record: later use throws
    // std::logic_error, and Store::record() loads a new instance. Dropping the last reference
    // without close() or flush() discards changes made through data().
    void close();

private:
    friend class Store;

    void requireOpen() const;
    std::vector<uint8_t> encode(const MapPtr& data) const;
    void write(std::vector<uint8_t> bytes);
    void landed(uint64_t generation, const MapPtr& written, std::vector<uint8_t> bytes);
    void detach();  // the store closes: no more writes, no more use

    std::shared_ptr<Store> _store;
    std::string _name;
    MapPtr _data;
    // The bytes the database holds for this record; none when it holds no row.
    std::optional<std::vector<uint8_t>> _stored;
    bool _closed = false;
    // Counts every write; a background write that lands after a newer one leaves the map.
    uint64_t _generation = 0;
    uint64_t _landedGeneration = 0;
    // The content of the latest background write not yet landed; null when none is pending.
    MapPtr _queued;
    uint64_t _queuedGeneration = 0;
};

}  // namespace platform
