// Objects of reflected classes. The reflection table of each class is its ClassInfo, which lists
// its named properties (getter, optional setter), its methods and its constructor without
// arguments. The same table serves setting properties from a record, deep copies, the binary
// serialiser (a class is kept when its alias is registered) and the statement evaluator's view of
// host objects.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/MethodInfo.h"
#include "platform/core/PropertyInfo.h"
#include "platform/core/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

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

}  // namespace platform
