// What is on screen as a record of texts, flags and numbers (a saved game's "statusData"): the
// background, the character, the centred picture, the line and its speaker, and the music. Each
// scene command notes here what it shows; a restore or a reload builds the screen again from it.
//
// Entries are absent until the first command that writes them. Reading a record back (State)
// takes an absent entry as the command default; an entry of the wrong kind is damage, which is
// reported as a diagnostic line of the reader's caller and read as that default.
#pragma once

#include "platform/core/Value.h"

#include <source_location>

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

    // Reads `record`; damage is reported as the diagnostic lines of `where`.
    static State read(const platform::Map& record, std::source_location where);

private:
    platform::MapPtr _record;
};

}  // namespace engine
