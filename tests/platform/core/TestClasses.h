// Small reflected classes shared by the reflection and serialisation tests, and a helper that
// frees the cycles a test builds.
#pragma once

#include "platform/core/Object.h"

#include <stdexcept>
#include <unordered_set>

namespace coretest {

using platform::ClassInfo;
using platform::Value;
using platform::ValueList;

// A sealed class: two read-write properties (whose setters check the kind), a read-only one, a
// field that is not reflected, and two methods.
class Card : public platform::Object {
public:
    static const ClassInfo& staticClassInfo() {
        static ClassInfo info = [] {
            ClassInfo c("test.cards::Card", &platform::Object::staticClassInfo());
            c.property<Card>(
                 "title", [](const Card& o) { return Value(o.title); },
                 [](Card& o, const Value& v) {
                     if (!v.isString()) throw std::runtime_error("title must be a text");
                     o.title = v.asString();
                 })
                .property<Card>(
                    "count", [](const Card& o) { return Value(o.count); },
                    [](Card& o, const Value& v) {
                        if (!v.isNumber()) throw std::runtime_error("count must be a number");
                        o.count = v.toInt32();
                    })
                .property<Card>("id", [](const Card& o) { return Value(o.id); })
                .method<Card>("describe", 0, 1,
                              [](Card& o, const ValueList& a) {
                                  return Value((a.empty() ? std::string() : a[0].toString()) + o.title);
                              })
                .method<Card>("bump", 1, 1,
                              [](Card& o, const ValueList& a) {
                                  o.count += a[0].toInt32();
                                  return Value(o.count);
                              })
                .constructible<Card>();
            return c;
        }();
        static const bool registered = (platform::ClassRegistry::instance().add(info), true);
        (void)registered;
        return info;
    }
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

    std::string title = "untitled";
    int32_t count = 0;
    int32_t id = 7;
    std::string note = "private";
};

// A dynamic class derived from Card: redefines "title" and keeps run-time members.
class Deck : public Card {
public:
    static const ClassInfo& staticClassInfo() {
        static ClassInfo info = [] {
            ClassInfo c("test.cards::Deck", &Card::staticClassInfo(), true);
            c.property<Deck>(
                 "title", [](const Deck& o) { return Value("deck:" + o.title); },
                 [](Deck& o, const Value& v) { o.title = v.toString(); })
                .property<Deck>(
                    "size", [](const Deck& o) { return Value(o.size); },
                    [](Deck& o, const Value& v) { o.size = v.toInt32(); })
                .constructible<Deck>();
            return c;
        }();
        return info;
    }
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

    int32_t size = 0;
};

// A class whose text form comes from a reflected toString method.
class Badge : public platform::Object {
public:
    static const ClassInfo& staticClassInfo() {
        static ClassInfo info = [] {
            ClassInfo c("Badge", &platform::Object::staticClassInfo());
            c.method<Badge>("toString", 0, 0, [](Badge&, const ValueList&) { return Value("42"); });
            return c;
        }();
        return info;
    }
    const ClassInfo& classInfo() const override { return staticClassInfo(); }
};

// Empties every array, map and object reachable from `root`, so that the cycles a test makes do
// not outlive it (the sanitizer build's leak checker would report them).
inline void breakCycles(const Value& root) {
    std::vector<Value> pending{root}, found;
    std::unordered_set<const void*> seen;
    while (!pending.empty()) {
        const Value v = pending.back();
        pending.pop_back();
        if (!(v.isArray() || v.isMap() || v.isObject()) || !seen.insert(v.referenceId()).second) continue;
        found.push_back(v);
        if (v.isArray()) {
            pending.insert(pending.end(), v.asArray()->elements.begin(), v.asArray()->elements.end());
            for (const auto& entry : v.asArray()->members.entries()) pending.push_back(entry.second);
        }
        const platform::Map* members = v.isMap()      ? v.asMap().get()
                                       : v.isObject() ? &v.asObject()->dynamicMembers()
                                                      : nullptr;
        if (members) {
            for (const auto& entry : members->entries()) pending.push_back(entry.second);
        }
    }
    for (const Value& v : found) {
        if (v.isArray()) {
            v.asArray()->elements.clear();
            v.asArray()->members.clear();
        } else if (v.isMap()) {
            v.asMap()->clear();
        } else {
            v.asObject()->dynamicMembers().clear();
        }
    }
}

}  // namespace coretest
