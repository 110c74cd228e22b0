// assetgen: draws the shipped pictures and synthesises the shipped music.
//
//     assetgen <assets-dir>
//
// writes every generated file under <assets-dir> (the story document there is left alone). The
// output is the same, byte for byte, on every run.

#include "AssetGenerator.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: assetgen <assets-dir>\n");
        return 2;
    }
    try {
        tools::AssetGenerator::writeAll(argv[1], [](const std::string& path, std::size_t bytes) {
            std::printf("%-32s %8zu bytes\n", path.c_str(), bytes);
        });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "assetgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
