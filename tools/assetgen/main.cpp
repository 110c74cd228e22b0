// assetgen: draws the shipped pictures and synthesises the shipped music.
//
//     assetgen <assets-dir>
//     assetgen --icon <file.png>
//
// writes every generated file under <assets-dir> (the story document there is left alone), or
// the program's own icon. The output is the same, byte for byte, on every run.

#include "AssetGenerator.h"
#include "OutputFile.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 3 && std::string(argv[1]) == "--icon")) {
        std::fprintf(stderr, "usage: assetgen <assets-dir>\n       assetgen --icon <file.png>\n");
        return 2;
    }
    try {
        if (argc == 3) {
            const std::vector<std::uint8_t> icon = tools::AssetGenerator::programIcon();
            tools::OutputFile::write(argv[2], icon);
            std::printf("%-32s %8zu bytes\n", argv[2], icon.size());
            return 0;
        }
        tools::AssetGenerator::writeAll(argv[1], [](const std::string& path, std::size_t bytes) {
            std::printf("%-32s %8zu bytes\n", path.c_str(), bytes);
        });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "assetgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
