/*
 * Builds the reflection table of a class and answers lookups over its inheritance chain. Each
 * table holds just the members its own class declares, plus a borrowed pointer to its base, so a
 * base must outlive the classes derived from it. Single lookups climb from the class to its root,
 * while the full listings run from the root down.
 */
#include "platform/core/ClassInfo.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace platform {

ClassInfo::ClassInfo(std::string qualifiedName, const ClassInfo* base, bool dynamic)
    : _qualifiedName(std::move(qualifiedName)), _base(base), _dynamic(dynamic) {}

std::string ClassInfo::className() const {
    const size_t at = _qualifiedName.rfind("::");
    // The 2 skips both colons: "a.b::C" gives "C".
    return at == std::string::npos ? _qualifiedName : _qualifiedName.substr(at + 2);
}

bool ClassInfo::isSubclassOf(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c; c = c->_base) {
        // Identity is the table's address, so two tables with equal names still count as different
        // classes.
        if (c == &other) return true;
    }
    return false;
}

// The result points into the declaring class's own vector, so adding another property to that
// class can invalidate it.
const PropertyInfo* ClassInfo::property(std::string_view name) const {
    for (const ClassInfo* c = this; c; c = c->_base) {
        for (const PropertyInfo& p : c->_properties) {
            if (p.name == name) return &p;
        }
    }
    return nullptr;
}

const MethodInfo* ClassInfo::method(std::string_view name) const {
    for (const ClassInfo* c = this; c; c = c->_base) {
        for (const MethodInfo& m : c->_methods) {
            if (m.name == name) return &m;
        }
    }
    return nullptr;
}

namespace {

// Base classes first; a name redefined lower down keeps its first place and takes the nearer
// definition.
template <class Info, class Member>
std::vector<const Info*> collect(const ClassInfo* leaf, Member members) {
    std::vector<const ClassInfo*> chain;
    for (const ClassInfo* c = leaf; c; c = c->base()) chain.push_back(c);
    std::vector<const Info*> out;
    // With a base declaring a and b and a derived class declaring b and c, the result is a, the
    // derived b, then c.
    for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
        for (const Info& item : members(**c)) {
            auto same = std::find_if(out.begin(), out.end(), [&](const Info* o) { return o->name == item.name; });
            if (same != out.end()) {
                *same = &item;
            } else {
                out.push_back(&item);
            }
        }
    }
    return out;
}

}  // namespace

std::vector<const PropertyInfo*> ClassInfo::allProperties() const {
    return collect<PropertyInfo>(this,
                                 [](const ClassInfo& c) -> const std::vector<PropertyInfo>& { return c._properties; });
}

std::vector<const MethodInfo*> ClassInfo::allMethods() const {
    return collect<MethodInfo>(this, [](const ClassInfo& c) -> const std::vector<MethodInfo>& { return c._methods; });
}

ClassInfo& ClassInfo::addProperty(PropertyInfo p) {
    if (!p.getter && !p.setter) {
        throw std::logic_error("property " + p.name + " of " + _qualifiedName + " has neither a getter nor a setter");
    }
    // Only this class's own list is searched, so an inherited name can be declared again and then
    // hides the base's definition.
    for (const PropertyInfo& existing : _properties) {
        if (existing.name == p.name) throw std::logic_error(_qualifiedName + " declares property " + p.name + " twice");
    }
    _properties.push_back(std::move(p));
    return *this;
}

ClassInfo& ClassInfo::addMethod(MethodInfo m) {
    // An empty std::function would otherwise throw only when the method is called.
    if (!m.body) throw std::logic_error("method " + m.name + " of " + _qualifiedName + " has no body");
    for (const MethodInfo& existing : _methods) {
        if (existing.name == m.name) throw std::logic_error(_qualifiedName + " declares method " + m.name + " twice");
    }
    _methods.push_back(std::move(m));
    return *this;
}

ClassInfo& ClassInfo::setConstructor(std::function<ObjectPtr()> make) {
    _constructor = std::move(make);
    return *this;
}

}  // namespace platform
