// The lines shown so far in one game, newest last: each line's speaker and text, and each choice
// taken. Only the newest LIMIT entries are kept.
//
// A saved game keeps it as a list of records, {"name", "text"} for a line and {"choice"} for a
// choice, which is also how the headless state shows it.
#pragma once

#include "platform/core/Value.h"

#include <cstddef>
#include <deque>
#include <string>

namespace engine {

class Backlog {
public:
    static constexpr size_t LIMIT = 200;

    struct Entry {
        bool choice = false;
        std::string name;  // empty for a choice and for a line without a speaker
        std::string text;

        bool operator==(const Entry&) const = default;
    };

    void addLine(std::string name, std::string text);
    void addChoice(std::string text);
    void clear() { _entries.clear(); }

    const std::deque<Entry>& entries() const { return _entries; }
    size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }

    // A new list of new records, the oldest first.
    platform::ArrayPtr toValue() const;
    // Reads what toValue() wrote. Undefined or null (a game saved without a backlog) gives an empty
    // backlog; any other value that is not a list, and each entry of the list that is not one of
    // the two records, is reported as a diagnostic line and left out.
    static Backlog fromValue(const platform::Value& saved);

private:
    void push(Entry entry);

    std::deque<Entry> _entries;
};

}  // namespace engine
