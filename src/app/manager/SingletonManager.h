// The service registry: one shared instance per class (through getSingleton), and the program's
// shared services: the event bus, the bulk asset loader, the persistent store and its record
// "default".
//
// Everything is class-wide. The store opens on first use, in the directory set with
// setStoreDirectory or else FileSystem::storageDirectory(), and stays open until shutdown().
#pragma once

#include "app/manager/EventBus.h"
#include "app/manager/SharedObjectProxy.h"
#include "app/utils/getSingleton.h"
#include "platform/assets/BulkLoader.h"
#include "platform/core/Value.h"

#include <memory>
#include <string>

namespace platform {
class Store;
}

namespace app {

class SingletonManager {
public:
    static constexpr const char* SHARED_OBJECT_NAME = "default";

    SingletonManager() = delete;

    // The same instance map as app::getSingleton.
    template <class T>
    static std::shared_ptr<T> getSingleton(const platform::ValueList* params = nullptr) {
        return app::getSingleton<T>(params);
    }

    static std::shared_ptr<EventBus> eventBus();
    // The one bulk asset loader, made with no arguments on first use.
    static std::shared_ptr<platform::BulkLoader> bulkLoader() { return getSingleton<platform::BulkLoader>(); }
    // The wrapper of the record "default".
    static std::shared_ptr<SharedObjectProxy> sharedObject();
    // The program's persistent store; its reports (a damaged file moved aside) are errors of the
    // diagnostics channel.
    // A store that cannot be opened is reported and replaced by one that reads what the file still
    // gives and refuses every write (Store::openUnwritable).
    static std::shared_ptr<platform::Store> store();

    // Where the store keeps its database; for the host (its data option) and tests. Throws
    // std::logic_error once the store is open. An empty path brings the default back.
    static void setStoreDirectory(const std::string& path);
    // The directory the store keeps its database in: the one set, or the storage directory.
    // Throws platform::FileError when there is none.
    static std::string storeDirectory();
    // The end of a run, called by the host as it shuts the program down (and by tests between
    // runs): closes the store (writing what its records changed in memory), forgets the shared
    // services and every registry instance, and brings the default store directory back.
    static void shutdown();

private:
    static void reportStoreProblem(const std::string& line);
};

}  // namespace app
