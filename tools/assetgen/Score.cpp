/*
 * Builds a piece as two lists, pitched notes and drum hits, kept in the order they were added
 * rather than sorted by time. Chords and melodies are broken down into single notes that pass
 * through the same range check, and melody text gets its pitches from the name parser. Bad input
 * throws, but whatever was added before the throw stays in the score.
 */
#include "Score.h"

#include <sstream>
#include <stdexcept>

namespace tools {

Score::Score(double bpm, double lengthBeats) : _bpm(bpm), _lengthBeats(lengthBeats) {
    // Written as negated comparisons so that NaN is rejected too.
    if (!(bpm > 0) || !(lengthBeats > 0)) throw std::invalid_argument("Score: tempo and length must be positive");
}

void Score::note(Instrument instrument, double start, double length, int pitch, double velocity, double pan) {
    // Only the start is checked, so a note may ring on past the loop's end.
    if (start < 0 || start >= _lengthBeats)
        throw std::out_of_range("Score: a note at beat " + std::to_string(start) + " lies outside the loop of " +
                                std::to_string(_lengthBeats) + " beats");
    _notes.push_back({start, length, pitch, velocity, instrument, pan});
}

void Score::chord(Instrument instrument, double start, double length, std::initializer_list<int> pitches,
                  double velocity, double pan) {
    for (int pitch : pitches) note(instrument, start, length, pitch, velocity, pan);
}

double Score::melody(Instrument instrument, double start, const std::string& text, double velocity, double pan) {
    std::istringstream in(text);
    std::string token;
    double beat = start;
    while (in >> token) {
        const auto colon = token.find(':');
        if (colon == std::string::npos)
            throw std::invalid_argument("Score: melody token \"" + token + "\" has no \":beats\"");
        const std::string name = token.substr(0, colon);
        const double length = std::stod(token.substr(colon + 1));
        // A rest adds no note but still moves the beat on.
        if (name != "r") note(instrument, beat, length, pitchOf(name), velocity, pan);
        beat += length;
    }
    return beat;
}

void Score::hit(Drum drum, double start, double velocity) {
    if (start < 0 || start >= _lengthBeats)
        throw std::out_of_range("Score: a hit at beat " + std::to_string(start) + " lies outside the loop");
    _hits.push_back({start, drum, velocity});
}

int Score::pitchOf(const std::string& name) {
    // Semitones above C, indexed by letter; octaves change at C, not at A.
    static const int steps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
        throw std::invalid_argument("Score: \"" + name + "\" is not a note name");
    int semitone = steps[name[0] - 'A'];
    std::size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        --semitone;
        ++i;
    }
    // Exactly one octave digit must remain, so "A#" and "C10" both throw.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8')
        throw std::invalid_argument("Score: \"" + name + "\" is not a note name");
    const int octave = name[i] - '0';
    // F#5 is 5 + 1 = 6 semitones above C, so 12 * 6 + 6 = 78.
    return 12 * (octave + 1) + semitone;
}

}  // namespace tools
