/*
 * Keeps the list of shown characters inside a scene record, under KEY, with the front character
 * first. show() makes the list when needed and moves the named character to its head, while
 * hide(), clear() and find() leave a record without the list untouched. Entries are matched by
 * name through named(), which passes over damaged ones; read() reports those and leaves them out.
 */
#include "engine/model/CharacterRecord.h"

#include "platform/core/Array.h"
#include "platform/system/DiagnosticTrace.h"

namespace engine {

using platform::Value;

namespace {

// The list under KEY, made when there is none (or damage stands there).
platform::ArrayPtr listOf(platform::Map& record) {
    const Value list = record.get(CharacterRecord::KEY);
    // The array is shared with the record, so what the caller changes in it changes the record.
    if (list.isArray()) return list.asArray();
    platform::ArrayPtr made = platform::Array::make();
    record.set(CharacterRecord::KEY, Value(made));
    return made;
}

// True only for a map with a string name, so callers may use asMap() on a match without checking
// again.
bool named(const Value& entry, const std::string& name) {
    return entry.isMap() && entry.asMap()->get("name").isString() && entry.asMap()->get("name").asString() == name;
}

}  // namespace

// Showing A in the list B, A gives A, B: the old entry is taken out and a new one put in front.
void CharacterRecord::show(platform::Map& record, const std::string& name, const Value& picture, const Value& place) {
    const platform::ArrayPtr list = listOf(record);
    Value keptPicture = picture;
    // The default for a character not shown yet. Only undefined counts as not given; a null place
    // is stored as null.
    Value keptPlace = place.isUndefined() ? Value("center") : place;
    for (auto it = list->elements.begin(); it != list->elements.end(); ++it) {
        if (!named(*it, name)) continue;
        // The old picture and place must be read before the entry is erased.
        if (picture.isString() && picture.asString().empty()) keptPicture = it->asMap()->get("picture");
        if (place.isUndefined()) keptPlace = it->asMap()->get("place");
        list->elements.erase(it);
        // The erase makes the iterator invalid, so the loop has to end here.
        break;
    }
    list->elements.insert(
        list->elements.begin(),
        Value(platform::Map::make({{"name", Value(name)}, {"picture", keptPicture}, {"place", keptPlace}})));
}

void CharacterRecord::hide(platform::Map& record, const std::string& name) {
    const Value list = record.get(KEY);
    if (!list.isArray()) return;
    std::erase_if(list.asArray()->elements, [&](const Value& entry) { return named(entry, name); });
}

void CharacterRecord::clear(platform::Map& record) {
    // Puts in a new array instead of emptying the old one, so a holder of the old list keeps its
    // entries. A record without the key does not gain one.
    if (record.has(KEY)) record.set(KEY, Value(platform::Array::make()));
}

std::optional<CharacterRecord::Entry> CharacterRecord::find(const platform::Map& record, const std::string& name) {
    const Value list = record.get(KEY);
    if (!list.isArray()) return std::nullopt;
    for (const Value& entry : list.asArray()->elements) {
        if (named(entry, name)) return Entry{name, entry.asMap()->get("picture"), entry.asMap()->get("place")};
    }
    return std::nullopt;
}

std::vector<CharacterRecord::Entry> CharacterRecord::read(const platform::Map& record, std::source_location where) {
    std::vector<Entry> entries;
    const Value list = record.get(KEY);
    // A record that never had the list is normal and gives no warning, unlike a value of the wrong
    // type.
    if (list.isUndefined()) return entries;
    if (!list.isArray()) {
        platform::DiagnosticTrace::warning(platform::TraceArgument("the saved scene holds a wrong value:", where), KEY,
                                           Value::typeName(list.type()));
        return entries;
    }
    for (const Value& entry : list.asArray()->elements) {
        // An entry that is no map yields undefined, so it fails the same test as a missing name.
        const Value name = entry.isMap() ? entry.asMap()->get("name") : Value();
        if (!name.isString() || name.asString().empty()) {
            platform::DiagnosticTrace::warning(
                platform::TraceArgument("the saved scene holds a character without a name:", where), entry);
            continue;
        }
        entries.push_back({name.asString(), entry.asMap()->get("picture"), entry.asMap()->get("place")});
    }
    return entries;
}

}  // namespace engine
