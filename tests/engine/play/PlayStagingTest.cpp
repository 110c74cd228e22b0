// Staging beyond the one character view: characters by name at places with expressions in
// place, dissolves that a click completes, a line's voice, and all of it through a save and a
// restore (a save without characters restores as before).
#include "PlayFixture.h"
#include "engine/model/CharacterRecord.h"
#include "platform/core/Value.h"
#include "platform/media/SoundLibrary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace play_test {
namespace {

using Names = std::vector<std::string>;

// Gives each test a newly made play view over lines.xml. The tests act through script text and
// then compare two things that must agree: the characters recorded in the status data and those
// standing on the stage.
class PlayStagingTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        useStory("lines.xml");
        play = makePlay();
    }
    // Evaluates the program directly in the runner's context and with its this-object, so no
    // motion is started and the runner's position is left to what the program itself does.
    void run(const std::string& program) {
        engine::Singleton::scriptEngine()->evaluate(program, runner()->context(), runner()->thisObj());
    }
    // The record's characters as "name:picture@place", front to back.
    Names recorded() const {
        Names out;
        for (const auto& c : engine::CharacterRecord::read(*play->statusData()))
            out.push_back(c.name + ":" + c.picture.toString() + "@" + c.place.toString());
        return out;
    }

    PlayViewPtr play;
};

TEST_F(PlayStagingTest, SeveralCharactersAtPlacesWithExpressionsInPlace) {
    // The third call gives lin a new picture but no place: she keeps 'left' and comes to the
    // front, so she is listed before su although su was shown after her first picture.
    run(std::string("show('lin', '") + GIRL + "', 'left'); show('su', '" + LETTER + "', 0.7); show('lin', '" + NIGHT +
        "');");
    EXPECT_EQ(recorded(), (Names{std::string("lin:") + NIGHT + "@left", std::string("su:") + LETTER + "@0.7"}));
    EXPECT_EQ(play->characters->names(), (Names{"lin", "su"}));
    EXPECT_EQ(play->characters->placeOf("lin"), engine::CharacterStage::LEFT);
    EXPECT_FALSE(play->statusData()->has("charUrl")) << "the one character view is another thing";

    // The stage stands on the dialogue box's top edge, as the character view does.
    stage->flush();
    // The sum is the stage's bottom edge, compared within half a unit.
    EXPECT_NEAR(play->characters->y() + play->characters->height(), play->dialogText->y(), 0.5);

    // An empty picture is allowed for a character already shown: su keeps her picture and only
    // moves from 0.7 to the right. Neither hideChar() nor hiding an unknown name disturbs the
    // named characters.
    run("show('su', '', 'right'); hideChar(); hide('lin'); hide('nobody')");
    EXPECT_EQ(recorded(), (Names{std::string("su:") + LETTER + "@right"}));
    EXPECT_EQ(play->characters->names(), (Names{"su"}));
}

TEST_F(PlayStagingTest, BadArgumentsThrowAndChangeNothing) {
    run(std::string("show('lin', '") + GIRL + "', 'left')");
    const Names before = recorded();
    // One fault per call: an empty name, no picture for a character not yet shown, an unknown
    // place word, a place of 1.5 where 0.7 is accepted, a dissolve that is no number, a bad second
    // argument to showPic, and a negative dissolve.
    for (const std::string& call :
         {std::string("show('', '") + GIRL + "')", std::string("show('ghost', '')"),
          std::string("show('lin', '") + GIRL + "', 'middle')", std::string("show('lin', '") + GIRL + "', 1.5)",
          std::string("changeBg('") + ROOM + "', {dissolve: 'slow'})", std::string("showPic('") + LETTER + "', 0.5)",
          std::string("hide('lin', {dissolve: -1})")}) {
        SCOPED_TRACE(call);
        EXPECT_ANY_THROW(run(call));
        EXPECT_EQ(recorded(), before);
    }
    // The refused changeBg named a valid picture, so an unset entry shows that its options are
    // checked before anything is recorded.
    EXPECT_EQ(play->statusData()->get("bgUrl").isUndefined(), true);
}

TEST_F(PlayStagingTest, AClickCompletesADissolveBeforeItMovesTheStoryOn) {
    // This line is typed out before the long dissolves begin, so the click below has only them to
    // complete.
    run(std::string("changeBg('") + ROOM + "'); talk('', '一'); changeBg('" + NIGHT + "', {dissolve: 0.5})");
    typeOut();
    // Background and character dissolve at once; a single click must finish both for dissolving()
    // to turn false.
    run(std::string("changeBg('") + ROOM + "', {dissolve: 2}); show('lin', '" + GIRL + "', 'center', {dissolve: 2})");
    EXPECT_TRUE(play->dissolving());
    const int at = runner()->count;
    clickScene();
    EXPECT_FALSE(play->dissolving());
    EXPECT_EQ(runner()->count, at) << "the click only completed the dissolve";
    EXPECT_EQ(play->statusData()->get("bgUrl").toString(), ROOM);
}

TEST_F(PlayStagingTest, TheVoiceStopsWhenTheLineMovesOn) {
    platform::SoundLibrary& sounds = platform::SoundLibrary::instance();
    play->start();
    run(std::string("talk('', '一'); voice('") + CHIME + "')");
    typeOut();
    EXPECT_EQ(play->playingVoice().toString(), CHIME);
    EXPECT_TRUE(sounds.isPlaying(CHIME));
    // Kept to prove that onNext changed the line. The check below is an ASSERT because the voice
    // checks mean nothing if the story stood still.
    const std::string before = play->statusData()->get("talkContent").toString();
    play->onNext();
    ASSERT_NE(play->statusData()->get("talkContent").toString(), before) << "the story moved on";
    EXPECT_TRUE(play->playingVoice().isNull());
    // The library is asked as well as the view, since the view could forget a clip that is still
    // sounding.
    EXPECT_FALSE(sounds.isPlaying(CHIME));
}

TEST_F(PlayStagingTest, AutoWaitsForTheVoiceToEnd) {
    platform::SoundLibrary& sounds = platform::SoundLibrary::instance();
    const double clip = sounds.durationMs(CHIME);
    // Auto's own pause after a one-character line: its typing, the pause and one character's share.
    const double pause = PlayView::TALK_INTERVAL + PlayView::AUTO_PAUSE_MS + PlayView::AUTO_PAUSE_PER_CHAR_MS;
    // The first advance ends at pause + 100, so the margin of 300 leaves more than 200 ms of voice
    // after it.
    ASSERT_GT(clip, pause + 300) << "the clip must outlast auto's pause for the test to tell";
    play->start();
    run(std::string("talk('', '一'); voice('") + CHIME + "')");
    play->setAuto(true);
    stage->advance(pause + 100);
    EXPECT_EQ(play->statusData()->get("talkContent").toString(), "一") << "the voice still speaks";
    // Both advances add up to clip + 100: with a pause of 1000 and a clip of 2000, 1100 and then
    // 1000 make 2100, just past the end of the voice.
    stage->advance(clip - pause);
    EXPECT_NE(play->statusData()->get("talkContent").toString(), "一") << "the voice ended, auto moved on";
    EXPECT_TRUE(play->playingVoice().isNull());
}

TEST_F(PlayStagingTest, ARestoreShowsTheSavedCharactersAndAnOlderSaveShowsNone) {
    play->start();
    run(std::string("show('lin', '") + GIRL + "', 'left'); show('su', '" + LETTER + "', 'right')");
    play->save();
    // Empties the stage after saving, so the characters found after the load can only come from
    // the save.
    run("hide('lin'); hide('su')");
    play->load();
    stage->advance(1200);
    EXPECT_EQ(play->characters->names(), (Names{"su", "lin"}));
    EXPECT_EQ(recorded(), (Names{std::string("su:") + LETTER + "@right", std::string("lin:") + GIRL + "@left"}));

    // A save written before characters by name: no entry, no characters, nothing reported.
    saved()->get("statusData").asMap()->remove("characters");
    play->load();
    stage->advance(1200);
    // Both characters were still standing from the load before, so this also shows that a restore
    // clears the stage.
    EXPECT_TRUE(play->characters->names().empty());
    EXPECT_FALSE(diagnosed("character"));
}

}  // namespace
}  // namespace play_test
