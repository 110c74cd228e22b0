// The program's own icon, a 256 × 256 PNG compiled into the program: the window's icon and a
// package's for a story that names none of its own; and the icon of a story.
#pragma once

#include "engine/StoryIdentity.h"

#include <string>
#include <string_view>

namespace host {

class ProgramIcon {
public:
    ProgramIcon() = delete;

    static std::string_view png();
    // The icon of a story whose assets/ directory is `assetsDirectory`: the PNG its `icon` names,
    // or png() when it names none. Throws HostError when the named file cannot be read.
    static std::string forStory(const engine::StoryIdentity& story, const std::string& assetsDirectory);
};

}  // namespace host
