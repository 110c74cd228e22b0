// A piece of music as timed events: pitched notes for the synthesiser's instruments and drum
// hits, measured in beats at one tempo. Melodies can be written as text, "E5:1 D5:0.5 r:0.5".
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace tools {

enum class Instrument { ElectricPiano, Bell, Pad, Strings, Pluck, Flute, Bass };
enum class Drum { Kick, Snare, HiHat, Shaker };

struct Note {
    double start;   // beats
    double length;  // beats
    int pitch;      // MIDI note number, 69 = A4 = 440 Hz
    double velocity;
    Instrument instrument;
    double pan;  // −1 left … 1 right
};

struct Hit {
    double start;
    Drum drum;
    double velocity;
};

class Score {
public:
    // lengthBeats is the loop: the piece repeats seamlessly after it.
    Score(double bpm, double lengthBeats);

    double bpm() const { return _bpm; }
    double lengthBeats() const { return _lengthBeats; }
    double secondsPerBeat() const { return 60.0 / _bpm; }
    const std::vector<Note>& notes() const { return _notes; }
    const std::vector<Hit>& hits() const { return _hits; }

    void note(Instrument instrument, double start, double length, int pitch, double velocity, double pan = 0);
    void chord(Instrument instrument, double start, double length, std::initializer_list<int> pitches, double velocity,
               double pan = 0);
    // Notes written as "name:beats" separated by spaces, one after another from start; "r" rests.
    // Returns the beat after the last note.
    double melody(Instrument instrument, double start, const std::string& text, double velocity, double pan = 0);
    void hit(Drum drum, double start, double velocity);

    // "C4" → 60, "F#5" → 78, "Bb3" → 58; throws on anything else.
    static int pitchOf(const std::string& name);

private:
    double _bpm;
    double _lengthBeats;
    std::vector<Note> _notes;
    std::vector<Hit> _hits;
};

}  // namespace tools
