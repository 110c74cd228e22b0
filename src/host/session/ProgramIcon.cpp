/*
 * Gives out icon bytes, either the picture compiled into the program or the whole file a story
 * names; a named file that cannot be read or is empty raises HostError rather than falling back.
 */
#include "host/session/ProgramIcon.h"

#include "host/session/HostError.h"

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace host {

extern const unsigned char PROGRAM_ICON_PNG[];
extern const std::size_t PROGRAM_ICON_PNG_SIZE;

// The size is passed along because PNG data contains zero bytes.
std::string_view ProgramIcon::png() { return {reinterpret_cast<const char*>(PROGRAM_ICON_PNG), PROGRAM_ICON_PNG_SIZE}; }

std::string ProgramIcon::forStory(const engine::StoryIdentity& story, const std::string& assetsDirectory) {
    if (story.icon.empty()) return std::string(png());
    // An asset key: "assets/" and the path below the assets directory.
    constexpr std::string_view PREFIX = "assets/";
    // "assets/ui/icon.png" becomes "ui/icon.png"; a key without the prefix is taken as already
    // relative.
    const std::string_view below = std::string_view(story.icon).starts_with(PREFIX)
                                       ? std::string_view(story.icon).substr(PREFIX.size())
                                       : story.icon;
    const std::filesystem::path file = std::filesystem::path(assetsDirectory) / below;
    std::ifstream in(file, std::ios::binary);
    if (!in) throw HostError("cannot read the story's icon " + file.string());
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty()) throw HostError("the story's icon " + file.string() + " is empty");
    return bytes;
}

}  // namespace host
