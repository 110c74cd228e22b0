/*
 * Keeps the formats of a text in step with its edits, as a sorted list of runs. An edit cuts runs
 * at the ends of its range with splitAt, changes whole runs, and lets coalesce join the equal
 * neighbours that this leaves behind. Lookups find a run by binary search, which needs the runs in
 * order and without gaps.
 */
#include "platform/text/FormatRuns.h"

#include <algorithm>

namespace platform {

namespace {

template <class T>
void keepIfEqual(std::optional<T>& common, const std::optional<T>& other) {
    if (common != other) common.reset();
}

}  // namespace

// upper_bound finds the first run whose end lies past the unit. A unit at or beyond length() gives
// _runs.size(), so a caller that indexes with the result must stay below length().
size_t FormatRuns::runIndexOf(size_t unit) const {
    auto it = std::upper_bound(_runs.begin(), _runs.end(), unit, [](size_t u, const Run& r) { return u < r.end; });
    return static_cast<size_t>(it - _runs.begin());
}

size_t FormatRuns::splitAt(size_t pos) {
    if (pos >= length()) return _runs.size();
    size_t i = runIndexOf(pos);
    if (_runs[i].begin == pos) return i;
    Run tail{pos, _runs[i].end, _runs[i].format};
    _runs[i].end = pos;
    _runs.insert(_runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
    return i + 1;
}

void FormatRuns::coalesce(size_t from, size_t to) {
    if (_runs.empty()) return;
    from = from > 0 ? from - 1 : 0;
    to = std::min(to, _runs.size() - 1);
    // Going backwards keeps the indices still to be visited valid after an erase.
    for (size_t i = to; i > from && i < _runs.size(); --i) {
        if (_runs[i - 1].format == _runs[i].format) {
            _runs[i - 1].end = _runs[i].end;
            _runs.erase(_runs.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void FormatRuns::replace(size_t begin, size_t end, size_t insertedLength, const TextFormat& format) {
    // The common case of a typewriter: appending in the format of the last run.
    if (begin == end && begin == length() && !_runs.empty() && _runs.back().format == format) {
        _runs.back().end += insertedLength;
        return;
    }
    // Cutting at begin first keeps `first` valid, as the second cut is never before it. With [0,5)
    // A and [5,9) B, replace(3, 6, 2, A) erases [3,5) and [5,6), moves [6,9) to [5,8), inserts
    // [3,5) and joins it to [0,3): [0,5) A, [5,8) B.
    size_t first = splitAt(begin);
    size_t last = splitAt(end);
    _runs.erase(_runs.begin() + static_cast<std::ptrdiff_t>(first), _runs.begin() + static_cast<std::ptrdiff_t>(last));
    size_t removed = end - begin;
    for (size_t i = first; i < _runs.size(); ++i) {
        _runs[i].begin = _runs[i].begin - removed + insertedLength;
        _runs[i].end = _runs[i].end - removed + insertedLength;
    }
    if (insertedLength > 0) {
        _runs.insert(_runs.begin() + static_cast<std::ptrdiff_t>(first), Run{begin, begin + insertedLength, format});
    }
    coalesce(first, first + 1);
}

bool FormatRuns::apply(size_t begin, size_t end, const TextFormat& attributes) {
    if (begin >= end) return false;
    // Nothing to do when every run in the range already has these attributes.
    bool changes = false;
    for (size_t i = runIndexOf(begin); i < _runs.size() && _runs[i].begin < end; ++i) {
        TextFormat merged = _runs[i].format;
        merged.merge(attributes);
        if (!(merged == _runs[i].format)) {
            changes = true;
            break;
        }
    }
    if (!changes) return false;
    size_t first = splitAt(begin);
    size_t last = splitAt(end);
    for (size_t i = first; i < last; ++i) _runs[i].format.merge(attributes);
    coalesce(first, last);
    return true;
}

TextFormat FormatRuns::common(size_t begin, size_t end) const {
    size_t i = runIndexOf(begin);
    TextFormat result = _runs[i].format;
    // The runs hold complete formats, so an attribute once reset differs from every later run and
    // stays unset.
    for (++i; i < _runs.size() && _runs[i].begin < end; ++i) {
        const TextFormat& f = _runs[i].format;
        keepIfEqual(result.font, f.font);
        keepIfEqual(result.size, f.size);
        keepIfEqual(result.color, f.color);
        keepIfEqual(result.bold, f.bold);
        keepIfEqual(result.italic, f.italic);
        keepIfEqual(result.underline, f.underline);
        keepIfEqual(result.align, f.align);
        keepIfEqual(result.leading, f.leading);
        keepIfEqual(result.indent, f.indent);
        keepIfEqual(result.letterSpacing, f.letterSpacing);
        keepIfEqual(result.leftMargin, f.leftMargin);
        keepIfEqual(result.rightMargin, f.rightMargin);
    }
    return result;
}

const TextFormat& FormatRuns::formatAt(size_t index) const { return _runs[runIndexOf(index)].format; }

}  // namespace platform
