#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Markup that is not well-formed XML, with the 1-based line and column (in bytes) where the
// parser stopped.
class XmlParseError : public std::runtime_error {
public:
    XmlParseError(int line, int column, std::string description);
    int line() const { return _line; }
    int column() const { return _column; }
    const std::string& description() const { return _description; }

private:
    int _line;
    int _column;
    std::string _description;
};

}  // namespace platform
