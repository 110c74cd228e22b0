/*
 * Resolves a name against the class table and then the object's run-time members, for reading,
 * writing, testing and calling. Each operation starts from the virtual classInfo(), so the derived
 * class's table decides; run-time members are consulted only when that class is dynamic. A method
 * read through get comes back as a Function that goes through call again, so its arguments are
 * checked when it is invoked.
 */
#include "platform/core/Object.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

const ClassInfo& Object::staticClassInfo() {
    // The lambda runs once, on first use, so the root class is registered a single time. root is
    // static too, because the reference handed out must outlive the lambda.
    static const ClassInfo& info = []() -> const ClassInfo& {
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
        // A property without a getter reads as undefined; the search does not go on to a method or
        // run-time member of that name.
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
                // The locked pointer keeps the object alive until the call returns. The cast is
                // needed because get is const and call is not.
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
    // Refusing here keeps a run-time member from being stored behind a method, where get would not
    // reach it.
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
        // A negative maxArgs lifts the upper bound. With minArgs 1 and maxArgs 3, four arguments
        // give "expects 1 to 3 argument(s), got 4".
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
        // Held as a copy, so the function survives even if its own body replaces or removes the
        // member.
        const Value member = _dynamicMembers.get(name);
        // The object goes along as the second argument. One not owned by a shared_ptr locks to a
        // null pointer, which becomes the null value instead of an exception.
        if (member.isFunction()) return member.asFunction()->call(args, Value(weak_from_this().lock()));
    }
    throw std::runtime_error(info.qualifiedName() + " has no method " + std::string(name));
}

}  // namespace platform
