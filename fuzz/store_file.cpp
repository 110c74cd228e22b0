// The store's database file, as a damaged disk or another program may leave it: opened, the
// saved game's record read, and closed again.
#include "platform/store/Store.h"
#include "platform/store/StoreRecord.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Made once per process. The process id in the name keeps fuzzers running side by side from
// emptying each other's directory.
const std::filesystem::path& directory() {
    static const std::filesystem::path dir = [] {
        auto made = std::filesystem::temp_directory_path() / ("huaben-fuzz-store-" + std::to_string(getpid()));
        std::filesystem::create_directories(made);
        return made;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& dir = directory();
    // Removes whatever the previous input left, including other files beside the database, so that
    // the result depends on this input's bytes alone.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(entry.path());
    {
        // The inner block ends the stream's life, which flushes and closes the file before the
        // store opens it.
        std::ofstream out(dir / platform::Store::FILE_NAME, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        auto store = platform::Store::open(dir.string(), [](const std::string&) {});
        auto record = store->record("default");
        record->data()->set("count", platform::Value(1));
        store->close();
    } catch (const platform::StoreError&) {
    }
    return 0;
}
