// What is on screen as a record of texts, flags and numbers (a saved game's "statusData"): the
// background, the character, the centred picture, the line and its speaker, the music, the
// characters shown by name (CharacterRecord) and the line's voice. Each
// scene command notes here what it shows; a restore or a reload builds the screen again from it.
//
// Entries are absent until the first command that writes them. Reading a record back (State)
// takes an absent entry as the command default; an entry of the wrong kind is damage, which is
// reported as a diagnostic line of the reader's caller and read as that default.
#pragma once

#include "engine/model/CharacterRecord.h"
#include "platform/core/Value.h"

#include <optional>
#include <source_location>
#include <string>
#include <vector>

namespace engine {

class SceneRecord {
public:
    // The record read back, entry by entry.
    struct State {
        bool picVisible = false;
        platform::Value picUrl;
        platform::Value bgUrl;
        bool charVisible = false;
        platform::Value charUrl;
        bool talkVisible = false;
        platform::Value talkName;
        platform::Value talkContent;
        bool talkClickNext = true;
        bool musicPlay = false;
        platform::Value musicUrl;
        double musicTime = 0;
        // Front to back; none in a record of a game saved before characters by name.
        std::vector<CharacterRecord::Entry> characters;
    };

    // A new empty record.
    SceneRecord();
    ~SceneRecord();
    SceneRecord(const SceneRecord&) = delete;
    SceneRecord& operator=(const SceneRecord&) = delete;

    // The live record; the same map until replace().
    const platform::MapPtr& record() const { return _record; }
    // Puts `record` in place of the live one, which is dropped with the cycles a story made in it.
    void replace(platform::MapPtr record);

    void showTalk(const platform::Value& name, const platform::Value& content, bool clickNext);
    void hideTalk();
    void setBackground(const platform::Value& name);
    // An empty text keeps the character's picture and only shows it.
    void showChar(const platform::Value& name);
    void hideChar();
    void showPic(const platform::Value& name);
    void hidePic();
    void playMusic(const platform::Value& url);
    void stopMusic();
    // Where the music is now, in milliseconds, as a save or a reload keeps it.
    void setMusicTime(double ms);
    // The playing music's name; not a text when none was played.
    platform::Value musicUrl() const;
    // The text of the line shown last, as typed out in full.
    std::string talkContent() const;

    // Characters by name (CharacterRecord::show and hide).
    void showCharacter(const std::string& name, const platform::Value& picture, const platform::Value& place);
    void hideCharacter(const std::string& name);
    void clearCharacters();
    std::optional<CharacterRecord::Entry> character(const std::string& name) const;
    // The line's voice: its name while it plays, null once it stopped. A record that never had
    // one has no entry.
    void setVoice(const platform::Value& url);
    platform::Value voice() const { return _record->get(VOICE); }
    static constexpr const char* VOICE = "voice";

    // Reads `record`; damage is reported as the diagnostic lines of `where`.
    static State read(const platform::Map& record, std::source_location where);

private:
    platform::MapPtr _record;
};

}  // namespace engine
