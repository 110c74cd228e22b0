// scripts/check-format over a small tree that uses the repository's .clang-format: code laid out
// as ours is passes, a file laid out otherwise is listed and fails the check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ScriptRun.h"

namespace {

namespace fs = std::filesystem;

// Our layout: four-space indent, access labels at the class's column, short members on one line.
const char* const OURS = R"(#pragma once

namespace demo {

class Counter {
public:
    int value() const { return _value; }
    void add(int n) {
        if (n < 0) return;
        _value += n;
    }

private:
    int _value = 0;
};

}  // namespace demo
)";

const char* const OTHER = "namespace demo {\nint  twice(int n){\n  return n*2;\n}\n}\n";

fs::path makeTree(const std::string& name) {
    const fs::path root = fs::path(HUABEN_TEST_OUTPUT) / "check-format" / name;
    fs::remove_all(root);
    fs::create_directories(root / "src");
    fs::create_directories(root / "tests" / "fixtures");
    fs::copy_file(fs::path(HUABEN_SOURCE_DIR) / ".clang-format", root / ".clang-format");
    std::ofstream(root / "src" / "Counter.h") << OURS;
    // Fixtures are data, whatever their layout.
    std::ofstream(root / "tests" / "fixtures" / "Sample.cpp") << OTHER;
    return root;
}

TEST(CheckFormatTest, OurLayoutPasses) {
    const test::ScriptRun run = test::runScript("scripts/check-format", makeTree("ours").string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
}

TEST(CheckFormatTest, OtherLayoutIsListed) {
    const fs::path root = makeTree("other");
    std::ofstream(root / "src" / "Twice.cpp") << OTHER;
    const test::ScriptRun run = test::runScript("scripts/check-format", root.string());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "src/Twice.cpp\n");
}

}  // namespace
