// The files of a story's assets directory by asset key ("assets/Face/Lin.png"), as an editor
// offers and describes them: which are sounds (by the loader's rule), their sizes, a picture's
// pixel size from its header. rescan() reads the directory again after files were added,
// removed or renamed, and forgets what the check decoded.
#pragma once

#include "engine/check/StoryFiles.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

class StoryFileIndex {
public:
    // What the program makes of a file: a sound (by its name), a picture (by its first bytes),
    // or neither.
    enum class Kind { Picture, Sound, Other };
    struct File {
        std::string key;
        std::string path;
        Kind kind = Kind::Other;
        uintmax_t bytes = 0;
    };
    struct PixelSize {
        int width = 0;
        int height = 0;
    };

    explicit StoryFileIndex(std::string assetsDirectory);

    const std::string& assetsDirectory() const { return _directory; }
    // Every file, in the order of their keys.
    const std::vector<File>& files() const { return _files; }
    const File* find(const std::string& key) const;
    // The pixel size of a picture, read from as much of its header as needed; none when the
    // file is not a picture this program shows.
    static std::optional<PixelSize> pictureSize(const File& file);

    // The same files as the story check keeps them, with what decoding each gave so far.
    engine::StoryFiles& checked() { return *_checked; }

    void rescan();

private:
    std::string _directory;
    std::vector<File> _files;
    std::unique_ptr<engine::StoryFiles> _checked;
};

}  // namespace host
