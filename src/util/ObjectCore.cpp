/*
 * Reads dynamic values through two routes: their enumerable keys, fetched and stored one at a
 * time, and their qualified class name. The key route serves dumping, copying, merging and
 * comparing. The name route runs through qualifiedClassName(), on which cloning and the other
 * class queries build. No state is kept here, but cloning an object can add an alias to the shared
 * ClassRegistry, and that alias must be in place before the value is encoded.
 */
#include "util/ObjectCore.h"

#include "platform/core/Amf3.h"
#include "platform/system/DiagnosticTrace.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/SystemInfo.h"

#include <exception>
#include <vector>

namespace util {

platform::Value ObjectCore::clone(const platform::Value& source) {
    if (source.isNullish()) return nullptr;
    if (source.isObject()) {
        platform::ClassRegistry& registry = platform::ClassRegistry::instance();
        const platform::ClassInfo* cls = registry.byName(qualifiedClassName(source));
        // Only the outermost object is looked up, so an unregistered class ends the call before
        // anything is encoded.
        if (!cls) return nullptr;
        // A class that already has an alias is copyable as it is; registering another alias
        // would change the name under which the store writes its objects.
        if (!registry.aliasOf(*cls)) registry.registerAlias(cls->qualifiedName(), *cls);
    }
    // The byte buffer stands between source and result, so the copy is rebuilt from data alone.
    const std::vector<uint8_t> bytes = platform::encodeAmf3(source);
    return platform::decodeAmf3(bytes.data(), bytes.size());
}

void ObjectCore::traceProps(const platform::Value& obj) {
    platform::DiagnosticTrace::debug(qualifiedClassName(obj));
    // The class name has already been passed on here; this check governs only the walk over the
    // keys.
    if (!platform::SystemInfo::isDebugRuntime()) return;
    // Every enumerable key is a text, so the type word is always the one of a text.
    const std::string keyType = qualifiedClassName(platform::Value(""));
    for (const std::string& key : obj.keys()) {
        platform::Diagnostics::report(platform::Severity::Debug,
                                      key + " : " + keyType + "  =  " + obj.get(key).toString());
    }
}

platform::MapPtr ObjectCore::toDictionary(const platform::Value& obj) {
    platform::MapPtr dictionary = platform::Map::make();
    for (const std::string& key : obj.keys()) dictionary->set(key, obj.get(key));
    return dictionary;
}

bool ObjectCore::isSimple(const platform::Value& object) {
    return object.isNumber() || object.isString() || object.isBool() || object.isDate() || object.isArray();
}

void ObjectCore::setData(const platform::Value& target, const platform::Value& data) {
    if (data.isNullish()) return;
    for (const std::string& key : data.keys()) {
        // Keys are never added: a target {a: 1} given {a: 2, b: 3} ends as {a: 2}.
        if (!target.has(key)) continue;
        try {
            target.set(key, data.get(key));
        } catch (const std::exception&) {
            // A read-only property or a refused value: the other keys are still copied.
        }
    }
}

platform::MapPtr ObjectCore::concatObjects(const platform::ValueList& args) {
    platform::MapPtr result = platform::Map::make();
    for (const platform::Value& arg : args) {
        for (const std::string& key : arg.keys()) {
            platform::Value value = arg.get(key);
            // Order matters: {a: 1, b: 2} followed by {a: null, c: 3} gives {b: 2, c: 3}, and a
            // further {a: 4} would bring a back.
            if (value.isNullish()) {
                result->remove(key);
            } else {
                result->set(key, std::move(value));
            }
        }
    }
    return result;
}

std::string ObjectCore::qualifiedClassName(const platform::Value& target) {
    switch (target.type()) {
        case platform::ValueType::Undefined: return "void";
        case platform::ValueType::Null: return "null";
        case platform::ValueType::Bool: return "Boolean";
        case platform::ValueType::Int: return "int";
        case platform::ValueType::Double: return "Number";
        case platform::ValueType::String: return "String";
        case platform::ValueType::Array: return "Array";
        case platform::ValueType::Map: return "Object";
        case platform::ValueType::Date: return "Date";
        case platform::ValueType::Xml: return "XML";
        case platform::ValueType::Function: return "Function";
        case platform::ValueType::Object: return target.asObject()->classInfo().qualifiedName();
    }
    // The switch has no default, so a kind without a case of its own would end here with the empty
    // text.
    return {};
}

std::string ObjectCore::getClassName(const platform::Value& target) {
    const std::string name = qualifiedClassName(target);
    const size_t at = name.rfind("::");
    // The 2 skips both colons: in "a.b::C" the match is at 3, and the text from 5 is "C".
    return at == std::string::npos ? name : name.substr(at + 2);
}

// GCC 12 warns falsely (-Wrestrict) about the replacement below in optimised builds.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
std::string ObjectCore::getClassPath(const platform::Value& target) {
    std::string name = qualifiedClassName(target);
    // Each replacement shortens the name by one, so at + 1 is the first character after the new
    // dot.
    for (size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at + 1)) name.replace(at, 2, ".");
    return name;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

std::string ObjectCore::getPackage(const platform::Value& target) {
    const std::string name = qualifiedClassName(target);
    // Without "::", find() gives npos, which substr() takes as "up to the end", so "int" stays
    // "int".
    return name.substr(0, name.find("::"));
}

bool ObjectCore::isExtended(const platform::Value& target, const platform::ClassInfo& cls) {
    // Objects are matched by the address of their ClassInfo, not by name; other kinds have only
    // their name to compare.
    if (target.isObject()) return &target.asObject()->classInfo() == &cls;
    return qualifiedClassName(target) == cls.qualifiedName();
}

bool ObjectCore::isContentEqual(const platform::Value& a, const platform::Value& b) {
    for (const std::string& key : a.keys()) {
        if (!a.get(key).looseEquals(b.get(key))) return false;
    }
    // The second pass catches keys that only b has: {a: 1} against {a: 1, b: 2} passes the first
    // loop and fails here, as 2 is compared with undefined.
    for (const std::string& key : b.keys()) {
        if (!b.get(key).looseEquals(a.get(key))) return false;
    }
    return true;
}

}  // namespace util
