// The shipped music written as scores: the home screen's theme, three story tracks and the
// chime. Each piece is a loop whose last bar leads back into its first.
#pragma once

#include "Score.h"

namespace tools {

class Compositions {
public:
    // C major, 64 bpm, 8 bars: electric piano arpeggios under a bell melody.
    static Score menuTheme();
    // G major, 116 bpm, 16 bars: a bright school-day tune with a light kit.
    static Score schoolDays();
    // A minor, 76 bpm, 8 bars: a quiet walk home at night.
    static Score nightWalk();
    // D major, 84 bpm, 12 bars: strings and flute by the sea, for the ending.
    static Score seaBreeze();
    // Four bell notes, the chime at the end of a lesson.
    static Score schoolChime();
};

}  // namespace tools
