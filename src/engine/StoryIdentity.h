// What the root <data> element of a story document says about the game as a whole: its title,
// its identity (`id`), its version and its icon. The id keeps one game's saved games apart from
// another's, so it is of a restricted form that is safe as a directory name and in package names:
// letters, digits, ".", "-" and "_", beginning with a letter or a digit, at most MAX_ID_LENGTH
// characters.
#pragma once

#include <string>
#include <string_view>

namespace platform {
class XmlDocument;
}

namespace engine {

struct StoryIdentity {
    static constexpr size_t MAX_ID_LENGTH = 128;

    std::string title;    // "" without one
    std::string id;       // as written, whatever its form; "" without one
    std::string version;  // free text; "" without one
    std::string icon;     // an asset key ("assets/icon.png"); "" without one
    int line = 0;         // the root element's line in the document; 0 when not read

    // Whether the story has an id of the required form.
    bool hasValidId() const { return isValidId(id); }
    static bool isValidId(std::string_view id);

    // The identity given by `document`'s root <data> element; empty when it has no such root or
    // does not parse.
    static StoryIdentity of(const platform::XmlDocument& document);
    // The same for the story document at `path`; empty when it cannot be read.
    static StoryIdentity ofFile(const std::string& path);
};

}  // namespace engine
