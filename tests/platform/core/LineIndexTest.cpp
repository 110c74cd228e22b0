#include "platform/core/LineIndex.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(LineIndexTest, LinesAndColumnsOfOffsets) {
    const std::string text = "ab\n林夏x\n\nend";
    LineIndex lines(text);
    struct Case {
        size_t offset;
        int line, byteColumn, column;
    };
    // "林夏" is two characters of three bytes each; offsets past the end stay on the last line.
    for (const Case& c : {Case{0, 1, 1, 1}, Case{2, 1, 3, 3}, Case{3, 2, 1, 1}, Case{9, 2, 7, 3}, Case{11, 3, 1, 1},
                          Case{12, 4, 1, 1}, Case{15, 4, 4, 4}, Case{99, 4, 4, 4}}) {
        EXPECT_EQ(lines.lineOf(c.offset), c.line) << c.offset;
        EXPECT_EQ(lines.byteColumnOf(c.offset), c.byteColumn) << c.offset;
        EXPECT_EQ(lines.columnOf(c.offset), c.column) << c.offset;
    }
    // Asked out of order, a column is counted again from its line's start.
    EXPECT_EQ(lines.columnOf(9), 3);
    EXPECT_EQ(lines.columnOf(6), 2);
}

}  // namespace
}  // namespace platform
