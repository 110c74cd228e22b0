// Objects of reflected classes, and the per-class reflection table.
//
// One ClassInfo per class lists its named properties (getter, optional setter), its methods and
// its constructor without arguments. The same table serves setting properties from a record,
// deep copies, the binary serialiser (a class is kept when its alias is registered) and the
// statement evaluator's view of host objects.
#pragma once

#include "platform/core/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ClassInfo;

class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;

    // The most derived class's table. Every reflected class overrides this.
    virtual const ClassInfo& classInfo() const;

    // Members added at run time; only objects of a dynamic class keep them.
    Map& dynamicMembers() { return _dynamicMembers; }
    const Map& dynamicMembers() const { return _dynamicMembers; }

    // Reflected access through the class table, then the run-time members. `get` gives
    // undefined for an unknown name; `set` throws std::runtime_error for a read-only property, a
    // value the setter refuses, or an unknown name on a class that is not dynamic.
    Value get(std::string_view name) const;
    void set(std::string_view name, const Value& value);
    bool has(std::string_view name) const;
    // Calls a reflected method; throws std::runtime_error when there is none of that name.
    Value call(std::string_view name, const ValueList& args);

    static const ClassInfo& staticClassInfo();

private:
    Map _dynamicMembers;
};

struct PropertyInfo {
    std::string name;
    std::function<Value(const Object&)> getter;
    std::function<void(Object&, const Value&)> setter;  // empty for a read-only property
    bool readable() const { return static_cast<bool>(getter); }
    bool writable() const { return static_cast<bool>(setter); }
};

struct MethodInfo {
    std::string name;
    int minArgs = 0;
    int maxArgs = 0;  // -1: any number
    std::function<Value(Object&, const ValueList&)> body;
};

class ClassInfo {
public:
    // `qualifiedName` is "package.path::ClassName", or the class name alone outside any package.
    ClassInfo(std::string qualifiedName, const ClassInfo* base, bool dynamic = false);

    const std::string& qualifiedName() const { return _qualifiedName; }
    std::string className() const;  // the part after the last "::"
    const ClassInfo* base() const { return _base; }
    bool isDynamic() const { return _dynamic; }
    bool isSubclassOf(const ClassInfo& other) const;  // true for the class itself too

    // Lookups walk the base classes, nearest first.
    const PropertyInfo* property(std::string_view name) const;
    const MethodInfo* method(std::string_view name) const;
    // Every property, the base classes' first, each name once (a derived one wins).
    std::vector<const PropertyInfo*> allProperties() const;
    std::vector<const MethodInfo*> allMethods() const;

    ClassInfo& addProperty(PropertyInfo p);
    ClassInfo& addMethod(MethodInfo m);
    ClassInfo& setConstructor(std::function<ObjectPtr()> make);
    const std::function<ObjectPtr()>& constructor() const { return _constructor; }

    // Typed helpers for the usual cases.
    template <class T>
    ClassInfo& property(std::string name, std::function<Value(const T&)> get,
                        std::function<void(T&, const Value&)> set = {}) {
        PropertyInfo p{std::move(name), [get](const Object& o) { return get(static_cast<const T&>(o)); }, {}};
        if (set) p.setter = [set](Object& o, const Value& v) { set(static_cast<T&>(o), v); };
        return addProperty(std::move(p));
    }
    template <class T>
    ClassInfo& method(std::string name, int minArgs, int maxArgs, std::function<Value(T&, const ValueList&)> body) {
        return addMethod({std::move(name), minArgs, maxArgs,
                          [body](Object& o, const ValueList& a) { return body(static_cast<T&>(o), a); }});
    }
    template <class T>
    ClassInfo& constructible() {
        return setConstructor([] { return std::static_pointer_cast<Object>(std::make_shared<T>()); });
    }

private:
    std::string _qualifiedName;
    const ClassInfo* _base;
    bool _dynamic;
    std::vector<PropertyInfo> _properties;
    std::vector<MethodInfo> _methods;
    std::function<ObjectPtr()> _constructor;
};

// The run-wide table of classes by qualified name and by serialisation alias.
class ClassRegistry {
public:
    static ClassRegistry& instance();

    void add(const ClassInfo& info);  // findable by qualified name
    const ClassInfo* byName(std::string_view qualifiedName) const;

    // The serialiser keeps an object's class only when its class has an alias here.
    void registerAlias(const std::string& alias, const ClassInfo& info);
    const ClassInfo* byAlias(std::string_view alias) const;
    const std::string* aliasOf(const ClassInfo& info) const;

private:
    std::vector<const ClassInfo*> _classes;
    std::vector<std::pair<std::string, const ClassInfo*>> _aliases;
};

}  // namespace platform
