/*
 * Checks UTF-16 operations on texts held as UTF-8 bytes: lengths and positions count 16-bit code
 * units, so a character past U+FFFF takes two. A surrogate left alone by a cut or a reversal is
 * kept as three bytes of its own, so nothing is lost when the parts are joined or converted again.
 * Bytes that form no valid sequence turn into U+FFFD.
 */
#include "platform/core/Utf16.h"

#include <gtest/gtest.h>

using platform::Utf16;

namespace {

// "a", U+1F600 (a surrogate pair in UTF-16), "中": four code units.
const std::string MIXED = "a\xF0\x9F\x98\x80\xE4\xB8\xAD";
// The usual three-byte pattern applied to a surrogate: 0xD83D splits into the bits D, 20 and 3D
// (hex), which give ED, A0 and BD.
const std::string HIGH = "\xED\xA0\xBD";  // U+D83D alone, as WTF-8
const std::string LOW = "\xED\xB8\x80";   // U+DE00 alone, as WTF-8

TEST(Utf16, CountsAndIndexesCodeUnits) {
    EXPECT_EQ(Utf16::length(""), 0u);
    EXPECT_EQ(Utf16::length("abc"), 3u);
    EXPECT_EQ(Utf16::length(MIXED), 4u);
    EXPECT_EQ(Utf16::length("\xE8\xAF\x9D\xE6\x9C\xAC"), 2u);  // 话本
    EXPECT_EQ(Utf16::codeUnitAt(MIXED, 0), u'a');
    EXPECT_EQ(Utf16::codeUnitAt(MIXED, 1), 0xD83D);
    EXPECT_EQ(Utf16::codeUnitAt(MIXED, 2), 0xDE00);
    EXPECT_EQ(Utf16::codeUnitAt(MIXED, 3), 0x4E2D);
    EXPECT_THROW(Utf16::codeUnitAt(MIXED, 4), std::out_of_range);
}

TEST(Utf16, CutsByCodeUnits) {
    // Positions are code units, with the end excluded. An end past the length of 4 is cut back to
    // it, and a begin at or after the end gives an empty text.
    const struct {
        size_t begin, end;
        std::string expected;
    } cases[] = {
        {0, 1, "a"},
        {0, 2, "a" + HIGH},  // the pair cut in half keeps its high surrogate
        {0, 3, "a\xF0\x9F\x98\x80"},
        {2, 4, LOW + "\xE4\xB8\xAD"},
        {1, 3, "\xF0\x9F\x98\x80"},
        {3, 99, "\xE4\xB8\xAD"},
        {3, 3, ""},
        {4, 2, ""},
        {9, 12, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16::substring(MIXED, c.begin, c.end), c.expected) << c.begin << ".." << c.end;
    }
    EXPECT_EQ(Utf16::prefix(MIXED, 2), "a" + HIGH);
    EXPECT_EQ(Utf16::prefix(MIXED, 10), MIXED);
    // The two halves put back together are the pair again, in its four-byte form.
    const std::string rejoined = Utf16::prefix(MIXED, 2) + Utf16::substring(MIXED, 2, 4);
    // Plain joining leaves two three-byte surrogates side by side, still two units. Only the trip
    // through UTF-16 merges them into four bytes.
    EXPECT_EQ(Utf16::length(rejoined), 4u);
    EXPECT_EQ(Utf16::fromUtf16(Utf16::toUtf16(rejoined)), MIXED);
}

TEST(Utf16, ReversesCodeUnits) {
    // The pair comes out low half first, which is no valid pair, so both halves stand alone until
    // a second reversal restores them.
    const std::string reversed = Utf16::reverse(MIXED);
    EXPECT_EQ(reversed, "\xE4\xB8\xAD" + LOW + HIGH + "a");
    EXPECT_EQ(Utf16::reverse(reversed), MIXED);
    EXPECT_EQ(Utf16::reverse("\xE8\xAF\x9D\xE6\x9C\xAC"), "\xE6\x9C\xAC\xE8\xAF\x9D");
}

TEST(Utf16, ConvertsAndKeepsLoneSurrogates) {
    EXPECT_EQ(Utf16::toUtf16(MIXED), (std::u16string{u'a', 0xD83D, 0xDE00, 0x4E2D}));
    const std::u16string lone{0xDC00, u'x', 0xD800};
    EXPECT_EQ(Utf16::fromUtf16(lone), "\xED\xB0\x80x\xED\xA0\x80");
    EXPECT_EQ(Utf16::toUtf16(Utf16::fromUtf16(lone)), lone);
}

TEST(Utf16, InvalidBytesDecodeAsReplacement) {
    // A cut-off but valid beginning counts as one replacement, while bytes that cannot start or
    // continue a sequence count one apiece. Literals are split after some escapes because a hex
    // escape would swallow a following "a" or "b" as another digit.
    const struct {
        std::string bytes;
        std::u16string units;
    } cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},
        {"\xE4\xB8", u"\uFFFD"},        // a truncated three-byte sequence
        {"\xC0\x80", u"\uFFFD\uFFFD"},  // an overlong form
        {"\xE4"
         "a",
         u"\uFFFDa"},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16::toUtf16(c.bytes), c.units);
        // The length must match the converted text for faulty bytes too, or positions would drift.
        EXPECT_EQ(Utf16::length(c.bytes), c.units.size());
    }
}

}  // namespace
