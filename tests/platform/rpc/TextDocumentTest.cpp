#include "platform/rpc/TextDocument.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace platform {
namespace {

using Position = TextDocument::Position;

TEST(TextDocumentTest, PositionsCountUtf16UnitsOnEveryKindOfLineEnd) {
    // "林" is one unit, "😀" two; lines end in LF, CR LF and a lone CR.
    const TextDocument doc("ab\n林😀x\r\nq\rlast");
    EXPECT_EQ(doc.lineCount(), 4);
    EXPECT_EQ(doc.lineText(1), "林😀x");
    struct Case {
        Position position;
        size_t offset;
    };
    for (const Case& c : {Case{{0, 0}, 0}, Case{{0, 2}, 2}, Case{{1, 1}, 6}, Case{{1, 3}, 10}, Case{{1, 4}, 11},
                          Case{{2, 0}, 13}, Case{{3, 4}, 19}}) {
        EXPECT_EQ(doc.offsetOf(c.position), c.offset) << c.position.line << ":" << c.position.character;
        EXPECT_EQ(doc.positionOf(c.offset), c.position) << c.offset;
    }
    // Past a line's end is its end; inside a pair is the pair's start; past the text its end.
    EXPECT_EQ(doc.offsetOf({0, 99}), 2u);
    EXPECT_EQ(doc.offsetOf({1, 2}), 6u);
    EXPECT_EQ(doc.offsetOf({9, 0}), doc.text().size());
    EXPECT_EQ(doc.positionOf(999), (Position{3, 4}));
    // Code-point columns, as compilers count them, become units.
    EXPECT_EQ(doc.fromCodePoints(1, 2), (Position{1, 3}));
}

TEST(TextDocumentTest, EditsApplyInTurn) {
    TextDocument doc("<motion>\n  talk(\"林\", \"早\");\n</motion>\n");
    doc.replace({1, 8}, {1, 9}, "小林");  // replaces 林
    EXPECT_EQ(doc.lineText(1), "  talk(\"小林\", \"早\");");
    doc.replace({1, 2}, {1, 2}, "x");  // an insertion
    doc.replace({0, 8}, {1, 0}, "");   // joins two lines
    EXPECT_EQ(doc.text(), "<motion>  xtalk(\"小林\", \"早\");\n</motion>\n");
    doc.replace({0, 0}, {9, 0}, "all new");  // an end past the text, as clients send for the whole
    EXPECT_EQ(doc.text(), "all new");
    EXPECT_THROW(doc.replace({0, 3}, {0, 1}, ""), std::invalid_argument);
}

}  // namespace
}  // namespace platform
