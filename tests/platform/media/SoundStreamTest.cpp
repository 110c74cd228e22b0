// Long sounds decoded as they play: the stream gives the same samples as the whole decoding from
// any start and across loops, the library plays it on the virtual clock, and a file damaged in
// its middle plays what it can and ends.
#include "platform/media/SoundStream.h"

#include "ToneMp3.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/Mp3Decoder.h"
#include "platform/media/SilentAudioDevice.h"
#include "platform/media/SoundDecoder.h"
#include "platform/media/SoundLibrary.h"
#include "platform/time/EventLoop.h"
#include "platform/time/WorkerPool.h"
#include "support/ToneOgg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {
namespace {

// Gives each test an emptied directory of its own, an event loop on a virtual clock and a task
// group for the streams it makes itself.
class SoundStreamTest : public ::testing::Test {
protected:
    SoundStreamTest() {
        loop.makeCurrent();
        // The tests advance the clock by seconds in one call, so background work has to be
        // finished before time moves, not race with it.
        loop.setBackgroundPolicy(BackgroundPolicy::FinishBeforeClockMoves);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::string(HUABEN_TEST_OUTPUT) + "/media/" + info->test_suite_name() + "." + info->name();
        std::filesystem::remove_all(dir);
        FileSystem::createDirectories(dir + "/assets");
    }
    ~SoundStreamTest() override {
        // This body runs before the members are destroyed, so the streams' tasks are cancelled and
        // waited for while the loop and the clock still exist.
        tasks->cancel();
        tasks->wait();
    }

    // A 12-second track, long enough to be streamed: a tone whose period is no whole number of
    // frames, so a stream off by a frame cannot match.
    const std::vector<uint8_t>& track() {
        // Encoded once and shared by the tests, so a test that alters the bytes must work on a
        // copy. The period is 44100 / 523, about 84.3 frames.
        static const std::vector<uint8_t> bytes = test::toneMp3(12, 44100, 2, 523.0);
        return bytes;
    }
    std::string writeTrack(const std::vector<uint8_t>& bytes) {
        const std::string path = dir + "/assets/track.mp3";
        FileSystem::writeFileAtomic(path, bytes);
        return path;
    }
    // Pulls up to `frames` frames in requests of at most `piece`, going on after a short answer
    // and stopping at the first empty one. The result is cut to what came, so its size tells where
    // the stream ended.
    static std::vector<int16_t> pullAll(SoundStream& stream, size_t frames, size_t piece = 1000) {
        std::vector<int16_t> out(frames * 2);
        size_t done = 0;
        while (done < frames) {
            const size_t got = stream.pull(out.data() + done * 2, std::min(piece, frames - done));
            if (got == 0) break;
            done += got;
        }
        out.resize(done * 2);
        return out;
    }

    // Reads the test's files, reports into `reports` and plays on the virtual clock.
    void attach(SoundLibrary& library) {
        library.setRoot(dir);
        library.setReporter([this](const std::string& line) { reports.push_back(line); });
        library.setAudioDevice(std::make_shared<SilentAudioDevice>(loop));
    }

    // Declared before the loop, which is initialised from it.
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    EventLoop loop{clock};
    std::shared_ptr<TaskGroup> tasks = std::make_shared<TaskGroup>();
    std::string dir;
    std::vector<std::string> reports;
};

TEST_F(SoundStreamTest, FromAnyStartTheSamplesAreThoseOfTheWholeDecoding) {
    const std::string path = writeTrack(track());
    const std::vector<int16_t> whole = Mp3Decoder::decode(track())->samples();
    const size_t frames = whole.size() / 2;
    // An MP3 frame at this rate holds 1152 samples a channel, so 1152 * 3 + 17 starts inside the
    // fourth one and frames - 300 leaves less than one to play.
    for (size_t start : {size_t(0), size_t(1), size_t(1152 * 3 + 17), size_t(44100 * 7 + 5), frames - 300}) {
        SCOPED_TRACE(start);
        auto stream = std::make_shared<SoundStream>(path, tasks);
        ASSERT_EQ(stream->frames(), frames);
        stream->begin(start, 0);
        // Asks for the full length even from a later start, so a stream that ran past its end
        // would return too much and fail the size check.
        const std::vector<int16_t> streamed = pullAll(*stream, frames);
        ASSERT_EQ(streamed.size(), whole.size() - start * 2);
        EXPECT_TRUE(
            std::equal(streamed.begin(), streamed.end(), whole.begin() + static_cast<std::ptrdiff_t>(start * 2)));
        EXPECT_EQ(stream->pull(nullptr, 10), 0u) << "the last pass is over";
        EXPECT_EQ(stream->error(), "");
    }
}

TEST_F(SoundStreamTest, FurtherPassesStartFromTheBeginningAndSkippingKeepsThePlace) {
    const std::string path = writeTrack(track());
    const std::vector<int16_t> whole = Mp3Decoder::decode(track())->samples();
    const size_t frames = whole.size() / 2;
    auto stream = std::make_shared<SoundStream>(path, tasks);
    const size_t start = frames - 5000;
    stream->begin(start, 1);
    // Skipped frames count as played: of the 5000 left in the first pass 2000 remain, and the
    // whole second pass follows. The first request of 4096 is larger than that rest, so it meets
    // the seam at once.
    EXPECT_EQ(stream->skip(3000), 3000u);
    const std::vector<int16_t> streamed = pullAll(*stream, 2000 + frames, 4096);
    std::vector<int16_t> expected(whole.begin() + static_cast<std::ptrdiff_t>((start + 3000) * 2), whole.end());
    expected.insert(expected.end(), whole.begin(), whole.end());
    ASSERT_EQ(streamed.size(), expected.size());
    EXPECT_TRUE(streamed == expected);
}

TEST_F(SoundStreamTest, TheLibraryStreamsLongMusicAndPlaysItOnTheClock) {
    writeTrack(track());
    SoundLibrary library;
    attach(library);
    library.registerExternal("music", "assets/track.mp3");
    // The sound is registered first and looked at only after the background work is done, since
    // whether it is streamed is not settled before.
    loop.waitForBackgroundWork();
    ASSERT_TRUE(library.isStreamed("music"));
    const std::vector<int16_t> whole = Mp3Decoder::decode(track())->samples();
    EXPECT_DOUBLE_EQ(library.durationMs("music"), SoundBuffer::framesToMs(whole.size() / 2));

    library.play("music", 1, 4000, 0);
    loop.advance(1500);
    // Started at 4000 ms and advanced by 1500 ms. At 44.1 kHz, 5500 ms is frame 242550, where the
    // comparison below begins.
    EXPECT_NEAR(library.positionMs("music"), 5500, 0.1);
    // What the mixer plays next is the whole decoding's sound from that place.
    const size_t at = SoundBuffer::msToFrames(5500);
    std::vector<float> out(1024 * 2);
    library.mixer().mix(out.data(), 1024);
    // ASSERT stops at the first wrong sample; EXPECT could report 2048 of them.
    for (size_t i = 0; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], whole[at * 2 + i] / 32768.0f) << i;

    // At 5.5 s a 12-second track has 6.5 s left, so 20 s go well beyond its only pass.
    loop.advance(20000);
    EXPECT_FALSE(library.isPlaying("music")) << "one pass, then the channel ends";
    EXPECT_TRUE(reports.empty());
    library.shutdown();
}

TEST_F(SoundStreamTest, OggMusicStreamsAndShortOggSoundsAreDecodedWhole) {
    // At 12 s and 0.8 s the two sounds lie on either side of the length from which the library
    // streams.
    const std::vector<uint8_t> music = test::toneVorbis(12, 48000, 2, 523.0);
    FileSystem::writeFileAtomic(dir + "/assets/music.ogg", music);
    FileSystem::writeFileAtomic(dir + "/assets/chime.opus", test::toneOpus(0.8));
    SoundLibrary library;
    attach(library);
    library.registerExternal("music", "assets/music.ogg");
    library.registerExternal("chime", "assets/chime.opus");
    loop.waitForBackgroundWork();
    ASSERT_TRUE(library.isStreamed("music")) << library.errorOf("music");
    ASSERT_TRUE(library.isReady("chime")) << library.errorOf("chime");
    EXPECT_FALSE(library.isStreamed("chime"));
    // The length may be off by 1 ms, about 44 frames, while the streamed music must match its
    // whole decoding.
    EXPECT_NEAR(library.durationMs("chime"), 800, 1);
    const std::vector<int16_t> whole = SoundDecoder::decode(music)->samples();
    EXPECT_DOUBLE_EQ(library.durationMs("music"), SoundBuffer::framesToMs(whole.size() / 2));

    library.play("music", 1, 4000, 0);
    loop.advance(1500);
    const size_t at = SoundBuffer::msToFrames(5500);
    std::vector<float> out(1024 * 2);
    library.mixer().mix(out.data(), 1024);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], whole[at * 2 + i] / 32768.0f) << i;
    loop.advance(20000);
    EXPECT_FALSE(library.isPlaying("music"));
    EXPECT_TRUE(reports.empty());
    library.shutdown();
}

TEST_F(SoundStreamTest, AFileDamagedInItsMiddlePlaysWhatItCanAndEnds) {
    std::vector<uint8_t> damaged = track();
    // The tone is encoded at 64 kbit/s, so 8000 bytes are about one second of sound. The file
    // keeps its size, and the shared track stays intact because `damaged` is a copy.
    std::fill(damaged.begin() + static_cast<std::ptrdiff_t>(damaged.size() / 2),
              damaged.begin() + static_cast<std::ptrdiff_t>(damaged.size() / 2 + 8000), uint8_t(0xFF));
    const std::string path = writeTrack(damaged);
    auto stream = std::make_shared<SoundStream>(path, tasks);
    stream->begin(0, 3);
    // Bounded: four passes at most, however the decoder takes the damage.
    const std::vector<int16_t> streamed = pullAll(*stream, stream->frames() * 5, 4096);
    // The damage begins at half the file; a third leaves a margin for what the decoder loses
    // around it.
    EXPECT_GT(streamed.size() / 2, stream->frames() / 3) << "what lies before the damage plays";
    EXPECT_LE(streamed.size() / 2, stream->frames() * 4);
    EXPECT_EQ(stream->pull(nullptr, 100), 0u);

    SoundLibrary library;
    attach(library);
    library.registerExternal("music", "assets/track.mp3");
    loop.waitForBackgroundWork();
    library.play("music", 1, 0, 2);
    // Three whole passes of 12 s would take 36 s, so a channel that is over after these 27 s must
    // have been cut short by the damage.
    loop.advance(13000 * 2 + 1000);
    EXPECT_FALSE(library.isPlaying("music")) << "the channel never loops forever";
    // Damage met again on a later pass must not be reported a second time.
    EXPECT_LE(reports.size(), 1u);
    // rfind with position 0 looks only at the start of the line, so this demands that a report
    // begins with the file's path.
    for (const std::string& line : reports) EXPECT_EQ(line.rfind(path + ": ", 0), 0u) << line;
    library.shutdown();
}

}  // namespace
}  // namespace platform
