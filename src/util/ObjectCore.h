// Operations on dynamic values: a deep copy, copying and merging members, class-name queries, a
// content comparison and a diagnostic dump. Everything is class-wide.
//
// The qualified class name of a value is "package.path::ClassName" for an object (from its class
// table) and, for the other kinds, "Object" (map), "Array", "String", "int" (a number stored as
// an integer), "Number", "Boolean", "Date", "XML", "Function", "null" and "void" (undefined).
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Value.h"

#include <memory>
#include <string>
#include <type_traits>

namespace util {

class ObjectCore {
public:
    ObjectCore() = delete;

    // A deep copy through the AMF3 serialisation: arrays, maps, dates and XML are copied, a value
    // reached twice is copied once (so shared parts and cycles survive), and an object keeps its
    // class when the class is copyable. Cloning an object makes its class copyable for the rest
    // of the run; an object nested inside another source keeps its class only when its class was
    // made copyable before, otherwise it becomes a map of its read-write properties and run-time
    // members. Null for null, undefined, and an object whose class is not in the ClassRegistry.
    static platform::Value clone(const platform::Value& source);
    // clone() of an object, cast back to its class (null when the copy is not a T).
    template <class T>
    requires std::is_base_of_v<platform::Object, T>
    static std::shared_ptr<T> clone(const std::shared_ptr<T>& source) {
        return clone(platform::Value(source)).template asObjectOf<T>();
    }

    // In a debug runtime: the qualified class name through powerTrace, then one line per
    // enumerable key: "key : String  =  value".
    static void traceProps(const platform::Value& obj);
    // A new map of the enumerable keys of `obj`, as texts, with the same values (not copies).
    static platform::MapPtr toDictionary(const platform::Value& obj);
    // True for numbers, texts, booleans, dates and arrays.
    static bool isSimple(const platform::Value& object);
    // For each enumerable key of `data` that `target` has, sets it on `target` to the value
    // itself; an assignment that fails (read-only, refused value) is skipped. Nothing for null data.
    static void setData(const platform::Value& target, const platform::Value& data);
    // A new map of the members of every argument in turn; a later one wins, and a null or
    // undefined value deletes the key.
    static platform::MapPtr concatObjects(const platform::ValueList& args);
    template <class... Args>
    static platform::MapPtr concatObjects(const Args&... args) {
        return concatObjects(platform::ValueList{platform::Value(args)...});
    }

    static std::string qualifiedClassName(const platform::Value& target);
    // The part after the last "::" / every "::" replaced by "." / the part before the first "::"
    // (the whole name when it has none).
    static std::string getClassName(const platform::Value& target);
    static std::string getClassPath(const platform::Value& target);
    static std::string getPackage(const platform::Value& target);
    // Whether the class of `target` is exactly `cls` (a derived class gives false).
    static bool isExtended(const platform::Value& target, const platform::ClassInfo& cls);
    // Whether every enumerable key of either side holds loosely equal (ECMA-262 ==) values on
    // both; a missing key reads as undefined, and null or undefined has no keys.
    static bool isContentEqual(const platform::Value& a, const platform::Value& b);
};

}  // namespace util
