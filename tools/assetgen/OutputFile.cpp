/*
 * Writes a byte vector to a file in binary mode, so that no byte is translated as a line ending.
 */
#include "OutputFile.h"

#include <fstream>
#include <stdexcept>

namespace tools {

void OutputFile::write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("OutputFile: cannot open " + path + " for writing");
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so a late write error shows up in the check below.
    out.close();
    if (!out) throw std::runtime_error("OutputFile: writing " + path + " failed");
}

}  // namespace tools
