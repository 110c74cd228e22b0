#include "engine/utils/ReadRecord.h"

#include "app/manager/SharedObjectProxy.h"
#include "app/utils/powerTrace.h"
#include "engine/manager/Singleton.h"
#include "platform/store/StoreError.h"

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

app::SharedObjectProxy& ReadRecord::record() {
    if (!_record) _record = std::make_shared<app::SharedObjectProxy>(RECORD_NAME);
    return *_record;
}

bool ReadRecord::has(const std::string& xmlName, int32_t position) {
    const std::string key = keyAt(xmlName, position);
    return !key.empty() && record().data()->get(key).isBool();
}

void ReadRecord::mark(const std::string& xmlName, int32_t position) {
    const std::string key = keyAt(xmlName, position);
    if (key.empty() || record().data()->get(key).isBool()) return;
    record().data()->set(key, platform::Value(true));
    try {
        record().flush();
    } catch (const platform::StoreError& error) {
        app::powerTrace("the lines read were not stored:", error.what());
    }
}

}  // namespace engine
