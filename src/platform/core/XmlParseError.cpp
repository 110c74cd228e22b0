#include "platform/core/XmlParseError.h"

#include <utility>

namespace platform {

// Builds the message and keeps its parts. The base is initialised first, so description is still
// intact when the message reads it.
XmlParseError::XmlParseError(int line, int column, std::string description)
    : std::runtime_error("XML parse error at line " + std::to_string(line) + ", column " + std::to_string(column) +
                         ": " + description),
      _line(line),
      _column(column),
      _description(std::move(description)) {}

}  // namespace platform
