// A virtual-clock loop and a fresh directory of asset files for the loader tests.
#pragma once

#include "platform/codec/JpegCodec.h"
#include "platform/codec/PngCodec.h"
#include "platform/display/PixelData.h"
#include "platform/fs/FileSystem.h"
#include "platform/time/EventLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace platform::test {

class AssetFixture : public ::testing::Test {
protected:
    AssetFixture() {
        // The base constructor runs before a derived fixture's members are built, so a loader
        // created there already has this loop as the current one.
        loop.makeCurrent();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // Parameterized tests carry slashes in their names, as in
        // "Connections/BulkLoaderConnectionsTest"; replacing them keeps each test in one directory
        // instead of nested ones.
        std::replace(name.begin(), name.end(), '/', '_');
        dir = std::string(HUABEN_TEST_OUTPUT) + "/assets/" + name;
        // Files left by an earlier run would spoil tests that expect a key to be missing, so the
        // directory starts empty.
        std::filesystem::remove_all(dir);
        FileSystem::createDirectories(dir);
    }

    void write(const std::string& key, const std::vector<uint8_t>& bytes) {
        std::filesystem::path path = std::filesystem::path(dir) / key;
        // Keys may contain directories: "assets/Face/a.png" needs assets/Face to exist before the
        // file can be written.
        FileSystem::createDirectories(path.parent_path().string());
        FileSystem::writeFileAtomic(path.string(), bytes);
    }
    void writeText(const std::string& key, const std::string& text) {
        write(key, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // A picture of `width` × `height` whose top-left pixel is `corner` and the rest grey.
    static std::shared_ptr<PixelData> picture(int width, int height, uint32_t corner) {
        auto pixels = PixelData::make(width, height, 0xFF808080);
        pixels->setPixel(0, 0, corner);
        return pixels;
    }
    void writePng(const std::string& key, int width, int height, uint32_t corner = 0xFFFF0000) {
        write(key, PngCodec::encode(*picture(width, height, corner)));
    }
    void writeJpeg(const std::string& key, int width, int height) {
        write(key, JpegCodec::encode(*PixelData::make(width, height, 0xFF2060A0), 90));
    }
    void writeNoise(const std::string& key, size_t size) {
        // The fixed seed gives the same bytes in each run, so a failure on a noise file can be
        // repeated.
        std::mt19937 random(20260102);
        std::vector<uint8_t> bytes(size);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        write(key, bytes);
    }

    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    // Must stay below `clock`: members are initialised in declaration order, and the loop is built
    // from that pointer.
    EventLoop loop{clock};
    std::string dir;
};

}  // namespace platform::test
