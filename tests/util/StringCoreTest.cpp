/*
 * Checks the text helpers of StringCore against fixed inputs, covering paths, white space, tags,
 * numbers, code units and random characters. Most tests walk a table of inputs and expected
 * results, and a failing row prints its input. Non-ASCII cases are UTF-8, and some are converted
 * to UTF-16 before checking because the helpers in question work on code units. The sorting and
 * random tests also touch state outside StringCore: the diagnostic output and the shared random
 * generator.
 */
#include "util/StringCore.h"

#include "platform/core/Utf16.h"
#include "platform/system/SystemInfo.h"
#include "support/DiagnosticCapture.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using util::StringCore;

namespace {

struct TextCase {
    const char* input;
    const char* expected;
};

TEST(StringCorePaths, FileNamesExtensionsAndProtocols) {
    // The name runs from the last slash to the last dot, so "a.b.mp3" gives "a.b". A name that
    // starts with its only dot, or a path that ends in a slash, gives an empty text.
    const TextCase fileNames[] = {
        {"assets/BGM/a.b.mp3", "a.b"},      {".hidden", ""}, {"dir/.hidden", ""}, {"plain", "plain"}, {"a/b/", ""},
        {"http://x.com/p/q.html?x=1", "q"},
    };
    for (const TextCase& c : fileNames) EXPECT_EQ(StringCore::getFileName(c.input), c.expected) << c.input;

    // The last dot decides, even when a slash follows it: "a.b/c" gives "b/c". Without a dot the
    // whole text comes back, and a query is cut off.
    const TextCase extensions[] = {
        {"a/b.mp3?x=1", "mp3"}, {"a.b/c", "b/c"}, {"noext", "noext"}, {"a.tar.gz", "gz"}, {"x.?q", ""},
    };
    for (const TextCase& c : extensions) EXPECT_EQ(StringCore::getExtension(c.input), c.expected) << c.input;

    const TextCase protocols[] = {
        {"see abc://x", "see x"}, {"http://a/ftp://b", "a/ftp://b"},  // only the first
        {"1://x", "1://x"},                                           // letters only
        {"://x", "://x"},         {"12ab://x", "12x"},
        {"none", "none"},
    };
    for (const TextCase& c : protocols) EXPECT_EQ(StringCore::deleteProtocol(c.input), c.expected) << c.input;

    // After the protocol is cut, only the first colon becomes "//": "a:b:c" gives "a//b:c".
    const TextCase locals[] = {
        {"http://example.com:8080/a/b.txt", "example.com//8080/a/b.txt"},
        {"http://a://b:1/c", "b//1/c"},  // after the last "://"
        {"host/path", "host/path"},
        {"a:b:c", "a//b:c"},
    };
    for (const TextCase& c : locals) EXPECT_EQ(StringCore::webToLocal(c.input), c.expected) << c.input;
}

TEST(StringCoreWhiteSpace, TrimsAndReversesWords) {
    EXPECT_EQ(StringCore::trim("  a b \t\r\n"), "a b");
    EXPECT_EQ(StringCore::trim(" \t\n "), "");
    EXPECT_EQ(StringCore::trim("\xE3\x80\x80"
                               "中文\xC2\xA0"),
              "中文");  // ideographic space, no-break space
    EXPECT_EQ(StringCore::trimLeft("  a  "), "a  ");
    EXPECT_EQ(StringCore::trimRight("  a  "), "  a");
    EXPECT_EQ(StringCore::trimRight("a\xE2\x80\xA8"), "a");  // line separator
    EXPECT_EQ(StringCore::trimLeft("\xEF\xBB\xBFx"), "x");   // byte-order mark

    // The words are joined without a separator, and runs of spaces or tabs leave nothing behind.
    EXPECT_EQ(StringCore::reverseWords("hello world"), "worldhello");
    EXPECT_EQ(StringCore::reverseWords("  a\tb  c "), "cba");
    EXPECT_EQ(StringCore::reverseWords(""), "");

    // A word is a run of ASCII letters, digits or underscores. The hyphen therefore splits "a-b",
    // while Chinese text counts as no words.
    EXPECT_EQ(StringCore::wordCount("a-b c"), 3);
    EXPECT_EQ(StringCore::wordCount("中文字"), 0);
    EXPECT_EQ(StringCore::wordCount("snake_case and 42"), 3);
    EXPECT_EQ(StringCore::wordCount(""), 0);
}

TEST(StringCoreNull, NullTextsGiveEmptyResults) {
    EXPECT_TRUE(StringCore::isEmpty(std::nullopt));
    EXPECT_TRUE(StringCore::isEmpty(""));
    // A blank text is not empty, because isEmpty does not trim first.
    EXPECT_FALSE(StringCore::isEmpty(" "));
    EXPECT_EQ(StringCore::wordCount(std::nullopt), 0);
    EXPECT_EQ(StringCore::trim(std::nullopt), "");
    EXPECT_EQ(StringCore::trimLeft(std::nullopt), "");
    EXPECT_EQ(StringCore::trimRight(std::nullopt), "");
    EXPECT_EQ(StringCore::stripTags(std::nullopt), "");
    EXPECT_EQ(StringCore::reverse(std::nullopt), "");
    EXPECT_EQ(StringCore::reverseWords(std::nullopt), "");
    EXPECT_FALSE(StringCore::isNumeric(std::nullopt));
}

TEST(StringCoreTags, StripsTags) {
    // A tag runs from a "<" to the next ">", across line breaks too. In "<<a>b" it starts at the
    // first "<", so both brackets go and only "b" is left.
    const TextCase cases[] = {
        {"<b>bold</b>", "bold"},
        {"a < b > c", "a  c"},  // looks like a tag
        {"<p\nclass='x'>t</p>", "t"},
        {"1 <> 2", "1 <> 2"},  // a tag needs a character inside
        {"</>", ""},
        {"x < y", "x < y"},
        {"<<a>b", "b"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(StringCore::stripTags(c.input), c.expected) << c.input;
}

TEST(StringCoreNumbers, RecognisesNumericTextsAndKeepsDigits) {
    struct Case {
        const char* text;
        bool numeric;
    };
    // The whole text must be a number, so surrounding spaces fail. Digits may be missing before
    // the point but not after it, and only ASCII digits count.
    const Case cases[] = {
        {".5", true},   {"1e5", true},    {"-1.25E-3", true}, {"+7", true},    {"007", true},
        {"1.", false},  {"", false},      {" 1", false},      {"1 ", false},   {"1e", false},
        {"--1", false}, {"1.2.3", false}, {"e5", false},      {"0x10", false}, {"١", false},
    };
    for (const Case& c : cases) EXPECT_EQ(StringCore::isNumeric(c.text), c.numeric) << '"' << c.text << '"';

    // Everything but the digits is dropped, sign and decimal point included, so "-3.5" reads as
    // 35. No digits at all gives 0.
    EXPECT_EQ(StringCore::toNumber("-3.5"), 35);
    EXPECT_EQ(StringCore::toNumber("a1b2"), 12);
    EXPECT_EQ(StringCore::toNumber("abc"), 0);
    EXPECT_EQ(StringCore::toNumber("007"), 7);
    EXPECT_EQ(StringCore::toNumber("12345678901234567890123"), 1.2345678901234568e22);
}

TEST(StringCoreUnits, ReversesAndSortsCodeUnits) {
    EXPECT_EQ(StringCore::reverse("abc"), "cba");
    EXPECT_EQ(StringCore::reverse("中文"), "文中");
    // U+1F600 is the pair D83D DE00; reversed, the two halves swap places as lone surrogates.
    std::string reversed = StringCore::reverse("a\xF0\x9F\x98\x80");
    // The comparison is made in UTF-16 because lone surrogates are not valid characters, and
    // single units show exactly which half comes first.
    EXPECT_EQ(platform::Utf16::toUtf16(reversed), (std::u16string{0xDE00, 0xD83D, u'a'}));

    EXPECT_EQ(StringCore::sort("cba"), "a,b,c");
    EXPECT_EQ(StringCore::sort("bAa"), "A,a,b");  // upper case first
    EXPECT_EQ(StringCore::sort(""), "");
    auto descending = platform::Function::make("desc", [](const platform::Value&, const platform::ValueList& args) {
        // A positive result puts the first argument after the second, so the smaller letter moves
        // back and the order is descending.
        return platform::Value(args[0].asString() < args[1].asString() ? 1 : -1);
    });
    EXPECT_EQ(StringCore::sort("acb", {platform::Value(descending)}), "c,b,a");
    // A comparison that contradicts itself gives some order, and never reads out of bounds.
    auto erratic = platform::Function::make("erratic", [](const platform::Value&, const platform::ValueList&) {
        return platform::Value(platform::SystemInfo::random() < 0.5 ? -1 : 1);
    });
    // The order cannot be predicted, but the length can: 26 letters and 25 commas make 51.
    EXPECT_EQ(StringCore::sort("zyxwvutsrqponmlkjihgfedcba", {platform::Value(erratic)}).size(), 51u);
    // An argument that is not a function is rejected with an exception, not ignored.
    EXPECT_THROW(StringCore::sort("ab", {platform::Value(1)}), std::invalid_argument);
}

TEST(StringCoreUnits, SortTracesTheCharactersBeforeAndAfter) {
    std::vector<std::string> lines;
    {
        const testsupport::DiagnosticCapture capture(lines);
        StringCore::sort("cba");
    }
    ASSERT_EQ(lines.size(), 2u);
    // Each character is written with a comma before it, hence the one right after the colon. The
    // first line must show the order before sorting.
    EXPECT_EQ(lines[0], "[StringCore$/sort()] old resortArr:,c,b,a");
    EXPECT_EQ(lines[1], "[StringCore$/sort()] new resortArr:,a,b,c");
}

TEST(StringCoreRandom, GivesOneIdeographInRange) {
    // A fixed seed makes the 500 draws the same on every run, so a failure can be repeated.
    platform::SystemInfo::seedRandom(3);
    for (int i = 0; i < 500; ++i) {
        std::u16string unit = platform::Utf16::toUtf16(StringCore::getRandomChinese());
        // The size is asserted first because unit[0] is read next; a failed assertion leaves the
        // test.
        ASSERT_EQ(unit.size(), 1u);
        ASSERT_GE(unit[0], 0x5000);
        ASSERT_LE(unit[0], 0x8FFF);
    }
}

TEST(StringCoreConstants, Values) {
    EXPECT_EQ(StringCore::NEW_LINE, "\r\n");
    EXPECT_EQ(StringCore::LINE_SEPARATOR.size(), 101u);
    EXPECT_EQ(StringCore::LINE_SEPARATOR.substr(0, 2), " -");
    // Of 101 characters, those from index 98 on are the last three.
    EXPECT_EQ(StringCore::LINE_SEPARATOR.substr(98), "- /");
    EXPECT_EQ(StringCore::PORT_MAX, 65535u);
    EXPECT_EQ(StringCore::DOUBLE_BYTE_SIZE, 8u);
}

}  // namespace
