/*
 * Checks Base64 in both directions with known pairs and all byte values, then that malformed text
 * yields no result.
 */
#include "platform/core/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Base64;

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Lengths 0 to 6 meet each remainder modulo 3: one byte left over gives "==", two give "=", none
// gives no padding.
TEST(Base64, EncodesAndDecodesEveryPaddingAndAllByteValues) {
    const std::vector<std::pair<std::string, std::string>> cases = {{"", ""},
                                                                    {"f", "Zg=="},
                                                                    {"fo", "Zm8="},
                                                                    {"foo", "Zm9v"},
                                                                    {"foob", "Zm9vYg=="},
                                                                    {"fooba", "Zm9vYmE="},
                                                                    {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, coded] : cases) {
        EXPECT_EQ(Base64::encode(bytes(plain)), coded);
        EXPECT_EQ(Base64::decode(coded), bytes(plain)) << coded;
    }
    // 256 is 3 * 85 + 1, so this round trip ends in padding too.
    std::vector<uint8_t> all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
    EXPECT_EQ(Base64::decode(Base64::encode(all)), all);
}

// Covers wrong lengths, misplaced padding, foreign characters and blanks. Refusal is an empty
// optional, unlike "", which decodes to zero bytes.
TEST(Base64, RefusesWhatIsNotAnEncoding) {
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v!A==", "Zg==Zg==", "Z=g=", "Zm 9"})
        EXPECT_FALSE(Base64::decode(bad).has_value()) << bad;
}

}  // namespace
