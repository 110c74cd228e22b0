/*
 * Moves an index, _at, over a deque of saved records, while _head holds the line being played
 * whenever an earlier one is shown. record() cuts what lies ahead, appends and puts _at at the
 * end; back() and forward() move it by one. _head is set exactly while _at is below the size,
 * which canStepForward() relies on when it indexes _lines.
 */
#include "engine/model/Rollback.h"

#include <stdexcept>
#include <utility>

namespace engine {

Rollback::Rollback(size_t capacity) : _capacity(capacity) {
    if (capacity == 0) throw std::invalid_argument("a rollback ring needs room for one line at least");
}

void Rollback::record(platform::MapPtr saved, bool choice) {
    // Moving on from a line stepped back to: what lay ahead of it is another way now.
    _lines.resize(_at);
    _head = nullptr;
    _lines.push_back(Line{std::move(saved), choice});
    if (_lines.size() > _capacity) _lines.pop_front();
    _at = _lines.size();
}

bool Rollback::canStepForward() const {
    if (!rolledBack()) return false;
    return !_lines[_at].choice;
}

platform::MapPtr Rollback::back(const platform::MapPtr& current) {
    if (_at == 0) return nullptr;
    if (!rolledBack()) {
        if (!current) throw std::invalid_argument("a step back needs the line playing, to come back to it");
        _head = current;
    }
    --_at;
    return _lines[_at].saved;
}

platform::MapPtr Rollback::forward() {
    if (!canStepForward()) return nullptr;
    ++_at;
    if (_at < _lines.size()) return _lines[_at].saved;
    // Past the last kept line: with 3 lines and _at going from 2 to 3, this gives _head and
    // empties it, so rolledBack() is false again.
    return std::exchange(_head, nullptr);
}

platform::MapPtr Rollback::following() const {
    if (!canStepForward()) return nullptr;
    return _at + 1 < _lines.size() ? _lines[_at + 1].saved : _head;
}

void Rollback::clear() {
    _lines.clear();
    _at = 0;
    _head = nullptr;
}

}  // namespace engine
