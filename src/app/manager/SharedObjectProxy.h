// One named record of the local persistent store, seen as a keyed object.
//
// The keyed forms (getData, setData, deleteData) reach the disk before they return; writes made
// through the live map data() reach it at the next flush(). After close() every operation throws
// std::logic_error.
#pragma once

#include "platform/core/Value.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Store;
class StoreRecord;
}  // namespace platform

namespace app {

class SharedObjectProxy {
public:
    static constexpr const char* FLUSHED = "flushed";

    // Opens the record `name` of `store` (the program's store, SingletonManager::store(), when
    // none is given); a missing record starts empty.
    explicit SharedObjectProxy(const std::string& name = "default", std::shared_ptr<platform::Store> store = nullptr);

    const std::string& name() const;

    // The value under `key`; undefined when there is none.
    platform::Value getData(const std::string& key) const;
    // Stores the value and writes the record. A failed write throws platform::StoreError and
    // leaves the record as it was.
    void setData(const std::string& key, const platform::Value& value);
    // Changes the record and writes it in one step (StoreRecord::update): when `change` throws or
    // the record cannot be encoded or written, the record in memory and on disk is as it was.
    void update(const std::function<void(platform::Map& next)>& change);
    // The same with the write on a worker (StoreRecord::updateInBackground): `done` runs on the
    // event loop with "" once the record is on disk, or with why it is not.
    void updateInBackground(const std::function<void(platform::Map& next)>& change,
                            std::function<void(const std::string& error)> done);
    // Removes the key and writes the record; whether the key was there.
    bool deleteData(const std::string& key);

    // The record's content, a save still being written included (StoreRecord::latest()).
    platform::MapPtr data() const;

    // Writes the record now and returns FLUSHED. When the store's volume has less than
    // `minDiskSpace` bytes free, nothing is written and platform::StoreError is thrown: the
    // caller asked for room that is not there.
    std::string flush(double minDiskSpace = 0);
    // Removes every key and deletes the record from disk.
    void clear();
    // Writes what changed through data() and releases the record.
    void close();

private:
    std::shared_ptr<platform::Store> _store;
    std::shared_ptr<platform::StoreRecord> _record;
};

}  // namespace app
