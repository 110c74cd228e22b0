#include "platform/core/Object.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

// ---- Object ------------------------------------------------------------------------------------

const ClassInfo& Object::staticClassInfo() {
    static const ClassInfo& info = [] () -> const ClassInfo& {
        static ClassInfo root("Object", nullptr, true);
        ClassRegistry::instance().add(root);
        return root;
    }();
    return info;
}

const ClassInfo& Object::classInfo() const { return staticClassInfo(); }

Value Object::get(std::string_view name) const {
    const ClassInfo& info = classInfo();
    if (const PropertyInfo* p = info.property(name)) {
        return p->readable() ? p->getter(*this) : Value();
    }
    if (const MethodInfo* m = info.method(name)) {
        // The method as a value, bound to this object without keeping it alive: calling it after
        // the object is gone is an error, not a use of freed memory.
        std::weak_ptr<const Object> self = weak_from_this();
        std::string methodName = m->name;
        return Function::make(
            info.className() + "." + methodName,
            [self, methodName](const Value&, const ValueList& args) {
                auto object = std::const_pointer_cast<Object>(self.lock());
                if (!object) {
                    throw std::runtime_error("method " + methodName + " called on an object that no longer exists");
                }
                return object->call(methodName, args);
            },
            m->maxArgs);
    }
    if (info.isDynamic()) return _dynamicMembers.get(name);
    return Value();
}

void Object::set(std::string_view name, const Value& value) {
    const ClassInfo& info = classInfo();
    if (const PropertyInfo* p = info.property(name)) {
        if (!p->writable()) {
            throw std::runtime_error("property " + std::string(name) + " of " + info.qualifiedName() + " is read-only");
        }
        p->setter(*this, value);
        return;
    }
    if (info.method(name)) {
        throw std::runtime_error("cannot assign to method " + std::string(name) + " of " + info.qualifiedName());
    }
    if (!info.isDynamic()) {
        throw std::runtime_error(info.qualifiedName() + " has no property " + std::string(name) +
                                 " and cannot take new members");
    }
    _dynamicMembers.set(name, value);
}

bool Object::has(std::string_view name) const {
    const ClassInfo& info = classInfo();
    if (info.property(name) || info.method(name)) return true;
    return info.isDynamic() && _dynamicMembers.has(name);
}

Value Object::call(std::string_view name, const ValueList& args) {
    const ClassInfo& info = classInfo();
    if (const MethodInfo* m = info.method(name)) {
        const auto count = static_cast<int>(args.size());
        if (count < m->minArgs || (m->maxArgs >= 0 && count > m->maxArgs)) {
            std::string expected = std::to_string(m->minArgs);
            if (m->maxArgs < 0) {
                expected = "at least " + expected;
            } else if (m->maxArgs != m->minArgs) {
                expected += " to " + std::to_string(m->maxArgs);
            }
            throw std::runtime_error(info.qualifiedName() + "." + m->name + " expects " + expected +
                                     " argument(s), got " + std::to_string(count));
        }
        return m->body(*this, args);
    }
    if (info.isDynamic()) {
        const Value member = _dynamicMembers.get(name);
        if (member.isFunction()) return member.asFunction()->call(args, Value(weak_from_this().lock()));
    }
    throw std::runtime_error(info.qualifiedName() + " has no method " + std::string(name));
}

// ---- ClassInfo ---------------------------------------------------------------------------------

ClassInfo::ClassInfo(std::string qualifiedName, const ClassInfo* base, bool dynamic)
    : _qualifiedName(std::move(qualifiedName)), _base(base), _dynamic(dynamic) {}

std::string ClassInfo::className() const {
    const size_t at = _qualifiedName.rfind("::");
    return at == std::string::npos ? _qualifiedName : _qualifiedName.substr(at + 2);
}

bool ClassInfo::isSubclassOf(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c; c = c->_base) {
        if (c == &other) return true;
    }
    return false;
}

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
    return collect<PropertyInfo>(this, [](const ClassInfo& c) -> const std::vector<PropertyInfo>& { return c._properties; });
}

std::vector<const MethodInfo*> ClassInfo::allMethods() const {
    return collect<MethodInfo>(this, [](const ClassInfo& c) -> const std::vector<MethodInfo>& { return c._methods; });
}

ClassInfo& ClassInfo::addProperty(PropertyInfo p) {
    if (!p.getter && !p.setter) {
        throw std::logic_error("property " + p.name + " of " + _qualifiedName + " has neither a getter nor a setter");
    }
    for (const PropertyInfo& existing : _properties) {
        if (existing.name == p.name) throw std::logic_error(_qualifiedName + " declares property " + p.name + " twice");
    }
    _properties.push_back(std::move(p));
    return *this;
}

ClassInfo& ClassInfo::addMethod(MethodInfo m) {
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

// ---- ClassRegistry -----------------------------------------------------------------------------

ClassRegistry& ClassRegistry::instance() {
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::add(const ClassInfo& info) {
    for (const ClassInfo* c : _classes) {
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
    for (auto it = _aliases.rbegin(); it != _aliases.rend(); ++it) {
        if (it->second == &info) return &it->first;
    }
    return nullptr;
}

}  // namespace platform
