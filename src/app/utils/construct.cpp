/*
 * Turns a type and a parameter count into the thrown message, falling back to the raw type name
 * when demangling fails.
 */
#include "app/utils/construct.h"

#include <cxxabi.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace app::constructDetail {

void throwNoConstructor(const std::type_info& type, size_t parameterCount) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates with malloc, and free accepts the null of a failure.
    std::free(demangled);
    throw std::invalid_argument("construct: no constructor of " + name + " takes " + std::to_string(parameterCount) +
                                " parameter(s)");
}

}  // namespace app::constructDetail
