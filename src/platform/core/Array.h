#pragma once

#include "platform/core/Map.h"
#include "platform/core/Value.h"

#include <memory>
#include <utility>

namespace platform {

// An array: dense indexed elements plus named members (kept in insertion order).
class Array {
public:
    static ArrayPtr make() { return std::make_shared<Array>(); }
    static ArrayPtr make(ValueList elements);

    ValueList elements;
    Map members;

    size_t length() const { return elements.size(); }
    Value at(size_t i) const { return i < elements.size() ? elements[i] : Value(); }
    void push(Value v) { elements.push_back(std::move(v)); }
};

}  // namespace platform
