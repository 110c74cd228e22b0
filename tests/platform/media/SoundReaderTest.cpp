// Reading sounds of every format in the mixer's format: Ogg Vorbis and Opus tones of several
// rates and channel counts come out as stereo at 44.1 kHz, at their length, pitch and loudness;
// a seek gives what a reading from the start gives there; the format is told by the bytes, and
// data that is no sound fails with a reason.
#include "platform/media/SoundReader.h"

#include "ToneMp3.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/SoundDecoder.h"
#include "support/ToneOgg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform {
namespace {

struct Tone {
    const char* name;
    std::function<std::vector<uint8_t>()> encode;
    int channels;
    // Whether frames after a seek are exactly those of a reading from the start; Opus decodes
    // its pre-roll anew after a seek and differs for the first 100 ms, then barely.
    bool exactSeek;
};

constexpr size_t SETTLE_FRAMES = 4410;

constexpr double SECONDS = 1.5;
constexpr double PITCH = 440.0;

const std::vector<Tone>& tones() {
    static const std::vector<Tone> all{
        {"vorbis44k_stereo", [] { return test::toneVorbis(SECONDS, 44100, 2, PITCH); }, 2, true},
        {"vorbis48k_mono", [] { return test::toneVorbis(SECONDS, 48000, 1, PITCH); }, 1, true},
        {"vorbis22k_stereo", [] { return test::toneVorbis(SECONDS, 22050, 2, PITCH); }, 2, true},
        // Five channels, not 5.1: the encoder keeps a block of its 5.1 setup for good.
        {"vorbis44k_5ch", [] { return test::toneVorbis(SECONDS, 44100, 5, PITCH); }, 5, true},
        {"opus_stereo", [] { return test::toneOpus(SECONDS, 48000, 2, PITCH); }, 2, false},
        {"opus_mono_from44k", [] { return test::toneOpus(SECONDS, 44100, 1, PITCH); }, 1, false},
    };
    return all;
}

class SoundReaderTest : public ::testing::TestWithParam<Tone> {
protected:
    SoundReaderTest() {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir = std::string(HUABEN_TEST_OUTPUT) + "/media/SoundReaderTest." + name;
        std::filesystem::remove_all(dir);
        FileSystem::createDirectories(dir);
    }
    std::string write(const std::string& file, const std::vector<uint8_t>& bytes) {
        const std::string path = dir + "/" + file;
        FileSystem::writeFileAtomic(path, bytes);
        return path;
    }
    static double peak(const std::vector<int16_t>& samples, size_t channel, size_t from, size_t to) {
        int peak = 0;
        for (size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(int(samples[i * 2 + channel])));
        return peak / 32768.0;
    }
    // Upward zero crossings a second of the left channel, between two frames.
    static double pitch(const std::vector<int16_t>& samples, size_t from, size_t to) {
        int crossings = 0;
        for (size_t i = from + 1; i < to; ++i)
            if (samples[(i - 1) * 2] < 0 && samples[i * 2] >= 0) ++crossings;
        return crossings * 44100.0 / double(to - from);
    }

    std::string dir;
};

TEST_P(SoundReaderTest, GivesStereoAt44kAtTheToneLengthPitchAndLoudness) {
    const Tone& tone = GetParam();
    const std::vector<uint8_t> bytes = tone.encode();
    const std::unique_ptr<SoundReader> reader = SoundReader::open(write("tone.ogg", bytes));
    const size_t expected = static_cast<size_t>(SECONDS * 44100);
    EXPECT_NEAR(double(reader->frames()), double(expected), 2.0);

    const std::vector<int16_t> samples = reader->readAll()->samples();
    ASSERT_EQ(samples.size(), reader->frames() * 2);
    // Away from the encoder's edges.
    const size_t from = 4410, to = samples.size() / 2 - 4410;
    EXPECT_NEAR(pitch(samples, from, to), PITCH, 3.0);
    const double left = peak(samples, 0, from, to), right = peak(samples, 1, from, to);
    if (tone.channels == 1) {
        EXPECT_NEAR(left, 0.4, 0.04);
        EXPECT_NEAR(right, left, 0.01);
    } else if (tone.channels == 2) {
        EXPECT_NEAR(left, 0.4, 0.04);
        EXPECT_NEAR(right, 0.2, 0.03);
    } else {
        // Five channels fold into two: the left side is louder, neither side clips.
        EXPECT_GT(left, right);
        EXPECT_LT(left, 0.4);
        EXPECT_GT(right, 0.05);
    }

    // The same bytes in memory decode to the same sound.
    EXPECT_EQ(SoundDecoder::decode(bytes)->samples(), samples);
}

TEST_P(SoundReaderTest, AfterASeekTheFramesAreThoseOfAReadingFromTheStart) {
    const Tone& tone = GetParam();
    const std::unique_ptr<SoundReader> reader = SoundReader::open(write("tone.ogg", tone.encode()));
    const std::vector<int16_t> whole = reader->readAll()->samples();
    const size_t frames = whole.size() / 2;
    for (size_t start : {size_t(0), size_t(1), size_t(4410 * 3 + 7), frames / 2 + 1, frames - 300}) {
        SCOPED_TRACE(start);
        reader->seek(start);
        std::vector<int16_t> part((frames - start) * 2);
        size_t done = 0;
        while (done < frames - start) {
            const size_t got = reader->read(part.data() + done * 2, std::min<size_t>(1000, frames - start - done));
            if (got == 0) break;
            done += got;
        }
        ASSERT_EQ(done, frames - start);
        EXPECT_EQ(reader->read(part.data(), 1), 0u) << "the sound is over";
        // Off by a frame, the tone would differ by thousands everywhere.
        int first = 0, later = 0;
        for (size_t i = 0; i < part.size(); ++i) {
            int& worst = i < SETTLE_FRAMES * 2 ? first : later;
            worst = std::max(worst, std::abs(part[i] - whole[start * 2 + i]));
        }
        if (tone.exactSeek) {
            EXPECT_EQ(std::max(first, later), 0);
        } else {
            EXPECT_LT(first, 2000);
            EXPECT_LT(later, 64);
        }
    }
    // Beyond the end is the end.
    reader->seek(frames + 100);
    int16_t out[2];
    EXPECT_EQ(reader->read(out, 1), 0u);
}

INSTANTIATE_TEST_SUITE_P(Tones, SoundReaderTest, ::testing::ValuesIn(tones()),
                         [](const ::testing::TestParamInfo<Tone>& info) { return std::string(info.param.name); });

TEST(SoundFormatTest, TheFormatIsToldByTheFirstBytes) {
    const auto head = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    const std::string page(28, 'x');
    const struct {
        std::vector<uint8_t> bytes;
        SoundReader::Format format;
    } cases[] = {
        {test::toneVorbis(0.1), SoundReader::Format::Vorbis},
        {test::toneOpus(0.1), SoundReader::Format::Opus},
        {test::toneMp3(0.1), SoundReader::Format::Mp3},
        {head("OggS" + page.substr(4) + "OpusHead"), SoundReader::Format::Opus},
        // Ogg of another codec goes to the Vorbis reader, which refuses it in its own words.
        {head("OggS" + page.substr(4) + "\x80theora"), SoundReader::Format::Vorbis},
        {head("ID3"), SoundReader::Format::Mp3},
        {{}, SoundReader::Format::Mp3},
    };
    for (const auto& c : cases) EXPECT_EQ(SoundReader::formatOf(c.bytes), c.format);
}

TEST(SoundFormatTest, DataThatIsNoSoundFailsWithAReason) {
    std::vector<uint8_t> vorbis = test::toneVorbis(0.5);
    std::vector<uint8_t> opus = test::toneOpus(0.5);
    std::vector<uint8_t> otherCodec(200, 0);
    const std::string theora = std::string("OggS") + std::string(24, '\0') + "\x80theora";
    std::copy(theora.begin(), theora.end(), otherCodec.begin());
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"headers only (Vorbis)", std::vector<uint8_t>(vorbis.begin(), vorbis.begin() + 60), "Vorbis"},
        {"headers only (Opus)", std::vector<uint8_t>(opus.begin(), opus.begin() + 60), "Opus"},
        {"another codec", otherCodec, "not an Ogg Vorbis file"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "no MPEG audio"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            SoundDecoder::decode(c.bytes);
            ADD_FAILURE() << "decoded";
        } catch (const SoundDecodeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(SoundReader::open(HUABEN_TEST_OUTPUT "/media/none.ogg"), SoundDecodeError);
}

}  // namespace
}  // namespace platform
