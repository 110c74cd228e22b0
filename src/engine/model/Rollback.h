// The lines a game has left behind, for stepping back over them and forward again: one saved-game
// record (GameModel::write) per line, taken as the player moves on from it, in a ring of at most
// `capacity` lines, the oldest dropped first.
//
// Stepping back from the line playing keeps that line as the head, so stepping forward ends on
// it again. Stepping forward stops at a line that showed a choice: the choice is made anew. The
// player moving on from a line stepped back to drops the lines ahead of it, which the game may no
// longer reach.
#pragma once

#include "platform/core/Value.h"

#include <cstddef>
#include <deque>

namespace engine {

class Rollback {
public:
    static constexpr size_t DEFAULT_CAPACITY = 200;

    explicit Rollback(size_t capacity = DEFAULT_CAPACITY);

    // The player moves on from the line `saved` records; `choice` when it showed a choice.
    void record(platform::MapPtr saved, bool choice);
    // How many steps back there are from the line shown.
    size_t stepsBack() const { return _at; }
    // Whether a step forward is possible: rolled back, and not standing on a choice.
    bool canStepForward() const;
    // The line one step back, given the line playing as `current` (kept as the head on the first
    // step); null with nothing behind.
    platform::MapPtr back(const platform::MapPtr& current);
    // The lines a step back and a step forward would show, without stepping; null where no step
    // can be made.
    platform::MapPtr previous() const { return _at == 0 ? nullptr : _lines[_at - 1].saved; }
    platform::MapPtr following() const;
    // The line one step forward; null when canStepForward() is false.
    platform::MapPtr forward();
    // Whether a line stepped back to is shown rather than the line playing.
    bool rolledBack() const { return _head != nullptr; }
    void clear();

private:
    struct Line {
        platform::MapPtr saved;
        bool choice = false;
    };

    size_t _capacity;
    std::deque<Line> _lines;
    size_t _at = 0;  // the line shown: _lines.size() for the line playing
    platform::MapPtr _head;
};

}  // namespace engine
