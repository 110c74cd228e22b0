// Laying a formatted text out again and again leaves nothing behind: every font description and
// attribute list that a layout makes is freed.
#include "platform/text/TextField.h"
#include "support/LeakChecker.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

TEST(TextLayoutLeak, HundredsOfReLayoutsOfAFormattedTextLeakNothing) {
    if (!testsupport::canCheckLeaks())
        GTEST_SKIP() << "needs the leak checker with G_SLICE=always-malloc (scripts/test --sanitize)";
    auto field = TextField::make();
    field->setDefaultTextFormat(TextFormat("微软雅黑", 20, 0x000000));
    field->setWordWrap(true);
    field->setWidth(200);
    // Warm up the font caches that live for the whole process before the check.
    field->setText("预热 warm-up");
    field->textWidth();
    ASSERT_TRUE(testsupport::noLeaksNow()) << "leaks before the layouts";

    for (int i = 0; i < 300; ++i) {
        field->setText("第" + std::to_string(i) + "行：a bold word and an italic one");
        TextFormat bold;
        bold.bold = true;
        field->setTextFormat(bold, 2, 8);
        TextFormat italic;
        italic.italic = true;
        italic.size = 14 + i % 5;
        field->setTextFormat(italic, 10, 20);
        field->setWidth(200 + i % 7);
        EXPECT_GT(field->textWidth(), 0);
    }
    EXPECT_TRUE(testsupport::noLeaksNow()) << "the layouts leaked; the checker's report is on standard error";
}

}  // namespace
