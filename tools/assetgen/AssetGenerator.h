// Writes every generated asset into an assets directory: the home screen's picture and music,
// the backgrounds, the characters, the centred pictures, the story's music and sound effects.
// The story document, Main.xml, is written by hand and is not touched.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tools {

class AssetGenerator {
public:
    struct Asset {
        std::string path;  // relative to the assets directory
        std::function<std::vector<std::uint8_t>()> make;
    };

    // The program's own icon, a PNG of ICON_SIZE × ICON_SIZE: the window's and a package's icon
    // for a story without one of its own. Not a story asset: the program carries it.
    static std::vector<std::uint8_t> programIcon();
    static constexpr int ICON_SIZE = 256;

    // Every asset that the generator makes, in the order it writes them.
    static std::vector<Asset> catalogue();
    // Makes the subdirectories and writes every asset under assetsDir; reports each file on
    // progress, if given.
    static void writeAll(const std::string& assetsDir,
                         const std::function<void(const std::string& path, std::size_t bytes)>& progress = {});

    static constexpr int JPEG_QUALITY = 85;
    static constexpr int MUSIC_KBPS = 112;
    static constexpr int EFFECT_KBPS = 96;
};

}  // namespace tools
