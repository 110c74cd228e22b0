#pragma once

#include <stdexcept>

namespace platform {

// The store could not read or write its database; the message names the database file and gives
// SQLite's reason.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace platform
