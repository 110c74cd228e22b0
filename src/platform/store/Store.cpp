// Sections: helpers (damage codes, names of things moved aside, statements), opening and
// checking the database, moving a damaged file aside, records, and the row operations that run
// in one transaction each.
#include "platform/store/Store.h"

#include "platform/core/CycleCollector.h"

#include "platform/core/Amf3.h"
#include "platform/core/Clock.h"
#include "platform/fs/FileSystem.h"
#include "platform/store/StoreRecord.h"
#include "platform/time/WorkerPool.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <new>
#include <stdexcept>

namespace platform {

namespace {

// Keeps named records as AMF3 blobs in one SQLite database and hands each out as a shared
// StoreRecord. Opening checks the file and moves a damaged one aside before starting anew; an
// unreadable row is likewise moved into a second table. Each row change runs in its own
// transaction over statements prepared once per connection. Writes may also be queued to a worker
// thread that uses the same connection, so the other row operations first wait for that queue to
// drain. A store that cannot be written still reads what it can and refuses changes.
constexpr int BUSY_TIMEOUT_MS = 5000;
// Candidates are numbered from 0, so the last name tried ends in "-9999"; after that the move
// fails with an error instead of searching on.
constexpr int MAX_ASIDE_SUFFIX = 10000;

// IF NOT EXISTS accepts a table of the same name whatever its columns are. A different shape only
// shows when setUp() prepares the statements, which name the columns.
const char* const SCHEMA =
    "CREATE TABLE IF NOT EXISTS records (name TEXT PRIMARY KEY NOT NULL, data BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS broken_records (name TEXT PRIMARY KEY NOT NULL, original_name TEXT NOT NULL,"
    " data BLOB, time TEXT NOT NULL);";

// SQLite's codes for a file that is not a database or whose content is damaged. Every other failure
// (permissions, a missing directory, a lock held elsewhere, a full disk) says nothing about the
// file and must never get it moved aside.
bool isDamage(int code) {
    // Extended codes keep the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and 267
    // & 0xff is 11, SQLITE_CORRUPT. Comparing the whole code would miss such variants.
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Local time of the program's clock, for the names of things moved aside.
std::string fileStamp() {
    // floor rounds down before the epoch too: -1 ms becomes second -1, where a plain cast would
    // give 0.
    auto seconds = static_cast<time_t>(std::floor(Clock::current().epochMs() / 1000.0));
    tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// The time column of broken_records gets UTC with a trailing Z, unlike the local time that goes
// into the names.
std::string isoTimeUtc() {
    auto seconds = static_cast<time_t>(std::floor(Clock::current().epochMs() / 1000.0));
    tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The words complete a damage message such as "it holds a number, not a map", so Int and Double
// share one answer.
const char* kindName(ValueType type) {
    switch (type) {
        case ValueType::Undefined: return "undefined";
        case ValueType::Null: return "null";
        case ValueType::Bool: return "a boolean";
        case ValueType::Int:
        case ValueType::Double: return "a number";
        case ValueType::String: return "a text";
        case ValueType::Array: return "an array";
        case ValueType::Map: return "a map";
        case ValueType::Date: return "a date";
        case ValueType::Xml: return "an XML document";
        case ValueType::Function: return "a function";
        case ValueType::Object: return "an object";
    }
    return "an unknown value";
}

// The name of the n-th candidate for something moved aside: "<name>.broken-<stamp>", then
// "<name>.broken-<stamp>-1", "-2", ...
std::string asideName(const std::string& name, const std::string& stamp, int n) {
    std::string result = name;
    result += ".broken-";
    result += stamp;
    if (n > 0) {
        result += '-';
        result += std::to_string(n);
    }
    return result;
}

// lstat does not follow links, so a dangling symbolic link counts as a taken name. A path that
// cannot be examined counts as free; the rename still refuses to replace it if it exists.
bool pathExists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// 0, or the errno of the failure; EEXIST when `to` exists, which is never replaced.
int renameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // EINVAL and ENOSYS mean that the flag or the call is not supported; any other error is a real
    // answer about these paths and goes back to the caller.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without no-replace renames: a hard link refuses an existing name as well.
    if (link(from.c_str(), to.c_str()) != 0) return errno;
    // Between link and unlink the file has both names. If the old one cannot be removed, the new
    // one is taken away again so that a failure leaves the file where it was. errno is saved first
    // because the second unlink may overwrite it.
    if (unlink(from.c_str()) != 0) {
        int error = errno;
        unlink(to.c_str());
        return error;
    }
    return 0;
}

// Sole owner of a prepared statement. It cannot be copied, since two owners would finalize the
// same handle twice, and it must be gone before its connection is closed.
class Statement {
public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // SQLite's result code.
    int prepare(sqlite3* db, const char* sql) {
        // Reusing the object for another query first frees the old statement, whose handle would
        // otherwise be overwritten and lost. Finalizing null does nothing, so the first use needs
        // no special case.
        finalize();
        return sqlite3_prepare_v2(db, sql, -1, &_statement, nullptr);
    }
    void finalize() {
        sqlite3_finalize(_statement);
        _statement = nullptr;
    }
    sqlite3_stmt* get() const { return _statement; }

private:
    sqlite3_stmt* _statement = nullptr;
};

// Leaves a statement ready for its next use whatever happened to this one.
class Use {
public:
    // Borrows the handle, so the Statement must outlive the Use. Two Uses of one Statement must
    // not overlap: they would share bindings and position, and the first to end would reset the
    // other.
    explicit Use(const Statement& statement) : _statement(statement.get()) {}
    ~Use() {
        // A select stopped at its row keeps its read open until it is reset. Clearing the bindings
        // then drops SQLite's copies of the bound text and bytes.
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
    }
    // Parameters count from 1. The length is passed explicitly, so a name with a zero character
    // inside is bound whole, and SQLITE_TRANSIENT makes SQLite copy the text, so the argument may
    // be a temporary.
    Use& text(int index, const std::string& value) {
        sqlite3_bind_text(_statement, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Use& blob(int index, const std::vector<uint8_t>& value) {
        // An empty vector's data() may be null, which SQLite would store as NULL, not as a blob.
        static const uint8_t NOTHING = 0;
        sqlite3_bind_blob(_statement, index, value.empty() ? &NOTHING : value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    int step() { return sqlite3_step(_statement); }
    sqlite3_stmt* get() const { return _statement; }

private:
    sqlite3_stmt* _statement;
};

}  // namespace

// All of these belong to the open connection and are dropped before it is closed, because
// sqlite3_close refuses while statements remain. A store opened for reading prepares select alone;
// the others stay null there.
struct Store::Statements {
    Statement begin, commit, rollback;
    Statement select, upsert, remove;
    Statement brokenNameTaken, copyToBroken;
};

// A failure to create the directory is turned into StoreError, so callers handle one type for file
// and database failures. The store is returned only once its database is ready.
std::shared_ptr<Store> Store::open(const std::string& directory, Reporter reporter) {
    try {
        FileSystem::createDirectories(directory);
    } catch (const FileError& error) {
        throw StoreError(std::string("cannot open the store: ") + error.what());
    }
    auto store = std::make_shared<Store>(Token{}, databasePathIn(directory), std::move(reporter));
    store->openDatabase();
    return store;
}

std::shared_ptr<Store> Store::openUnwritable(const std::string& directory, const std::string& reason,
                                             Reporter reporter) {
    auto store = std::make_shared<Store>(Token{}, databasePathIn(directory), std::move(reporter));
    // A non-empty _unwritable is what marks the store as refusing writes, so an empty reason is
    // replaced by a general one; left empty, it would make the store count as writable.
    store->_unwritable = reason.empty() ? std::string("it could not be opened") : reason;
    // Without a directory there is no file of ours to read.
    store->openForReading(!directory.empty());
    return store;
}

// Adds a slash only where one is missing: "a" and "a/" give the same path. An empty directory
// gives a path at the root, which openUnwritable() uses for messages without opening it.
std::string Store::databasePathIn(const std::string& directory) {
    return directory.empty() || directory.back() != '/' ? directory + "/" + FILE_NAME : directory + FILE_NAME;
}

std::shared_ptr<Store> Store::openDefault(Reporter reporter) {
    std::string directory;
    try {
        directory = FileSystem::storageDirectory();
    } catch (const FileError& error) {
        throw StoreError(std::string("cannot open the store: ") + error.what());
    }
    return open(directory, std::move(reporter));
}

Store::Store(Token, std::string path, Reporter reporter) : _path(std::move(path)), _reporter(std::move(reporter)) {}

// Waits for the worker, which uses the same connection, then finalizes the statements and closes.
// After close() the connection is already null.
Store::~Store() {
    settleWrites();
    _statements.reset();
    if (_db) sqlite3_close(_db);
}

// Readies a newly opened connection: write-ahead log, full syncs, the tables and the statements.
// Gives the reason when the file turns out not to be a usable database; throws StoreError for
// any other failure.
std::string Store::setUp(sqlite3* db) {
    // Sorts failures in two: damage is returned as text, which makes openDatabase() move the file
    // aside, and anything else is thrown, which leaves the file in place.
    auto damageOr = [&](int code, const std::string& what) {
        if (!isDamage(code)) throw StoreError("store '" + _path + "': " + what + ": " + sqlite3_errmsg(db));
        return std::string(sqlite3_errmsg(db));
    };
    // Set before the first statement, so even the journal mode change waits up to 5 seconds for a
    // lock held by another connection.
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    sqlite3_extended_result_codes(db, 1);

    // The first statement reads the file's header: a file that is not a database fails here.
    Statement probe;
    int code = probe.prepare(db, "PRAGMA journal_mode=WAL");
    if (code == SQLITE_OK) code = sqlite3_step(probe.get());
    if (code != SQLITE_ROW) return damageOr(code, "cannot set the journal mode");
    std::string journalMode = reinterpret_cast<const char*>(sqlite3_column_text(probe.get(), 0));

    code = probe.prepare(db, "PRAGMA quick_check");
    if (code == SQLITE_OK) code = sqlite3_step(probe.get());
    if (code != SQLITE_ROW) return damageOr(code, "cannot check the database");
    std::string verdict = reinterpret_cast<const char*>(sqlite3_column_text(probe.get(), 0));
    // A sound database gives the single row "ok"; otherwise the first row already describes a
    // problem, and that one is enough to reject the file.
    if (verdict != "ok") return "quick_check: " + verdict;
    // Stepping stopped at the first row, so the check is still an open read until it is finalized.
    probe.finalize();

    // In write-ahead mode this syncs the log at each commit, so a committed record survives a
    // power loss.
    code = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return damageOr(code, "cannot set full syncs");
    code = sqlite3_exec(db, SCHEMA, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return damageOr(code, "cannot create the tables");

    // Filled locally and moved into the store only when every statement is prepared, so a failure
    // on the way leaves no half-filled set behind.
    auto statements = std::make_unique<Statements>();
    // BEGIN IMMEDIATE takes the write lock at once, so a competing writer is met at the start of a
    // transaction and not between its steps. The upsert uses ?2 twice, so one bound blob serves
    // both the insert and the update.
    const std::pair<Statement*, const char*> sql[] = {
        {&statements->begin, "BEGIN IMMEDIATE"},
        {&statements->commit, "COMMIT"},
        {&statements->rollback, "ROLLBACK"},
        {&statements->select, "SELECT data, typeof(data) FROM records WHERE name = ?1"},
        {&statements->upsert,
         "INSERT INTO records (name, data) VALUES (?1, ?2) ON CONFLICT (name) DO UPDATE SET data = ?2"},
        {&statements->remove, "DELETE FROM records WHERE name = ?1"},
        {&statements->brokenNameTaken, "SELECT 1 FROM broken_records WHERE name = ?1"},
        {&statements->copyToBroken,
         "INSERT INTO broken_records (name, original_name, data, time)"
         " SELECT ?1, name, data, ?2 FROM records WHERE name = ?3"},
    };
    for (auto [statement, text] : sql) {
        code = statement->prepare(db, text);
        // Tables of these names but of another shape belong to some other program's database.
        if ((code & 0xff) == SQLITE_ERROR) return sqlite3_errmsg(db);
        if (code != SQLITE_OK) return damageOr(code, "cannot prepare its statements");
    }
    _statements = std::move(statements);
    // SQLite answers with the mode in force and reports no error when it cannot switch. The store
    // works in the other mode too, so this is only reported.
    if (journalMode != "wal")
        report("store '" + _path + "': write-ahead logging is not available here; the journal mode is " + journalMode);
    return "";
}

// Makes at most two attempts. Damage found in the first moves the file aside and tries again with
// a new one; damage in the second is thrown, so the loop cannot go on making and moving files.
void Store::openDatabase() {
    for (int attempt = 0;; ++attempt) {
        sqlite3* db = nullptr;
        int code = sqlite3_open_v2(_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (code != SQLITE_OK) {
            std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
            // A failed open can still leave a handle that has to be closed; its message must be
            // copied before that.
            sqlite3_close(db);
            throw StoreError("store '" + _path + "': cannot open the database: " + message);
        }
        std::string damage;
        try {
            damage = setUp(db);
        } catch (...) {
            // setUp() may have stored its statements before something threw, for instance in the
            // reporter, and they must go before the connection does.
            _statements.reset();
            sqlite3_close(db);
            throw;
        }
        if (damage.empty()) {
            _db = db;
            return;
        }

        // Leave the damaged file exactly as it is: no checkpoint of its log into it on closing.
        _statements.reset();
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(db);
        if (attempt > 0) throw StoreError("store '" + _path + "': a new database is not usable: " + damage);
        std::string aside = moveFilesAside(damage);
        report("store '" + _path + "': the database is not usable (" + damage + "); moved it aside to '" + aside +
               "' and started a new one");
    }
}

// The database file read-only when it gives its records, else an empty database in memory: the
// same statements read both, and nothing ever writes to either.
void Store::openForReading(bool fromFile) {
    // Sets _db and _statements only on full success, so a failed try leaves the store ready for
    // the next one. Preparing the select is also the test that the file has a usable records
    // table.
    auto tryOpen = [this](const char* path, int flags, bool schema) {
        sqlite3* db = nullptr;
        auto statements = std::make_unique<Statements>();
        bool usable = sqlite3_open_v2(path, &db, flags, nullptr) == SQLITE_OK;
        if (usable) {
            sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
            usable = !schema || sqlite3_exec(db, SCHEMA, nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        if (usable)
            usable =
                statements->select.prepare(db, "SELECT data, typeof(data) FROM records WHERE name = ?1") == SQLITE_OK;
        if (!usable) {
            statements.reset();
            sqlite3_close(db);
            return false;
        }
        _db = db;
        _statements = std::move(statements);
        return true;
    };
    if (fromFile) {
        if (tryOpen(_path.c_str(), SQLITE_OPEN_READONLY, false)) return;
        // Reading as usual needs the shared-memory file beside the database; as an unchanging
        // file it needs nothing but the database itself, which holds everything up to its last
        // clean close.
        std::string uri = "file:";
        // Escapes the characters that have a meaning in a URI, so they stay part of the path. For
        // '?', which is 0x3F, the two halves are 3 and F, giving "%3F"; left alone, it would start
        // the parameters early.
        for (char c : _path) {
            if (c == '%' || c == '?' || c == '#') {
                static const char HEX[] = "0123456789ABCDEF";
                uri += '%';
                uri += HEX[(static_cast<unsigned char>(c) >> 4) & 0xF];
                uri += HEX[static_cast<unsigned char>(c) & 0xF];
            } else {
                uri += c;
            }
        }
        uri += "?immutable=1";
        if (tryOpen(uri.c_str(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, false)) return;
    }
    // The tables are created here so that the select can be prepared; every record then reads as
    // absent.
    if (!tryOpen(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, true)) throw std::bad_alloc();
}

std::string Store::moveFilesAside(const std::string& damage) {
    std::string stamp = fileStamp();
    for (int n = 0; n < MAX_ASIDE_SUFFIX; ++n) {
        std::string aside = asideName(_path, stamp, n);
        // All three names must be free before anything moves, so that the database and its log
        // keep matching names; SQLite finds a log by the database's name.
        if (pathExists(aside) || pathExists(aside + "-wal") || pathExists(aside + "-shm")) continue;
        int error = renameNoReplace(_path, aside);
        // Someone else took the name after the check above, so the next number is tried.
        if (error == EEXIST) continue;
        if (error != 0)
            throw StoreError("store '" + _path + "': the database is not usable (" + damage +
                             ") and cannot be moved aside: " + std::strerror(error));
        // A log left beside a new, empty database would be read as that database's log.
        for (const char* suffix : {"-wal", "-shm"}) {
            if (!pathExists(_path + suffix)) continue;
            error = renameNoReplace(_path + suffix, aside + suffix);
            if (error != 0)
                throw StoreError("store '" + _path + "': cannot move its " + suffix +
                                 " file aside: " + std::strerror(error));
        }
        return aside;
    }
    throw StoreError("store '" + _path + "': the database is not usable (" + damage +
                     ") and every name to move it to is taken");
}

// Using a closed store is a caller's mistake and gives logic_error, unlike the StoreError of a
// database failure.
void Store::requireOpen() const {
    if (!_db) throw std::logic_error("store '" + _path + "' is closed");
}

void Store::requireWritable() const {
    if (!_unwritable.empty()) throw StoreError("store '" + _path + "' cannot be written: " + _unwritable);
}

// While a record is alive, asking for its name again gives the same object, so two holders never
// work on separate copies. The map holds records weakly; an expired entry is read anew from the
// database and overwritten.
std::shared_ptr<StoreRecord> Store::record(const std::string& name) {
    requireOpen();
    if (auto found = _records.find(name); found != _records.end()) {
        if (auto live = found->second.lock()) return live;
    }

    MapPtr data = Map::make();
    std::optional<std::vector<uint8_t>> stored;
    std::string damage;
    // No row and no damage means a new record: data stays an empty map and stored stays unset.
    // Stored bytes are passed on only if they decoded to a map.
    if (auto row = readRow(name, damage)) {
        try {
            Value value = decodeAmf3(*row);
            if (value.isMap()) {
                data = value.asMap();
                stored = std::move(*row);
            } else {
                damage = std::string("it holds ") + kindName(value.type()) + ", not a map";
                CycleCollector::release(value);
            }
        } catch (const std::exception& error) {
            damage = error.what();
        }
    }
    if (!damage.empty()) {
        // The row is moved before the new record is made. If the move throws, no empty record
        // exists that could later be saved over the old data.
        if (isWritable())
            moveRowAside(name, damage);
        else
            report("store '" + _path + "': record '" + name + "' is not readable (" + damage +
                   "); the record starts empty and the row is left as it is");
    }

    auto record = std::make_shared<StoreRecord>(StoreRecord::Token{}, shared_from_this(), name, std::move(data),
                                                std::move(stored));
    _records[name] = record;
    return record;
}

void Store::close() {
    settleWrites();
    if (!_db) return;
    // Strong references are collected first because forget() erases from _records, which could
    // invalidate an iterator if a record closed while the map was being walked.
    std::vector<std::shared_ptr<StoreRecord>> live;
    for (auto& [name, weak] : _records) {
        if (auto record = weak.lock()) live.push_back(std::move(record));
    }
    // One record that fails to close does not keep the others from closing. The first failure is
    // kept and thrown at the end, when the connection is already closed, so calling close() again
    // finds nothing to do.
    std::exception_ptr firstFailure;
    for (auto& record : live) {
        try {
            record->close();
        } catch (...) {
            if (!firstFailure) firstFailure = std::current_exception();
        }
        record->detach();
    }
    _records.clear();
    _statements.reset();
    sqlite3_close(_db);
    _db = nullptr;
    if (firstFailure) std::rethrow_exception(firstFailure);
}

// Has three outcomes: the bytes; nothing with damage untouched, when there is no row; and nothing
// with damage set, when the row holds something other than a blob. Waiting for queued writes first
// makes the read see the latest bytes.
std::optional<std::vector<uint8_t>> Store::readRow(const std::string& name, std::string& damage) {
    settleWrites();
    requireOpen();
    Use select(_statements->select);
    select.text(1, name);
    int code = select.step();
    if (code == SQLITE_DONE) return std::nullopt;
    if (code != SQLITE_ROW) throw StoreError(failure("cannot read record '" + name + "'"));
    // SQLite lets a column hold any type, so the stored type is checked. A text value gives "its
    // data is text, not a blob", taken from the typeof column.
    if (sqlite3_column_type(select.get(), 0) != SQLITE_BLOB) {
        damage = std::string("its data is ") + reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 1)) +
                 ", not a blob";
        return std::nullopt;
    }
    auto bytes = static_cast<const uint8_t*>(sqlite3_column_blob(select.get(), 0));
    int size = sqlite3_column_bytes(select.get(), 0);
    return std::vector<uint8_t>(bytes, bytes + size);
}

namespace {

// One write transaction. Unless commit() succeeded, it is rolled back when it goes.
class Transaction {
public:
    Transaction(sqlite3* db, const Statement& begin, const Statement& commit, const Statement& rollback)
        : _db(db), _commit(commit), _rollback(rollback) {
        _open = Use(begin).step() == SQLITE_DONE;
    }
    ~Transaction() {
        // SQLite rolls back by itself after some errors, such as a full disk. Autocommit is then
        // on again and a second ROLLBACK would fail.
        if (_open && !sqlite3_get_autocommit(_db)) Use(_rollback).step();
    }
    bool began() const { return _open; }
    bool commit() {
        // A failed commit leaves _open set, so the destructor still rolls back.
        if (Use(_commit).step() != SQLITE_DONE) return false;
        _open = false;
        return true;
    }

private:
    sqlite3* _db;
    const Statement& _commit;
    const Statement& _rollback;
    bool _open;
};

}  // namespace

// Copy and delete share one transaction: the row ends up in broken_records or stays where it was,
// never lost between the two.
void Store::moveRowAside(const std::string& name, const std::string& reason) {
    settleWrites();
    requireOpen();
    requireWritable();
    // The lambda runs while the throw is being evaluated, before the reset and rollback of
    // unwinding, so the message still describes the step that failed.
    auto error = [&] {
        return StoreError(failure("cannot move the unreadable record '" + name + "' (" + reason + ") aside"));
    };
    Transaction transaction(_db, _statements->begin, _statements->commit, _statements->rollback);
    if (!transaction.began()) throw error();

    std::string stamp = fileStamp();
    std::string brokenName;
    for (int n = 0; n < MAX_ASIDE_SUFFIX && brokenName.empty(); ++n) {
        std::string candidate = asideName(name, stamp, n);
        Use taken(_statements->brokenNameTaken);
        int code = taken.text(1, candidate).step();
        // No row means that the name is free, and a row means that it is taken and the loop goes
        // on. The write lock is already held, so no other connection can take the name before the
        // insert.
        if (code == SQLITE_DONE)
            brokenName = candidate;
        else if (code != SQLITE_ROW)
            throw error();
    }
    if (brokenName.empty())
        throw StoreError("store '" + _path + "': every name to move record '" + name + "' to is taken");

    {
        Use copy(_statements->copyToBroken);
        if (copy.text(1, brokenName).text(2, isoTimeUtc()).text(3, name).step() != SQLITE_DONE) throw error();
    }
    {
        Use remove(_statements->remove);
        if (remove.text(1, name).step() != SQLITE_DONE) throw error();
    }
    if (!transaction.commit()) throw error();
    report("store '" + _path + "': record '" + name + "' is not readable (" + reason +
           "); moved it to broken_records as '" + brokenName + "', the record starts empty");
}

// Waits for queued writes so that an older one for the same name cannot land after this one and
// undo it.
void Store::writeRow(const std::string& name, const std::vector<uint8_t>& bytes) {
    settleWrites();
    writeRowNow(name, bytes);
}

// Does not wait for the queue, because drainWrites() calls it while _writing is set and would wait
// for itself forever.
void Store::writeRowNow(const std::string& name, const std::vector<uint8_t>& bytes) {
    requireOpen();
    if (_writeHook) _writeHook();
    requireWritable();
    auto error = [&] { return StoreError(failure("cannot write record '" + name + "'")); };
    Transaction transaction(_db, _statements->begin, _statements->commit, _statements->rollback);
    if (!transaction.began()) throw error();
    {
        Use upsert(_statements->upsert);
        if (upsert.text(1, name).blob(2, bytes).step() != SQLITE_DONE) throw error();
    }
    if (!transaction.commit()) throw error();
}

// A queued write must land first, or it would bring the row back after the delete. Deleting a name
// without a row succeeds as well.
void Store::deleteRow(const std::string& name) {
    settleWrites();
    requireOpen();
    requireWritable();
    auto error = [&] { return StoreError(failure("cannot delete record '" + name + "'")); };
    Transaction transaction(_db, _statements->begin, _statements->commit, _statements->rollback);
    if (!transaction.began()) throw error();
    {
        Use remove(_statements->remove);
        if (remove.text(1, name).step() != SQLITE_DONE) throw error();
    }
    if (!transaction.commit()) throw error();
}

void Store::forget(const std::string& name, const StoreRecord* record) {
    auto found = _records.find(name);
    if (found == _records.end()) return;
    auto live = found->second.lock();
    // The entry goes if it has expired or is the given record's own. When a new live record has
    // taken the name, an older one going away leaves it in place.
    if (!live || live.get() == record) _records.erase(found);
}

// Reads the connection's latest error, so it must be called right after the failing step and while
// _db is open.
std::string Store::failure(const std::string& what) const {
    return "store '" + _path + "': " + what + ": " + sqlite3_errmsg(_db);
}

void Store::report(const std::string& line) const {
    if (_reporter) _reporter(line);
}

}  // namespace platform

namespace platform {

// Writes run one at a time in the order queued. The checks here throw to the caller at once;
// failures of the write itself reach finished as text.
void Store::queueWrite(std::string name, std::vector<uint8_t> bytes, std::function<void(const std::string&)> finished) {
    requireOpen();
    requireWritable();
    std::lock_guard<std::mutex> lock(_queueMutex);
    _queue.push_back({std::move(name), std::move(bytes), std::move(finished)});
    // A drain already under way will pick this entry up, so at most one task per store is using
    // the connection.
    if (_writing) return;
    _writing = true;
    if (!_writes) _writes = std::make_shared<TaskGroup>();
    // The task holds the store, so a store dropped meanwhile closes only after its writes.
    WorkerPool::shared().submit(_writes, [self = shared_from_this()] { self->drainWrites(); });
}

void Store::drainWrites() {
    for (;;) {
        QueuedWrite next;
        {
            std::lock_guard<std::mutex> lock(_queueMutex);
            // Finding the queue empty and clearing _writing happen under one lock. With a gap
            // between them, a write queued there would still see _writing set, start no task and
            // stay unwritten.
            if (_queue.empty()) {
                _writing = false;
                _queueIdle.notify_all();
                return;
            }
            // The entry leaves the queue before the lock is released, so callers can queue more
            // while the disk is busy.
            next = std::move(_queue.front());
            _queue.pop_front();
        }
        std::string error;
        try {
            // A failure becomes text for this entry alone, and the entries after it are still
            // written.
            writeRowNow(next.name, next.bytes);
        } catch (const std::exception& e) {
            error = e.what();
        }
        // Runs on the worker thread with _writing still set; an empty error means success. The
        // callback may queue another write, but must not call anything that settles writes on this
        // store, since that would wait for the callback itself.
        next.finished(error);
    }
}

// _writing stays set from the first queued entry until the queue is found empty, so this waits for
// entries still queued as well as the one being written. It returns at once when nothing was
// queued.
void Store::settleWrites() {
    std::unique_lock<std::mutex> lock(_queueMutex);
    _queueIdle.wait(lock, [this] { return !_writing; });
}

}  // namespace platform
