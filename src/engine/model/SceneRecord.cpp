/*
 * Keeps the shown scene as entries of one map and turns such a map back into a State. The commands
 * only set entries; hiding or stopping clears a flag and leaves the names in place. read() works
 * on the map it is given, not the live one, and takes the entries through EntryReader, except the
 * characters, which CharacterRecord keeps in the same map and reads itself.
 */
#include "engine/model/SceneRecord.h"

#include "engine/model/StoryValues.h"
#include "platform/system/DiagnosticTrace.h"

#include <cmath>
#include <utility>

namespace engine {

using platform::Map;
using platform::MapPtr;
using platform::Value;

namespace {

// Holds the map by reference, so it may not outlive it. An undefined entry counts as absent and
// gives the default; null is not undefined, so it is reported as a wrong value and then gives that
// default too.
class EntryReader {
public:
    EntryReader(const Map& record, std::source_location where) : _record(record), _where(where) {}

    bool flag(const char* key, bool absent) const {
        const Value v = _record.get(key);
        if (v.isBool()) return v.asBool();
        if (!v.isUndefined()) wrongType(key, v);
        return absent;
    }

    // `expected`: the entry belongs to a part of the scene that is shown, so it must be there.
    Value text(const char* key, bool expected) const {
        const Value v = _record.get(key);
        if (v.isString()) return v;
        if (!v.isUndefined())
            wrongType(key, v);
        else if (expected)
            platform::DiagnosticTrace::warning(platform::TraceArgument("the saved scene lacks:", _where), key);
        return Value("");
    }

    double number(const char* key) const {
        const Value v = _record.get(key);
        // NaN and infinity are numbers by type but give no usable position, so they are reported
        // and read as 0, just as a text would be.
        if (v.isNumber() && std::isfinite(v.asNumber())) return v.asNumber();
        if (!v.isUndefined()) wrongType(key, v);
        return 0;
    }

private:
    void wrongType(const char* key, const Value& v) const {
        platform::DiagnosticTrace::warning(platform::TraceArgument("the saved scene holds a wrong value:", _where), key,
                                           Value::typeName(v.type()));
    }

    const Map& _record;
    std::source_location _where;
};

}  // namespace

SceneRecord::SceneRecord() : _record(Map::make()) {}

SceneRecord::~SceneRecord() { StoryValues::drop(_record); }

// The old map is released before the new one is stored, and `record` must not be null, since the
// commands write through _record unchecked. Pointers copied earlier from record() still name the
// old map.
void SceneRecord::replace(MapPtr record) {
    StoryValues::drop(_record);
    _record = std::move(record);
}

void SceneRecord::showTalk(const Value& name, const Value& content, bool clickNext) {
    _record->set("talkName", name);
    _record->set("talkContent", content);
    _record->set("talkClickNext", clickNext);
    _record->set("talkVisible", true);
}

void SceneRecord::hideTalk() { _record->set("talkVisible", false); }

void SceneRecord::setBackground(const Value& name) { _record->set("bgUrl", name); }

void SceneRecord::showChar(const Value& name) {
    // Only an empty text is skipped: after showChar("a"), showChar("") leaves charUrl at "a". A
    // null is written, and read() would report it and give an empty text.
    if (!(name.isString() && name.asString().empty())) _record->set("charUrl", name);
    _record->set("charVisible", true);
}

void SceneRecord::hideChar() { _record->set("charVisible", false); }

void SceneRecord::showPic(const Value& name) {
    _record->set("picUrl", name);
    _record->set("picVisible", true);
}

void SceneRecord::hidePic() { _record->set("picVisible", false); }

void SceneRecord::playMusic(const Value& url) {
    _record->set("musicUrl", url);
    _record->set("musicPlay", true);
}

// The musicUrl entry stays, so musicUrl() still gives the last name after a stop.
void SceneRecord::stopMusic() { _record->set("musicPlay", false); }

void SceneRecord::setMusicTime(double ms) { _record->set("musicTime", ms); }

Value SceneRecord::musicUrl() const { return _record->get("musicUrl"); }

std::string SceneRecord::talkContent() const { return _record->get("talkContent").toString(); }

void SceneRecord::showCharacter(const std::string& name, const Value& picture, const Value& place) {
    CharacterRecord::show(*_record, name, picture, place);
}

void SceneRecord::hideCharacter(const std::string& name) { CharacterRecord::hide(*_record, name); }

void SceneRecord::clearCharacters() { CharacterRecord::clear(*_record); }

std::optional<CharacterRecord::Entry> SceneRecord::character(const std::string& name) const {
    return CharacterRecord::find(*_record, name);
}

void SceneRecord::setVoice(const Value& url) {
    // A record without a voice stays as a game saved before voices wrote it.
    if (url.isNull() && !_record->has(VOICE)) return;
    _record->set(VOICE, url);
}

SceneRecord::State SceneRecord::read(const Map& record, std::source_location where) {
    // In this order, so that the reports come as the screen is built from the entries.
    const EntryReader entries(record, where);
    State state;
    // The flag is read before its text because it decides whether a missing text is reported:
    // picVisible true without picUrl gives a warning, false gives none.
    state.picVisible = entries.flag("picVisible", false);
    state.picUrl = entries.text("picUrl", state.picVisible);
    state.bgUrl = entries.text("bgUrl", false);
    state.charVisible = entries.flag("charVisible", false);
    // Not expected even when charVisible is true: showChar("") on a new record sets the flag and
    // writes no charUrl.
    state.charUrl = entries.text("charUrl", false);
    state.talkVisible = entries.flag("talkVisible", false);
    state.talkName = entries.text("talkName", state.talkVisible);
    state.talkContent = entries.text("talkContent", state.talkVisible);
    state.talkClickNext = entries.flag("talkClickNext", true);
    state.musicPlay = entries.flag("musicPlay", false);
    state.musicUrl = entries.text("musicUrl", state.musicPlay);
    state.musicTime = entries.number("musicTime");
    state.characters = CharacterRecord::read(record, where);
    return state;
}

}  // namespace engine
