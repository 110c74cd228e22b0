/*
 * Holds the program's shared services in one function-local Services object and creates them on
 * demand. sharedObject() goes through store(), so asking for the record also opens the database,
 * while the event bus lives in InstanceMap instead. shutdown() empties both places, after which
 * the next request builds everything anew.
 */
#include "app/manager/SingletonManager.h"

#include "app/utils/InstanceMap.h"
#include "platform/fs/FileSystem.h"
#include "platform/store/Store.h"
#include "platform/system/DiagnosticTrace.h"

#include <stdexcept>
#include <utility>

namespace app {

namespace {

// An empty directory stands for the default one, and a null pointer for a service not made yet.
struct Services {
    std::string storeDirectory;
    std::shared_ptr<platform::Store> store;
    std::shared_ptr<SharedObjectProxy> sharedObject;
};

Services& services() {
    static Services s;
    return s;
}

}  // namespace

std::shared_ptr<EventBus> SingletonManager::eventBus() { return getSingleton<EventBus>(); }

std::shared_ptr<SharedObjectProxy> SingletonManager::sharedObject() {
    Services& s = services();
    if (!s.sharedObject) s.sharedObject = std::make_shared<SharedObjectProxy>(SHARED_OBJECT_NAME, store());
    return s.sharedObject;
}

std::shared_ptr<platform::Store> SingletonManager::store() {
    Services& s = services();
    if (!s.store) {
        // A local copy, so that falling back to the default directory is not recorded as a chosen
        // one.
        std::string directory = s.storeDirectory;
        try {
            if (directory.empty()) directory = platform::FileSystem::storageDirectory();
            s.store = platform::Store::open(directory, &SingletonManager::reportStoreProblem);
        } catch (const std::exception& error) {
            // The game goes on without saving; what the store still holds can be restored.
            reportStoreProblem(std::string("the game cannot be saved: ") + error.what());
            // The replacement is kept like a normal store, so opening is not tried again until
            // shutdown() has run. If this call throws too, s.store stays null and the next request
            // starts over.
            s.store = platform::Store::openUnwritable(directory, error.what(), &SingletonManager::reportStoreProblem);
        }
    }
    return s.store;
}

std::string SingletonManager::storeDirectory() {
    const std::string& set = services().storeDirectory;
    return set.empty() ? platform::FileSystem::storageDirectory() : set;
}

void SingletonManager::setStoreDirectory(const std::string& path) {
    Services& s = services();
    // The unwritable replacement counts as open here as well.
    if (s.store) {
        throw std::logic_error("SingletonManager.setStoreDirectory: the store is already open in " +
                               s.store->databasePath());
    }
    s.storeDirectory = path;
}

void SingletonManager::shutdown() {
    // Forgotten first, so that a close that fails still leaves the registry reset.
    Services old = std::move(services());
    // A moved-from string has an unspecified value, so fresh members are assigned to bring the
    // default directory back.
    services() = {};
    InstanceMap::clear();
    // Null when no one asked for the store, which is then not opened just to be closed.
    if (old.store) old.store->close();
}

void SingletonManager::reportStoreProblem(const std::string& line) { platform::DiagnosticTrace::error(line); }

}  // namespace app
