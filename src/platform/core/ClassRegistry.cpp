/*
 * Keeps one process-wide table of classes, searched linearly by qualified name or by alias. It
 * stores bare pointers, so a registered ClassInfo must stay alive and in place as long as lookups
 * can reach it.
 */
#include "platform/core/ClassRegistry.h"

#include "platform/core/ClassInfo.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

ClassRegistry& ClassRegistry::instance() {
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::add(const ClassInfo& info) {
    for (const ClassInfo* c : _classes) {
        // Adding the same table again is harmless, which lets registerAlias() call this for a
        // class already known.
        if (c == &info) return;
        if (c->qualifiedName() == info.qualifiedName()) {
            throw std::logic_error("two different classes are registered as " + info.qualifiedName());
        }
    }
    _classes.push_back(&info);
}

const ClassInfo* ClassRegistry::byName(std::string_view qualifiedName) const {
    for (const ClassInfo* c : _classes) {
        if (c->qualifiedName() == qualifiedName) return c;
    }
    return nullptr;
}

void ClassRegistry::registerAlias(const std::string& alias, const ClassInfo& info) {
    // The serialiser writes an empty class name for an anonymous object.
    if (alias.empty()) throw std::logic_error("the alias of " + info.qualifiedName() + " is empty");
    // This comes before the aliases change, so a name conflict throws with them untouched.
    add(info);
    // A later registration of an alias replaces the earlier one, and becomes the class's alias.
    std::erase_if(_aliases, [&](const auto& entry) { return entry.first == alias; });
    _aliases.emplace_back(alias, &info);
}

const ClassInfo* ClassRegistry::byAlias(std::string_view alias) const {
    for (const auto& [name, info] : _aliases) {
        if (name == alias) return info;
    }
    return nullptr;
}

const std::string* ClassRegistry::aliasOf(const ClassInfo& info) const {
    // Newest first: after registering "a" and then "b" for one class, this returns "b", while
    // byAlias() still finds both.
    for (auto it = _aliases.rbegin(); it != _aliases.rend(); ++it) {
        if (it->second == &info) return &it->first;
    }
    return nullptr;
}

}  // namespace platform
