#include "engine/utils/ReadRecord.h"

#include "app/manager/SharedObjectProxy.h"
#include "engine/manager/Singleton.h"
#include "platform/store/StoreError.h"
#include "platform/system/DiagnosticTrace.h"

namespace engine {

std::string ReadRecord::keyOf(const std::string& xmlName, const MotionFingerprint& fingerprint) {
    if (fingerprint.hash.empty()) return "";
    return xmlName + "|" + fingerprint.key + "|" + std::to_string(fingerprint.distance) + "|" + fingerprint.hash;
}

std::string ReadRecord::keyAt(const std::string& xmlName, int32_t position) const {
    std::shared_ptr<const ScriptManager::MotionList> motions;
    try {
        motions = Singleton::scriptManager()->motionsOf(xmlName);
    } catch (const std::exception&) {
        // A document the runner cannot read shows no lines to remember.
        return "";
    }
    return motions ? keyOf(xmlName, MotionFingerprint::of(*motions, position)) : "";
}

app::SharedObjectProxy* ReadRecord::record() {
    if (_record || _unavailable) return _record.get();
    try {
        _record = std::make_shared<app::SharedObjectProxy>(RECORD_NAME);
    } catch (const platform::StoreError& error) {
        // Reading goes on without the record: every line counts as unread, as in a first game.
        _unavailable = true;
        platform::DiagnosticTrace::error("the record of lines read cannot be opened:", error.what());
    }
    return _record.get();
}

bool ReadRecord::has(const std::string& xmlName, int32_t position) {
    const std::string key = keyAt(xmlName, position);
    app::SharedObjectProxy* read = key.empty() ? nullptr : record();
    return read && read->data()->get(key).isBool();
}

void ReadRecord::mark(const std::string& xmlName, int32_t position) {
    const std::string key = keyAt(xmlName, position);
    app::SharedObjectProxy* read = key.empty() ? nullptr : record();
    if (!read || read->data()->get(key).isBool()) return;
    try {
        // Through a copy, so a store that refuses the write keeps nothing unwritten for its close.
        read->update([&key](platform::Map& next) { next.set(key, platform::Value(true)); });
    } catch (const std::exception& error) {
        platform::DiagnosticTrace::error("the lines read were not stored:", error.what());
    }
}

}  // namespace engine
