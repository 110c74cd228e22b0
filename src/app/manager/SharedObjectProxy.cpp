/*
 * Gives callers keyed access to one store record by passing nearly every call straight to the
 * StoreRecord. The constructor settles on a store first, the one given or the registry's, and
 * opens the record from _store, so _store has to stay declared ahead of _record. Only flush() adds
 * a step of its own, a check of free disk space before the write.
 */
#include "app/manager/SharedObjectProxy.h"

#include "app/manager/SingletonManager.h"
#include "platform/core/Value.h"
#include "platform/store/Store.h"
#include "platform/store/StoreRecord.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace app {

// After close() the record itself refuses every use with a std::logic_error.
SharedObjectProxy::SharedObjectProxy(const std::string& name, std::shared_ptr<platform::Store> store)
    : _store(store ? std::move(store) : SingletonManager::store()), _record(_store->record(name)) {}

const std::string& SharedObjectProxy::name() const { return _record->name(); }

platform::Value SharedObjectProxy::getData(const std::string& key) const { return _record->get(key); }

void SharedObjectProxy::setData(const std::string& key, const platform::Value& value) { _record->set(key, value); }

void SharedObjectProxy::update(const std::function<void(platform::Map& next)>& change) { _record->update(change); }

void SharedObjectProxy::updateInBackground(const std::function<void(platform::Map& next)>& change,
                                           std::function<void(const std::string& error)> done) {
    _record->updateInBackground(change, std::move(done));
}

bool SharedObjectProxy::deleteData(const std::string& key) { return _record->remove(key); }

platform::MapPtr SharedObjectProxy::data() const { return _record->latest(); }

std::string SharedObjectProxy::flush(double minDiskSpace) {
    // Zero, the default, or a negative amount skips the check, and the volume is not queried.
    if (minDiskSpace > 0) {
        const std::filesystem::path directory = std::filesystem::path(_store->databasePath()).parent_path();
        std::error_code error;
        const std::filesystem::space_info space = std::filesystem::space(directory, error);
        // Must come before the comparison: on failure std::filesystem::space sets its fields to
        // the largest uintmax_t, which would pass as ample room.
        if (error) {
            throw platform::StoreError("cannot tell the free space of " + directory.string() + ": " + error.message());
        }
        // An exact fit is enough: with 1000 bytes available, a request for 1000 goes on to the
        // write and one for 1001 throws.
        if (static_cast<double>(space.available) < minDiskSpace) {
            throw platform::StoreError("record " + name() + " not written: " + platform::numberToString(minDiskSpace) +
                                       " bytes asked for, " + std::to_string(space.available) + " free in " +
                                       directory.string());
        }
    }
    _record->flush();
    return FLUSHED;
}

void SharedObjectProxy::clear() { _record->clear(); }

void SharedObjectProxy::close() { _record->close(); }

}  // namespace app
