// Which lines the player has already read, in any game: the record "read" of the persistent
// store, apart from the saved game, so it outlives the program run and is kept whatever the
// saved game does. A line is the motion that showed it, known by its document and its motion
// fingerprint, so the record survives motions inserted or removed elsewhere in the story.
#pragma once

#include "engine/utils/MotionFingerprint.h"

#include <memory>
#include <string>

namespace app {
class SharedObjectProxy;
}

namespace engine {

class ReadRecord {
public:
    static constexpr const char* RECORD_NAME = "read";

    // The record "read" of the program's store, opened on first use.
    ReadRecord() = default;

    // Whether motion `position` of the document `xmlName` has been marked; false for a position
    // outside the document or a document the runner does not hold.
    bool has(const std::string& xmlName, int32_t position);
    // Marks it and writes the record at once when it was not marked yet. A store that cannot
    // write is reported; the mark stays for this run.
    void mark(const std::string& xmlName, int32_t position);

    // The record's key of a motion: "" when it has no fingerprint.
    static std::string keyOf(const std::string& xmlName, const MotionFingerprint& fingerprint);

private:
    std::string keyAt(const std::string& xmlName, int32_t position) const;
    // Null when the store cannot open the record (reported once).
    app::SharedObjectProxy* record();

    std::shared_ptr<app::SharedObjectProxy> _record;
    bool _unavailable = false;
};

}  // namespace engine
