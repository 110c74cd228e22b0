// A game saved in one version of a story and continued in the next, as a player does after the
// author ships an update: the restore continues at the saved line wherever it went, and tells
// the author (on the diagnostic output) whenever it had to look for it.
#include "PlayFixture.h"
#include "engine/utils/SavedMotion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace play_test {
namespace {

// One motion of a generated story: it marks `id` and says `line`.
struct Line {
    std::string id;
    std::string line;
    std::string key = "";
};
using Version = std::vector<Line>;

std::string markup(const Version& version) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<data>\n";
    for (const Line& motion : version) {
        text += motion.key.empty() ? "    <motion>" : "    <motion key=\"" + motion.key + "\">";
        text += "mark(\"" + motion.id + "\"); changeBg(\"assets/Background/room.png\"); talk(\"林夏\", \"" +
                motion.line + "\");</motion>\n";
    }
    return text + "</data>\n";
}

const Line A{"A", "早上好。"}, B{"B", "今天去哪里？"}, C{"C", "存档这里。"}, D{"D", "走吧。"}, E{"E", "到了。"};
const Line NEW_1{"N1", "新的开头。"}, NEW_2{"N2", "又一句。"};

struct Update {
    const char* name;
    Version before;
    int saved;
    Version after;
    int continuesAt;
    std::string mark;      // the mark of the motion run again
    std::string line;      // the line it types
    std::string reported;  // a fragment of the report; "" for none
};

class PlayEditedStoryTest : public PlayFixture {
protected:
    // Plays `before` to motion `position`, saves, and starts the program again on `after`.
    void saveThenUpdate(const Version& before, int position, const Version& after) {
        for (const PlayViewPtr& view : views)
            if (view->parent() == stage->stage.get()) stage->stage->removeChild(view);
        writeStory(markup(before));
        newProgramRun();
        PlayViewPtr play = makePlay();
        play->start();
        clickOnTo(position);
        play->save();
        stage->stage->removeChild(play);
        writeStory(markup(after));
        newProgramRun();
        marks.clear();
        diagnostics.clear();
    }

    // Continues the saved game and lets the saved line type out.
    PlayViewPtr continueGame() {
        PlayViewPtr play = makePlay();
        play->load();
        stage->advance(600);
        typeOut();
        return play;
    }

    bool reportedMove() const { return diagnosed("the saved motion"); }
};

TEST_F(PlayEditedStoryTest, ContinuesAtTheSavedLineInTheUpdatedStory) {
    const Line keyedB{"B", B.line, "road"};
    const Line rewordedC{"C", "存档这里，换了说法。"};
    const std::vector<Update> updates = {
        {"unchanged", {A, B, C, D}, 2, {A, B, C, D}, 2, "C", C.line, ""},
        {"motions inserted above",
         {A, B, C, D},
         2,
         {NEW_1, NEW_2, A, B, C, D},
         4,
         "C",
         C.line,
         "the saved motion 2 is now motion 4, found by its text"},
        {"motions removed above", {A, B, C, D}, 2, {B, C, D}, 1, "C", C.line, "is now motion 1, found by its text"},
        {"its own line reworded below an unchanged key",
         {A, keyedB, C, D},
         2,
         {NEW_1, A, keyedB, rewordedC, D},
         3,
         "C",
         rewordedC.line,
         "is now motion 3, found below its key"},
        {"removed altogether",
         {A, B, C, D},
         2,
         {A, B, D, E},
         2,
         "D",
         D.line,
         "the saved motion 2 is no longer in the story; continuing at motion 2"},
    };
    for (const Update& update : updates) {
        SCOPED_TRACE(update.name);
        saveThenUpdate(update.before, update.saved, update.after);
        const PlayViewPtr play = continueGame();
        EXPECT_EQ(runner()->count, update.continuesAt);
        EXPECT_EQ(marks, std::vector<std::string>{update.mark});
        EXPECT_EQ(typed(*play), update.line);
        EXPECT_EQ(play->nameLable->text(), "林夏");
        if (update.reported.empty()) {
            EXPECT_FALSE(reportedMove()) << diagnostics.front();
        } else {
            EXPECT_TRUE(diagnosed(update.reported)) << (diagnostics.empty() ? "no report" : diagnostics.front());
        }
    }
}

TEST_F(PlayEditedStoryTest, OfTwoMotionsWithTheSameLineTheNeighboursChoose) {
    // The same motion twice, saved on the second; three motions added at the top put the first
    // copy nearer the old number than the second.
    const Line again{"S", "嗯。"};
    const Version before = {A, again, B, C, D, again, E};
    Version after = {NEW_1, NEW_2, {"N3", "第三句。"}};
    after.insert(after.end(), before.begin(), before.end());
    saveThenUpdate(before, 5, after);
    continueGame();
    EXPECT_EQ(runner()->count, 8);
    EXPECT_TRUE(diagnosed("the saved motion 5 is now motion 8"));
    clickScene();
    EXPECT_EQ(marks, (std::vector<std::string>{"S", "E"})) << "the story goes on after the second copy";
}

TEST_F(PlayEditedStoryTest, AGameSavedBeforeFingerprintsRestoresByItsNumber) {
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "edited story" : "same story");
        saveThenUpdate({A, B, C, D}, 2, edited ? Version{NEW_1, A, B, C, D} : Version{A, B, C, D});
        // What the program wrote before it recorded the motion's fingerprint.
        for (const char* entry : {engine::SavedMotion::HASH, engine::SavedMotion::KEY, engine::SavedMotion::DISTANCE,
                                  engine::SavedMotion::NEIGHBOURS})
            saved()->remove(entry);
        continueGame();
        EXPECT_EQ(runner()->count, 2);
        EXPECT_EQ(marks, std::vector<std::string>{edited ? "B" : "C"});
        EXPECT_FALSE(reportedMove());
    }
}

TEST_F(PlayEditedStoryTest, ASavedNumberFarPastTheEndFindsItsLineOrRunsNothing) {
    saveThenUpdate({A, B, C, D}, 2, {NEW_1, A, B, C});
    saved()->set("count", Value(1e12));
    continueGame();
    EXPECT_EQ(runner()->count, 3) << "the saved line is still there";
    EXPECT_EQ(marks, std::vector<std::string>{"C"});

    saveThenUpdate({A, B, C, D}, 2, {A, B, D});
    saved()->set("count", Value(5000));
    const PlayViewPtr play = continueGame();
    EXPECT_TRUE(marks.empty()) << "past the end nothing runs, as before";
    EXPECT_TRUE(diagnosed("past its end (3 motions)"));
    EXPECT_EQ(typed(*play), C.line) << "the saved scene is shown again";
}

}  // namespace
}  // namespace play_test
