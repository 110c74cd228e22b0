#include "AssetGenerator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

// tests/fixtures sits beside assets/ in the source tree (the folder itself need not exist).
const std::filesystem::path ASSETS = std::filesystem::path(HUABEN_TEST_FIXTURES).parent_path().parent_path() / "assets";

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// assets/ holds exactly what the generator makes, plus the story: a picture left behind after a
// rename would still be loaded at every start.
TEST(AssetGeneratorTest, CatalogueMatchesTheAssetsFolder) {
    std::set<std::string> expected{"Main.xml"};
    for (const auto& asset : tools::AssetGenerator::catalogue())
        EXPECT_TRUE(expected.insert(asset.path).second) << asset.path << " is listed twice";
    std::set<std::string> present;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ASSETS)) {
        if (entry.is_regular_file()) present.insert(std::filesystem::relative(entry.path(), ASSETS).generic_string());
    }
    EXPECT_EQ(present, expected);
}

// The committed pictures and sound effects are what the generator makes now, byte for byte.
// (The music takes seconds per track to render and is left to a run of assetgen itself.)
TEST(AssetGeneratorTest, CommittedPicturesAndEffectsAreReproduced) {
    int checked = 0;
    for (const auto& asset : tools::AssetGenerator::catalogue()) {
        const bool music = asset.path.rfind("BGM/", 0) == 0 || asset.path == "MenuBgm.mp3";
        if (music) continue;
        EXPECT_TRUE(asset.make() == readFile(ASSETS / asset.path)) << asset.path << " differs from a fresh render";
        ++checked;
    }
    EXPECT_GE(checked, 10);
}

// The program's icon that the build compiles in is the one the generator draws now.
TEST(AssetGeneratorTest, CommittedProgramIconIsReproduced) {
    const std::filesystem::path icon = ASSETS.parent_path() / "src" / "host" / "session" / "icon" / "huaben.png";
    EXPECT_TRUE(readFile(icon) == tools::AssetGenerator::programIcon()) << "run: assetgen --icon " << icon.string();
}
