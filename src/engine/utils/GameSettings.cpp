/*
 * Turns the settings into a record and back, and checks what it reads, so a damaged or hand-edited
 * record still gives usable settings. keep() writes the map made by toValue() into the store's
 * record, and kept() passes that same record through fromValue(), which checks each entry on its
 * own. The two directions share nothing but the key strings, so a new setting needs its line in
 * both.
 */
#include "engine/utils/GameSettings.h"

#include "app/application/ApplicationManager.h"
#include "app/manager/SharedObjectProxy.h"
#include "app/manager/SingletonManager.h"

#include <algorithm>
#include <cmath>

namespace engine {

// INSTANT is 0 but stands last, as the fastest, so the list is not in ascending order and must not
// be searched as if it were.
const std::vector<int>& GameSettings::TEXT_SPEEDS() {
    static const std::vector<int> speeds = {10, 20, 30, 40, 60, 80, 120, INSTANT};
    return speeds;
}

const std::vector<double>& GameSettings::AUTO_WAITS() {
    static const std::vector<double> waits = {0.25, 0.5, 0.75, 1, 1.5, 2, 3};
    return waits;
}

platform::MapPtr GameSettings::toValue() const {
    auto record = platform::Map::make();
    record->set("textSpeed", textSpeed);
    record->set("autoWait", autoWait);
    record->set("musicVolume", musicVolume);
    record->set("soundVolume", soundVolume);
    record->set("fullScreen", fullScreen);
    record->set("skipUnread", skipUnread);
    return record;
}

namespace {

// The match is exact, with no rounding to a near entry: a stored text speed of 25 gives the
// fallback 20.
template <class T>
T listed(const platform::Value& value, const std::vector<T>& allowed, T fallback) {
    if (!value.isNumber()) return fallback;
    const double n = value.toNumber();
    for (const T& a : allowed)
        if (static_cast<double>(a) == n) return a;
    return fallback;
}

// A finite number outside the range moves to its nearer end, 1.4 to 1 and -0.2 to 0; anything else
// gives full volume.
double volume(const platform::Value& value) {
    if (!value.isNumber() || !std::isfinite(value.toNumber())) return 1;
    return std::clamp(value.toNumber(), 0.0, 1.0);
}

bool flag(const platform::Value& value) { return value.isBool() && value.asBool(); }

}  // namespace

GameSettings GameSettings::fromValue(const platform::Map& record) {
    GameSettings s;
    s.textSpeed = listed(record.get("textSpeed"), TEXT_SPEEDS(), s.textSpeed);
    s.autoWait = listed(record.get("autoWait"), AUTO_WAITS(), s.autoWait);
    s.musicVolume = volume(record.get("musicVolume"));
    s.soundVolume = volume(record.get("soundVolume"));
    s.fullScreen = flag(record.get("fullScreen"));
    s.skipUnread = flag(record.get("skipUnread"));
    return s;
}

GameSettings GameSettings::kept() {
    app::SharedObjectProxy record(RECORD, app::SingletonManager::store());
    return fromValue(*record.data());
}

void GameSettings::keep() const {
    app::SharedObjectProxy record(RECORD, app::SingletonManager::store());
    const platform::MapPtr value = toValue();
    // Sets the keys one by one, so other entries of the record stay as they were.
    record.update([&](platform::Map& next) {
        for (const std::string& key : value->keys()) next.set(key, value->get(key));
    });
}

void GameSettings::applyDisplay() const {
    if (fullScreen != app::ApplicationManager::fullScreen()) app::ApplicationManager::setFullScreen(fullScreen);
}

}  // namespace engine
