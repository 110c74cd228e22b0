// The reflection table of one class: properties, methods, constructor.
#pragma once

#include "platform/core/MethodInfo.h"
#include "platform/core/PropertyInfo.h"
#include "platform/core/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Object;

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

}  // namespace platform
