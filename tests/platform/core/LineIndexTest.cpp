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

// Files written on other systems end their lines with CRLF or a lone CR, or a mix of them.
TEST(LineIndexTest, CrLfAndALoneCrEachEndALine) {
    struct Case {
        const char* name;
        std::string text;
        size_t offsetOfD;
        int lineOfD;
    };
    for (const Case& c :
         {Case{"LF", "a\nb\nc\nd", 6, 4}, Case{"CRLF", "a\r\nb\r\nc\r\nd", 9, 4}, Case{"lone CR", "a\rb\rc\rd", 6, 4},
          Case{"mixed", "a\rb\r\nc\nd", 7, 4}, Case{"blank CR lines", "a\r\r\rd", 4, 4}}) {
        SCOPED_TRACE(c.name);
        LineIndex lines(c.text);
        ASSERT_EQ(c.text[c.offsetOfD], 'd');
        EXPECT_EQ(lines.lineOf(c.offsetOfD), c.lineOfD);
        EXPECT_EQ(lines.byteColumnOf(c.offsetOfD), 1);
        EXPECT_EQ(lines.offsetOf(c.lineOfD, 1), c.offsetOfD);
    }
    // A CR that ends the text ends its last line: nothing follows on a line of its own.
    EXPECT_EQ(LineIndex("a\r").lineOf(2), 2);
}

}  // namespace
}  // namespace platform
