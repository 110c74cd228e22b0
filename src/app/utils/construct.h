// construct<T>(params): a new T made from the elements of a parameter list, in order.
//
// C++ has no constructor call by a list of values, so the list is matched against T's
// constructors: one taking exactly that many platform::Values (so an absent or empty list uses
// T's default constructor), else one taking the whole `const platform::ValueList&`. A list of more
// than MAX_CONSTRUCT_PARAMETERS values makes nothing and gives null; a list that no constructor of
// T accepts throws std::invalid_argument.
#pragma once

#include "platform/core/Value.h"

#include <cstddef>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace app {

constexpr size_t MAX_CONSTRUCT_PARAMETERS = 10;

namespace constructDetail {

// Throws std::invalid_argument naming the class (demangled) and the number of parameters.
[[noreturn]] void throwNoConstructor(const std::type_info& type, size_t parameterCount);

template <size_t>
using ValueParam = const platform::Value&;

template <class T, size_t... I>
constexpr bool takesValues(std::index_sequence<I...>) {
    return std::is_constructible_v<T, ValueParam<I>...>;
}

template <class T, size_t... I>
std::shared_ptr<T> makeFromElements(const platform::ValueList& params, std::index_sequence<I...>) {
    return std::make_shared<T>(params[I]...);
}

// Tries the constructor of N values, then the one of N + 1, up to the limit.
template <class T, size_t N>
std::shared_ptr<T> makeWithCount(const platform::ValueList& params) {
    if constexpr (N > MAX_CONSTRUCT_PARAMETERS) {
        return nullptr;
    } else {
        if (params.size() == N) {
            if constexpr (takesValues<T>(std::make_index_sequence<N>{})) {
                return makeFromElements<T>(params, std::make_index_sequence<N>{});
            } else {
                return nullptr;
            }
        }
        return makeWithCount<T, N + 1>(params);
    }
}

}  // namespace constructDetail

template <class T>
std::shared_ptr<T> construct(const platform::ValueList* params = nullptr) {
    static const platform::ValueList NONE;
    const platform::ValueList& list = params ? *params : NONE;
    if (list.size() > MAX_CONSTRUCT_PARAMETERS) return nullptr;
    if (std::shared_ptr<T> made = constructDetail::makeWithCount<T, 0>(list)) return made;
    if constexpr (std::is_constructible_v<T, const platform::ValueList&>) {
        return std::make_shared<T>(list);
    } else {
        constructDetail::throwNoConstructor(typeid(T), list.size());
    }
}

}  // namespace app
