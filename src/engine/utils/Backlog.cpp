/*
 * Keeps shown lines and made choices in order and converts them to and from saved values.
 * addLine() and addChoice() both end in push(), which drops the oldest entries beyond LIMIT;
 * fromValue() rebuilds through the same two, so a longer saved list is cut to its newest entries.
 */
#include "engine/utils/Backlog.h"

#include "platform/system/DiagnosticTrace.h"

#include <utility>

namespace engine {

using platform::Value;

void Backlog::addLine(std::string name, std::string text) {
    push({.choice = false, .name = std::move(name), .text = std::move(text)});
}

void Backlog::addChoice(std::string text) { push({.choice = true, .name = {}, .text = std::move(text)}); }

void Backlog::push(Entry entry) {
    _entries.push_back(std::move(entry));
    while (_entries.size() > LIMIT) _entries.pop_front();
}

// The choice flag itself is not saved: fromValue() tells the kinds apart by their keys, "choice"
// alone or "name" with "text".
platform::ArrayPtr Backlog::toValue() const {
    const platform::ArrayPtr list = platform::Array::make();
    for (const Entry& entry : _entries) {
        if (entry.choice)
            list->push(Value(platform::Map::make({{"choice", Value(entry.text)}})));
        else
            list->push(Value(platform::Map::make({{"name", Value(entry.name)}, {"text", Value(entry.text)}})));
    }
    return list;
}

Backlog Backlog::fromValue(const Value& saved) {
    Backlog backlog;
    if (saved.isNullish()) return backlog;
    if (!saved.isArray()) {
        platform::DiagnosticTrace::warning("the saved backlog is not a list:", Value::typeName(saved.type()));
        return backlog;
    }
    // Counted so that many broken items give one warning, while the good ones around them are
    // kept.
    size_t broken = 0;
    for (const Value& item : saved.asArray()->elements) {
        const platform::MapPtr record = item.isMap() ? item.asMap() : nullptr;
        const Value choice = record ? record->get("choice") : Value();
        const Value name = record ? record->get("name") : Value();
        const Value text = record ? record->get("text") : Value();
        // Each kind must lack the other's keys: an item with both "choice" and "text" counts as
        // broken. An empty name passes, as it is still a text.
        if (choice.isString() && name.isUndefined() && text.isUndefined())
            backlog.addChoice(choice.asString());
        else if (choice.isUndefined() && name.isString() && text.isString())
            backlog.addLine(name.asString(), text.asString());
        else
            ++broken;
    }
    if (broken > 0)
        platform::DiagnosticTrace::warning("the saved backlog holds entries that are not lines or choices:",
                                           Value(static_cast<double>(broken)));
    return backlog;
}

}  // namespace engine
