// The formats of a text, as runs over its UTF-16 code units: each run covers [begin, end) with
// one complete format (every attribute set). The runs cover the whole text, in order, and two
// neighbours never have equal formats, so a text in one format is one run.
#pragma once

#include "platform/text/TextFormat.h"

#include <cstddef>
#include <vector>

namespace platform {

class FormatRuns {
public:
    struct Run {
        size_t begin;
        size_t end;
        TextFormat format;
    };

    size_t length() const { return _runs.empty() ? 0 : _runs.back().end; }
    const std::vector<Run>& runs() const { return _runs; }

    // Replaces the units [begin, end) by `insertedLength` units in `format`.
    void replace(size_t begin, size_t end, size_t insertedLength, const TextFormat& format);
    // Sets the attributes that `attributes` sets on the units [begin, end). Returns whether any
    // format changed.
    bool apply(size_t begin, size_t end, const TextFormat& attributes);
    // The attributes that are the same on every unit of [begin, end) (begin < end <= length());
    // the others are unset.
    TextFormat common(size_t begin, size_t end) const;
    // The format of the unit at `index` (< length()).
    const TextFormat& formatAt(size_t index) const;

private:
    // Makes a run start at `pos` (0 < pos < length()) and returns the index of that run;
    // for pos == length() returns the number of runs.
    size_t splitAt(size_t pos);
    // Merges equal neighbours in the runs [from, to] (indices, clamped).
    void coalesce(size_t from, size_t to);
    size_t runIndexOf(size_t unit) const;

    std::vector<Run> _runs;
};

}  // namespace platform
