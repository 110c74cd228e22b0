/*
 * Writes out each piece as a Score, with chords, bass and drums placed bar by bar in a loop and
 * melodies given as strings of notes with lengths. Times are in beats, with four to a bar in the
 * looped pieces. Helpers turn space-separated pitch names into held or broken chords. Each
 * function returns a new Score and shares nothing with the others, so they can run on several
 * threads. The second constructor argument has to agree with the beats that the bars and melodies
 * fill.
 */
#include "Compositions.h"

#include <string>
#include <vector>

namespace tools {

namespace {

// Splits at single spaces and skips empty pieces, so extra spaces do no harm and an empty string
// gives no pitches. For "F3 A3" the first name ends at 2 and the next begins at 3.
std::vector<int> pitches(const std::string& names) {
    std::vector<int> out;
    std::size_t start = 0;
    while (start < names.size()) {
        std::size_t end = names.find(' ', start);
        if (end == std::string::npos) end = names.size();
        if (end > start) out.push_back(Score::pitchOf(names.substr(start, end - start)));
        start = end + 1;
    }
    return out;
}

void hold(Score& score, Instrument instrument, double start, double length, const std::string& names, double velocity,
          double pan = 0) {
    // Every pitch gets the same start and length, so the names sound together as a chord; a single
    // name gives one plain note.
    for (int pitch : pitches(names)) score.note(instrument, start, length, pitch, velocity, pan);
}

// A broken chord: the notes one after another in steps of `step` beats, up and down, for
// `length` beats.
void arpeggio(Score& score, Instrument instrument, double start, double length, double step, const std::string& names,
              double velocity, double pan = 0) {
    const std::vector<int> notes = pitches(names);
    std::vector<int> cycle = notes;
    // Adds the way down without repeating the top or bottom note: four notes play as 0 1 2 3 2 1
    // and three as 0 1 2 1. The list must hold at least one pitch, since size() - 1 is unsigned.
    for (std::size_t i = notes.size() - 1; i > 1; --i) cycle.push_back(notes[i - 1]);
    int i = 0;
    // The small margin stops rounding in the repeated addition from letting in an extra note at
    // the very end. Four beats in steps of 0.5 give eight notes, with the stronger ones at beats 0
    // and 2.
    for (double beat = start; beat < start + length - 1e-9; beat += step, ++i) {
        const double accent = i % 4 == 0 ? 1.0 : 0.8;
        // Each note lasts one and a half steps, so it overlaps the next by half a step and the
        // chord sounds joined.
        score.note(instrument, beat, step * 1.5, cycle[i % cycle.size()], velocity * accent, pan);
    }
}

}  // namespace

Score Compositions::menuTheme() {
    // Eight bars of four beats make the 32; both tables below are indexed by bar and need eight
    // entries.
    Score score(64, 32);
    const char* chords[] = {"F3 A3 C4 E4", "G3 B3 D4 E4", "E3 G3 B3 D4", "A3 C4 E4 G4",
                            "D3 F3 A3 C4", "G3 C4 D4 F4", "C3 E3 G3 B3", "C3 D4 E4 G4"};
    const char* roots[] = {"F2", "G2", "E2", "A2", "D2", "G2", "C2", "C2"};
    for (int bar = 0; bar < 8; ++bar) {
        const double start = bar * 4.0;
        arpeggio(score, Instrument::ElectricPiano, start, 4, 0.5, chords[bar], 0.55, -0.25);
        hold(score, Instrument::Pad, start, 4, chords[bar], 0.45, 0.2);
        hold(score, Instrument::Bass, start, 2, roots[bar], 0.7);
        hold(score, Instrument::Bass, start + 2, 2, roots[bar], 0.55);
    }
    // Each row of the string is one bar, its lengths adding up to 4, so the tune stays in step
    // with the chords. A wrong length would shift everything after it.
    score.melody(Instrument::Bell, 0,
                 "E5:1 F5:0.5 G5:1.5 C6:1 "
                 "B5:1.5 A5:0.5 G5:2 "
                 "E5:1 G5:1 B5:1 A5:1 "
                 "A5:3 r:1 "
                 "F5:1 A5:1 C6:1 D6:1 "
                 "C6:1.5 B5:0.5 G5:2 "
                 "E5:1 G5:1 C6:1 B5:1 "
                 "C6:3 r:1",
                 0.6, 0.15);
    return score;
}

Score Compositions::schoolDays() {
    Score score(116, 64);
    const char* chords[] = {"G3 B3 D4", "F#3 A3 D4", "E3 G3 B3", "C4 E4 G4",
                            "G3 B3 D4", "F#3 A3 D4", "C4 E4 G4", "D4 F#4 A4"};
    const char* roots[] = {"G2", "F#2", "E2", "C3", "G2", "D3", "C3", "D3"};
    for (int bar = 0; bar < 16; ++bar) {
        const double start = bar * 4.0;
        // The eight chords are played twice over the sixteen bars, so bar 8 starts again at chord
        // 0.
        const int c = bar % 8;
        // Off-beat plucked chords and a walking eighth-note bass.
        for (int eighth = 1; eighth < 8; eighth += 2)
            hold(score, Instrument::Pluck, start + eighth * 0.5, 0.4, chords[c], 0.5, 0.3);
        const int root = Score::pitchOf(roots[c]);
        // Offsets from the bar's root in semitones: 7 is the fifth and 12 the octave. The even
        // eighths are played louder, which keeps the beat clear.
        const int line[] = {0, 0, 12, 0, 7, 0, 12, 7};
        for (int eighth = 0; eighth < 8; ++eighth)
            score.note(Instrument::Bass, start + eighth * 0.5, 0.45, root + line[eighth],
                       eighth % 2 == 0 ? 0.75 : 0.55);
        score.hit(Drum::Kick, start, 1.0);
        score.hit(Drum::Kick, start + 1.5, 0.6);
        score.hit(Drum::Kick, start + 2, 0.9);
        score.hit(Drum::Snare, start + 1, 0.8);
        score.hit(Drum::Snare, start + 3, 0.85);
        for (int eighth = 0; eighth < 8; ++eighth)
            score.hit(Drum::HiHat, start + eighth * 0.5, eighth % 2 == 0 ? 0.9 : 0.55);
        for (int sixteenth = 0; sixteenth < 16; ++sixteenth)
            score.hit(Drum::Shaker, start + sixteenth * 0.25, sixteenth % 4 == 2 ? 0.9 : 0.4);
    }
    // A fill into the loop point.
    score.hit(Drum::Snare, 63.25, 0.5);
    // The fill strokes climb from 0.5 to 0.75 during beat 63, just where the flute's last bar has
    // its rest.
    score.hit(Drum::Snare, 63.5, 0.6);
    score.hit(Drum::Snare, 63.75, 0.75);
    score.melody(Instrument::Flute, 0,
                 "B4:0.5 D5:0.5 G5:1 F#5:0.5 G5:0.5 A5:1 "
                 "F#5:1.5 E5:0.5 D5:2 "
                 "E5:0.5 F#5:0.5 G5:1 B5:1 A5:0.5 G5:0.5 "
                 "E5:3 r:1 "
                 "D5:0.5 G5:0.5 B5:1 A5:0.5 G5:0.5 A5:1 "
                 "F#5:1 A5:1 D6:1.5 C6:0.5 "
                 "B5:1 A5:1 G5:1 E5:1 "
                 "F#5:2 A5:1 r:1 "
                 "B5:1 A5:0.5 G5:0.5 D5:2 "
                 "C6:1 B5:0.5 A5:0.5 F#5:2 "
                 "G5:0.5 A5:0.5 B5:1 E6:1 D6:1 "
                 "C6:2 B5:1 A5:1 "
                 "B5:0.5 D6:0.5 B5:1 G5:1 A5:1 "
                 "F#5:1 G5:1 A5:1 D6:1 "
                 "E6:1 D6:1 C6:1 A5:1 "
                 "G5:3 r:1",
                 0.55, -0.1);
    // A bell answers the flute in the second half.
    score.melody(Instrument::Bell, 32,
                 "r:2 D6:0.5 B5:0.5 G5:1 r:2 C6:0.5 A5:0.5 F#5:1 r:2 E6:0.5 D6:0.5 B5:1 r:2 A5:1 G5:1 "
                 "r:2 D6:0.5 B5:0.5 G5:1 r:2 A5:0.5 F#5:0.5 D5:1 r:2 C6:0.5 A5:0.5 E5:1 r:4",
                 0.35, 0.4);
    return score;
}

Score Compositions::nightWalk() {
    Score score(76, 32);
    const char* chords[] = {"A3 C4 E4 G4 B4", "F3 A3 C4 E4", "E3 G3 C4",    "D3 G3 B3",
                            "A3 C4 E4 G4 B4", "F3 A3 C4 E4", "D3 F3 A3 C4", "E3 A3 B3 D4"};
    const char* roots[] = {"A2", "F2", "C3", "B2", "A2", "F2", "D2", "E2"};
    for (int bar = 0; bar < 8; ++bar) {
        const double start = bar * 4.0;
        // Dotted-quarter chords: three, three and two eighths.
        hold(score, Instrument::ElectricPiano, start, 1.4, chords[bar], 0.42, -0.2);
        // The strokes fall at 0, 1.5 and 3 and each stops 0.1 beat before the next is due, so the
        // repeated chord is heard as separate strokes. They also get softer across the bar.
        hold(score, Instrument::ElectricPiano, start + 1.5, 1.4, chords[bar], 0.32, -0.2);
        hold(score, Instrument::ElectricPiano, start + 3, 0.9, chords[bar], 0.28, -0.2);
        hold(score, Instrument::Pad, start, 4, chords[bar], 0.35, 0.25);
        hold(score, Instrument::Bass, start, 3, roots[bar], 0.6);
        hold(score, Instrument::Bass, start + 3, 1, roots[bar], 0.45);
        for (int eighth = 0; eighth < 8; ++eighth)
            score.hit(Drum::Shaker, start + eighth * 0.5, eighth % 2 == 1 ? 0.7 : 0.35);
        score.hit(Drum::Kick, start, 0.45);
        score.hit(Drum::Kick, start + 2.5, 0.3);
    }
    // The last chord turns to E major to lead home to A minor.
    hold(score, Instrument::ElectricPiano, 30, 1.5, "E3 G#3 B3 D4", 0.32, -0.2);
    // The final G#4 begins at beat 30, together with the G#3 chord added above.
    score.melody(Instrument::Flute, 0,
                 "E5:1.5 C5:0.5 B4:1 C5:1 "
                 "A4:3 r:1 "
                 "G4:0.5 C5:0.5 E5:1 G5:1.5 F5:0.5 "
                 "D5:3 r:1 "
                 "E5:1.5 A5:0.5 G5:1 E5:1 "
                 "C5:2 A4:1 C5:1 "
                 "D5:1 F5:1 A5:1 G5:1 "
                 "E5:2 G#4:2",
                 0.5, 0.1);
    // The long rests place every entry in the fourth beat of a bar, at beats 3, 11, 15, 23 and 31,
    // and the lengths add up to the full 32.
    score.melody(Instrument::Bell, 0, "r:3 B5:1 r:7 E6:1 r:3 G5:0.5 A5:0.5 r:7 C6:1 r:7 B5:1", 0.25, 0.5);
    return score;
}

Score Compositions::seaBreeze() {
    // Twelve bars make the 48 beats, and here the chords run through once without repeating, so
    // the tables need twelve entries each.
    Score score(84, 48);
    const char* chords[] = {"D3 F#3 A3 D4", "C#3 E3 A3 E4", "B2 D3 F#3 B3", "G2 B2 D3 G3",
                            "D3 F#3 A3 D4", "A2 C#3 E3 A3", "G2 B2 D3 G3",  "A2 C#3 E3 A3",
                            "B2 D3 F#3 B3", "G2 B2 D3 G3",  "E3 G3 B3 D4",  "A2 D3 E3 G3"};
    const char* roots[] = {"D2", "C#2", "B1", "G1", "D2", "A1", "G1", "A1", "B1", "G1", "E2", "A1"};
    for (int bar = 0; bar < 12; ++bar) {
        const double start = bar * 4.0;
        hold(score, Instrument::Strings, start, 4, chords[bar], 0.5, 0.2);
        arpeggio(score, Instrument::ElectricPiano, start, 4, 0.5, chords[bar], 0.4, -0.3);
        hold(score, Instrument::Bass, start, 2.5, roots[bar], 0.7);
        hold(score, Instrument::Bass, start + 2.5, 1.5, roots[bar], 0.5);
        score.hit(Drum::Kick, start, 0.5);
        score.hit(Drum::Kick, start + 2, 0.4);
        score.hit(Drum::Snare, start + 3, 0.25);
        for (int beat = 0; beat < 4; ++beat) score.hit(Drum::HiHat, start + beat + 0.5, 0.4);
    }
    // The last chord, A2 D3 E3 G3, has no third; this C#4 supplies it for the final two beats, as
    // the flute reaches its own C#5 at beat 46.
    hold(score, Instrument::Strings, 46, 2, "C#4", 0.45, 0.2);
    score.melody(Instrument::Flute, 0,
                 "F#5:1.5 E5:0.5 D5:1 A4:1 "
                 "E5:2 C#5:1 E5:1 "
                 "D5:1.5 C#5:0.5 B4:1 F#5:1 "
                 "G5:3 r:1 "
                 "A5:1.5 F#5:0.5 D5:1 F#5:1 "
                 "E5:1 A5:1 C#6:1.5 B5:0.5 "
                 "B5:1 A5:1 G5:1 D5:1 "
                 "E5:3 r:1 "
                 "F#5:1 B5:1 A5:1 F#5:1 "
                 "G5:1.5 A5:0.5 B5:2 "
                 "D6:1 B5:1 G5:1 E5:1 "
                 "E5:2 C#5:1 r:1",
                 0.55, -0.05);
    return score;
}

Score Compositions::schoolChime() {
    // The four notes take 1 + 1 + 1 + 3 = 6 beats. The soft low G4 enters at beat 3 with the
    // closing C6 and ends with it.
    Score score(100, 6);
    score.melody(Instrument::Bell, 0, "C5:1 E5:1 G5:1 C6:3", 0.9, 0);
    score.melody(Instrument::Bell, 3, "G4:3", 0.4, -0.3);
    return score;
}

}  // namespace tools
