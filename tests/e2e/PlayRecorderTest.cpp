// The step file a recording writes: waits from the end of loading, without rounding drift, and
// a header that names the story.
#include "HuabenRun.h"
#include "host/session/HostError.h"
#include "host/session/PlayRecorder.h"
#include "host/session/StepScript.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using host::PlayRecorder;
using Pointer = PlayRecorder::Pointer;

// All times are milliseconds on one running clock. startClock(400) makes 400 the zero point, and
// each wait is the rounded time since then less the rounded time of the step before it; a
// difference of zero writes no wait line.
TEST(PlayRecorder, WritesStepsWithWaitsCountedFromTheStartOfTheClock) {
    const e2e::fs::path dir = e2e::testDirectory();
    const std::string file = (dir / "r.txt").string();
    std::ostringstream err;
    {
        // The line break in the story name has to come out as a space, because the header is a
        // single comment line and a break would leave the rest of the name standing as a step.
        PlayRecorder recorder(file, "分岔路\n第二行", "00112233aabbccdd", err);
        recorder.resize(800, 600, 5);
        recorder.pointer(Pointer::Move, 10, 20, 100);  // before the loading ended: no wait
        recorder.startClock(400);
        // The press is 0.4 ms after the start, which rounds to 0 and gets no wait. The release at
        // 0.9 rounds to 1 and so follows a wait of 1.
        recorder.pointer(Pointer::Press, 640, 600.5, 400.4);
        recorder.pointer(Pointer::Release, 640, 600.5, 400.9);
        // Inputs 0.6 ms apart: each wait follows the rounded times (2, 3, 3), so they add up to
        // the time that passed instead of dropping or gaining a millisecond at every step.
        recorder.keyDown(65, false, 402.0);
        recorder.keyDown(65, true, 402.6);
        recorder.keyUp(65, 403.2);
        recorder.wheel(-1.5, 403.2);
        // This is 1000 ms after the start and the input before it stood at 3, hence the wait of
        // 997. The texts after it share its time and need no waits. Plain text is written bare,
        // while outer spaces, line breaks, quotes and control characters bring quotes and escapes.
        recorder.text("你好", 1400);
        recorder.text("  ", 1400);
        recorder.text(" a b ", 1400);
        recorder.text("one\ntwo", 1400);
        recorder.text("\v\"x\"\\\x01", 1400);
        // Writes the wait from 1000 to 1600 and then quit. The recorder is destroyed right after,
        // and quit must still appear only once.
        recorder.finish(2000);
    }
    const std::string written = e2e::readText(file);
    EXPECT_EQ(written,
              "# huaben " + std::string(PlayRecorder::programVersion()) +
                  " recording of \"分岔路 第二行\", Main.xml fingerprint 00112233aabbccdd\n"
                  "resize 800 600\nmove 10 20\npress 640 600.5\nwait 1\nrelease 640 600.5\nwait 1\nkeydown 65\n"
                  "wait 1\nkeydown 65 repeat\nkeyup 65\nwheel -1.5\nwait 997\ntype 你好\ntype \"  \"\n"
                  "type \" a b \"\ntype \"one\\ntwo\"\ntype \"\\v\\\"x\\\"\\\\\\x01\"\nwait 600\nquit\n");
    EXPECT_TRUE(err.str().empty());
    // What it wrote is a step file the headless host reads, and each text comes back as typed.
    const host::StepScript replayed = host::StepScript::load(file);
    std::vector<std::string> typed;
    for (const host::Step& step : replayed.steps())
        if (step.kind == host::Step::Kind::Type) typed.push_back(step.text);
    EXPECT_EQ(typed, (std::vector<std::string>{"你好", "  ", " a b ", "one\ntwo", "\v\"x\"\\\x01"}));
    EXPECT_EQ(PlayRecorder::recordedFingerprint(written), "00112233aabbccdd");
}

TEST(PlayRecorder, AWindowClosedWithoutFinishingStillEndsTheFileWithQuit) {
    const e2e::fs::path dir = e2e::testDirectory();
    const std::string file = (dir / "r.txt").string();
    std::ostringstream err;
    { PlayRecorder recorder(file, "t", "f", err); }
    // Cuts the header off at the first line break, since it carries the program version. With no
    // input recorded there is no wait either, so quit is all that remains.
    EXPECT_EQ(e2e::readText(file).substr(e2e::readText(file).find('\n') + 1), "quit\n");
}

TEST(PlayRecorder, OnlyARecordingsHeaderNamesAFingerprint) {
    struct Case {
        const char* steps;
        const char* fingerprint;
    };
    // Only the first line counts, so a header below another step gives nothing. The space and
    // carriage return after the second fingerprint must be trimmed, or it would not compare equal
    // to the story's own.
    for (const Case& c :
         {Case{"# huaben 0.1.0 recording of \"x\", Main.xml fingerprint abc\nquit\n", "abc"},
          Case{"# huaben 0.1.0 recording of \"x\", Main.xml fingerprint abc \r\n", "abc"},
          Case{"# a hand-written step file\nwait 10\n", ""},
          Case{"wait 10\n# huaben 0.1.0 recording of \"x\", Main.xml fingerprint abc\n", ""}, Case{"", ""}}) {
        EXPECT_EQ(PlayRecorder::recordedFingerprint(c.steps), c.fingerprint) << c.steps;
    }
}

TEST(PlayRecorder, AStoryFingerprintFollowsTheFilesBytes) {
    const e2e::fs::path dir = e2e::testDirectory();
    const std::string first =
        PlayRecorder::storyFingerprint(e2e::writeText(dir / "a.xml", "<data><motion/></data>").string());
    EXPECT_EQ(first.size(), 16u);
    // The same bytes under another name give the same fingerprint, so the path plays no part in
    // it.
    EXPECT_EQ(PlayRecorder::storyFingerprint(e2e::writeText(dir / "b.xml", "<data><motion/></data>").string()), first);
    EXPECT_NE(PlayRecorder::storyFingerprint(e2e::writeText(dir / "c.xml", "<data><motion>x</motion></data>").string()),
              first);
    // A story that cannot be read gives an empty string, as recordedFingerprint does for steps
    // without a header.
    EXPECT_EQ(PlayRecorder::storyFingerprint((dir / "missing.xml").string()), "");
}

}  // namespace
