// A fresh, empty directory under the build's test output for one test, so file tests never see
// each other's leftovers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

class ScratchDirectory {
public:
    ScratchDirectory() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        _path = std::filesystem::path(HUABEN_TEST_OUTPUT) / "codec" /
                (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
    }

    std::string file(const std::string& name) const { return (_path / name).string(); }
    const std::filesystem::path& path() const { return _path; }

    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(_path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path _path;
};
