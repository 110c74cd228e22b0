// The story's faults of a packaged game, which shows no error panel: each error reported at a line
// of the story is appended to errors.log in the game's data directory, as the panel would show
// it (the place, the message), so that a player can send it to the author. The game goes on.
#pragma once

#include "platform/system/Diagnostics.h"

#include <string>

namespace host {

class ErrorLog {
public:
    static constexpr const char* FILE_NAME = "errors.log";

    explicit ErrorLog(std::string directory);

    const std::string& path() const { return _path; }

private:
    void write(const platform::Diagnostic& diagnostic) const;

    std::string _path;
    platform::Diagnostics::Sink _sink{[this](const platform::Diagnostic& d) { write(d); }};
};

}  // namespace host
