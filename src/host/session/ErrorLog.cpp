#include "host/session/ErrorLog.h"

#include <filesystem>
#include <fstream>

namespace host {

ErrorLog::ErrorLog(std::string directory) : _path((std::filesystem::path(directory) / FILE_NAME).string()) {}

void ErrorLog::write(const platform::Diagnostic& diagnostic) const {
    if (diagnostic.severity != platform::Severity::Error || !diagnostic.where.known() || diagnostic.where.line <= 0)
        return;
    std::ofstream out(_path, std::ios::app | std::ios::binary);
    // A log that cannot be written loses the line; the report still reached every other sink.
    out << diagnostic.text << '\n';
}

}  // namespace host
