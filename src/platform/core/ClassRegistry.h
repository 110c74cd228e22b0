#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class ClassInfo;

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
