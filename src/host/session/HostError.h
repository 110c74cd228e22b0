// A run that cannot start or go on: missing story files, a data directory that cannot be written,
// a step that cannot be carried out. The message names the file and the problem.
#pragma once

#include <stdexcept>

namespace host {

class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace host
