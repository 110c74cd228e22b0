/*
 * Builds a shared array by moving a given element list into it.
 */
#include "platform/core/Array.h"

#include <utility>

namespace platform {

ArrayPtr Array::make(ValueList elements) {
    auto array = make();
    array->elements = std::move(elements);
    return array;
}

}  // namespace platform
