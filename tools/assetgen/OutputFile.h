// Writes a generated asset to disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

class OutputFile {
public:
    // Replaces the file at path with bytes; throws when the file cannot be written.
    static void write(const std::string& path, const std::vector<std::uint8_t>& bytes);
};

}  // namespace tools
