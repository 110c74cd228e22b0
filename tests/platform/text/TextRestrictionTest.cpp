#include "platform/core/Utf16.h"
#include "platform/text/TextRestriction.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

// Every code point of a UTF-8 text.
std::u32string codePoints(const std::string& utf8) {
    std::u32string out;
    for (size_t pos = 0; pos < utf8.size();) out += Utf16::nextCodePoint(utf8, pos);
    return out;
}

}  // namespace

TEST(TextRestriction, PatternsAllowAndRefuse) {
    struct Case {
        const char* pattern;
        const char* allowed;
        const char* refused;
    };
    const Case cases[] = {
        {"a-z", "amz", "AZ09中-"},
        {"z-a", "amz", "AZ09中-"},  // written backwards: the same range
        {"^0-9", "aZ中 -", "059"},
        {"\\u4E00-\\u9FA5", "中文字", "a1。\xE3\x80\x81"},  // CJK ideographs, not CJK punctuation
        {"\\u9FA5-\\u4E00", "中文字", "a1"},
        {"a-z^m-o", "alpz", "mnoA"},  // a later exclusion wins
        {"^a-z^q", "qQ1", "abz"},     // a second caret includes again
        {"0-9.", "0.9", "a,"},
        {"\\-\\^\\\\", "-^\\", "a"},  // escaped hyphen, caret and backslash
        {"-a", "-a", "b"},            // a hyphen without a left side is literal
        {"a-", "a-", "b"},            // ... or without a right side
        {"\\u00", "u0", "a\\"},       // "\u" without four hex digits is "u"
        {"ab\\", "ab\\", "c"},        // a trailing backslash is literal
        {"", "", "a0中 "},            // the empty pattern allows nothing
    };
    for (const Case& c : cases) {
        TextRestriction r(c.pattern);
        for (char32_t ch : codePoints(c.allowed))
            EXPECT_TRUE(r.allows(ch)) << "pattern \"" << c.pattern << "\" refuses U+" << std::hex << uint32_t(ch);
        for (char32_t ch : codePoints(c.refused))
            EXPECT_FALSE(r.allows(ch)) << "pattern \"" << c.pattern << "\" allows U+" << std::hex << uint32_t(ch);
    }
}

TEST(TextRestriction, CharactersOutsideTheBasicPlane) {
    TextRestriction r("😀-😂");
    EXPECT_TRUE(r.allows(U'😁'));
    EXPECT_FALSE(r.allows(U'😃'));
    EXPECT_FALSE(r.allows(0xD83D)) << "half of a pair is not the character";
}
