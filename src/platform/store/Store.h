// The local persistent store: named records of values in one SQLite database file.
//
// Each record is one row of the table `records` (name TEXT PRIMARY KEY, data BLOB), its data the
// AMF3 encoding of the record's map. The database runs in write-ahead-log mode with full syncs, and
// every write of a record is one transaction, so a crash or power loss leaves either the previous
// or the new content of a record, never a mix.
//
// What cannot be read is kept, not overwritten: a database file that SQLite cannot use is renamed
// to "store.sqlite.broken-YYYYMMDD-HHMMSS[-N]" (with its -wal and -shm files) and a fresh one is
// started; a row that does not decode to a map moves to the table `broken_records` and its record
// starts empty. Each such event gives the reporter one line.
//
// A Store and its records belong to one thread. Only the writes a record hands to the background
// (StoreRecord::updateInBackground) run elsewhere: on one worker of the shared pool at a time, in
// the order they were asked for; every other use of the database first waits for them, so SQLite
// is never used by two threads at once.
#pragma once

#include "platform/store/StoreError.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class StoreRecord;
class TaskGroup;

class Store : public std::enable_shared_from_this<Store> {
    struct Token {};

public:
    using Reporter = std::function<void(const std::string& line)>;

    static constexpr const char* FILE_NAME = "store.sqlite";

    // Opens (creating it and its directory when missing) `directory`/store.sqlite. Throws
    // StoreError when the directory or the database cannot be made or opened, and when a broken
    // database cannot be moved aside.
    static std::shared_ptr<Store> open(const std::string& directory, Reporter reporter = {});
    // The same in FileSystem::storageDirectory().
    static std::shared_ptr<Store> openDefault(Reporter reporter = {});
    // For when open() failed with `reason`: a store that only reads what the database file still
    // gives (opened read-only), or holds nothing when the file cannot be read at all. Records load
    // as from open() except that an unreadable row stays where it is; every write throws
    // StoreError naming `reason`. Throws only std::bad_alloc.
    static std::shared_ptr<Store> openUnwritable(const std::string& directory, const std::string& reason,
                                                 Reporter reporter = {});

    Store(Token, std::string path, Reporter reporter);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const std::string& databasePath() const { return _path; }
    bool isOpen() const { return _db != nullptr; }
    // False for a store from openUnwritable().
    bool isWritable() const { return _unwritable.empty(); }

    // The record of that name, loaded from disk when no instance of it is alive; a missing record
    // starts empty. While an instance is alive every call gives that same instance.
    std::shared_ptr<StoreRecord> record(const std::string& name);

    // Closes every live record (writing what changed in memory, as StoreRecord::close does) and
    // then the database. Later use of the store or its records throws std::logic_error.
    void close();

    // For tests and benchmarks: runs on the writing thread before each row is written, e.g. to
    // make the disk slow. Set it while no background write is queued.
    void setWriteHook(std::function<void()> hook) { _writeHook = std::move(hook); }

private:
    friend class StoreRecord;
    struct Statements;

    void openDatabase();
    void openForReading(bool fromFile);
    static std::string databasePathIn(const std::string& directory);
    void requireWritable() const;
    std::string setUp(sqlite3* db);
    std::string moveFilesAside(const std::string& damage);
    void requireOpen() const;
    std::optional<std::vector<uint8_t>> readRow(const std::string& name, std::string& brokenReason);
    void moveRowAside(const std::string& name, const std::string& reason);
    void writeRow(const std::string& name, const std::vector<uint8_t>& bytes);
    void writeRowNow(const std::string& name, const std::vector<uint8_t>& bytes);
    // Queues a write for the worker; `finished` runs on the worker with "" or why it failed.
    void queueWrite(std::string name, std::vector<uint8_t> bytes, std::function<void(const std::string&)> finished);
    void drainWrites();
    // Blocks until no background write is queued or running.
    void settleWrites();
    void deleteRow(const std::string& name);
    void forget(const std::string& name, const StoreRecord* record);
    std::string failure(const std::string& what) const;
    void report(const std::string& line) const;

    std::string _path;
    Reporter _reporter;
    sqlite3* _db = nullptr;
    std::unique_ptr<Statements> _statements;
    // Why the store cannot be written; empty when it can.
    std::string _unwritable;
    std::unordered_map<std::string, std::weak_ptr<StoreRecord>> _records;
    std::function<void()> _writeHook;

    struct QueuedWrite {
        std::string name;
        std::vector<uint8_t> bytes;
        std::function<void(const std::string&)> finished;
    };
    std::mutex _queueMutex;
    std::condition_variable _queueIdle;
    std::deque<QueuedWrite> _queue;
    bool _writing = false;
    std::shared_ptr<TaskGroup> _writes;
};

}  // namespace platform
