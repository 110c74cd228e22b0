#include "Mp3File.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using tools::Mp3File;
using tools::StereoAudio;

namespace {

StereoAudio tone(double seconds) {
    StereoAudio audio;
    const auto frames = static_cast<std::size_t>(seconds * audio.sampleRate);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / audio.sampleRate;
        audio.left.push_back(static_cast<float>(0.5 * std::sin(2 * M_PI * 440 * t)));
        audio.right.push_back(static_cast<float>(0.5 * std::sin(2 * M_PI * 660 * t)));
    }
    return audio;
}

}  // namespace

TEST(Mp3FileTest, ConstantBitRateStreamWithInfoHeader) {
    const std::vector<std::uint8_t> mp3 = Mp3File::encode(tone(2.0), 112);
    ASSERT_GT(mp3.size(), 4u);
    // MPEG-1 Layer III frame sync.
    EXPECT_EQ(mp3[0], 0xFF);
    EXPECT_EQ(mp3[1] & 0xFE, 0xFA);
    // The first frame carries the Info header (a constant-rate stream's name for it), filled in
    // after encoding with the real frame count.
    const std::string head(mp3.begin(), mp3.begin() + 400);
    EXPECT_NE(head.find("Info"), std::string::npos);
    EXPECT_NE(head.find("LAME"), std::string::npos);
    // Two seconds at 112 kbit/s is 28000 bytes, plus a frame or two of header and padding.
    EXPECT_NEAR(static_cast<double>(mp3.size()), 28000.0, 1500.0);
}

TEST(Mp3FileTest, RefusesBadInput) {
    StereoAudio uneven = tone(0.1);
    uneven.right.pop_back();
    EXPECT_THROW(Mp3File::encode(uneven, 112), std::invalid_argument);
    for (int rate : {0, 7, 100, 384}) EXPECT_THROW(Mp3File::encode(tone(0.1), rate), std::invalid_argument) << rate;
}
