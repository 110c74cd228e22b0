/*
 * Checks the note-level model of a score: pitch names become MIDI numbers, melody text becomes
 * timed notes, and events are accepted or refused by their start beat. Times are in beats, and the
 * bounds come from the loop length given to the constructor.
 */
#include "Score.h"

#include <gtest/gtest.h>

using tools::Instrument;
using tools::Score;

TEST(ScoreTest, PitchNames) {
    // The number is 12 * (octave + 1) plus the semitone within the octave: F#5 is 72 + 5 + 1 = 78.
    // The octave goes with the letter, so Cb4 is 60 - 1 = 59.
    const std::pair<const char*, int> cases[] = {{"C4", 60},  {"A4", 69}, {"F#5", 78}, {"Bb3", 58},
                                                 {"Cb4", 59}, {"B1", 35}, {"C0", 12},  {"G#4", 68}};
    for (const auto& [name, pitch] : cases) EXPECT_EQ(Score::pitchOf(name), pitch) << name;
    for (const char* bad : {"", "C", "H4", "c4", "C#", "C10", "C##4", "E4x"})
        EXPECT_THROW(Score::pitchOf(bad), std::invalid_argument) << bad;
}

TEST(ScoreTest, MelodyPlacesNotesOneAfterAnother) {
    Score score(120, 8);
    // Starting at beat 1, C5 ends at 2, the rest moves on to 2.5 without adding a note, E5 ends at
    // 3 and G5 at 5, which is returned.
    const double end = score.melody(Instrument::Flute, 1, "C5:1 r:0.5 E5:0.5 G5:2", 0.5, -0.2);
    EXPECT_DOUBLE_EQ(end, 5);
    ASSERT_EQ(score.notes().size(), 3u);
    const double starts[] = {1, 2.5, 3};
    const int pitches[] = {72, 76, 79};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(score.notes()[i].start, starts[i]);
        EXPECT_EQ(score.notes()[i].pitch, pitches[i]);
        EXPECT_DOUBLE_EQ(score.notes()[i].pan, -0.2);
    }
    EXPECT_THROW(score.melody(Instrument::Flute, 0, "C5", 0.5), std::invalid_argument);
}

TEST(ScoreTest, EventsMustStartInsideTheLoop) {
    Score score(100, 4);
    EXPECT_THROW(score.note(Instrument::Bass, 4, 1, 40, 1), std::out_of_range);
    EXPECT_THROW(score.note(Instrument::Bass, -0.5, 1, 40, 1), std::out_of_range);
    EXPECT_THROW(score.hit(tools::Drum::Kick, 4, 1), std::out_of_range);
    // A melody that runs past the end of the loop is a mistake in the music, not a wrap.
    EXPECT_THROW(score.melody(Instrument::Flute, 3, "C5:1 D5:1", 0.5), std::out_of_range);
    EXPECT_THROW(Score(0, 4), std::invalid_argument);
}
