// getSingleton<T>(params): the one instance of T for the whole run, made with construct<T>(params)
// on the first request; later requests give the same instance and ignore their parameters. When
// construct gives null (too many parameters) the null is stored and passed on, and the next
// request tries to construct again.
#pragma once

#include "app/utils/InstanceMap.h"
#include "app/utils/construct.h"
#include "platform/core/Value.h"

#include <memory>
#include <typeindex>

namespace app {

template <class T>
std::shared_ptr<T> getSingleton(const platform::ValueList* params = nullptr) {
    const std::type_index type(typeid(T));
    if (std::shared_ptr<void> existing = InstanceMap::find(type)) return std::static_pointer_cast<T>(existing);
    std::shared_ptr<T> made = construct<T>(params);
    InstanceMap::store(type, made);
    return made;
}

}  // namespace app
