// The program context: what a run sets up is taken down as it ends, so that the same process can
// run the program again from the start, with another data directory.
#include "Main.h"
#include "app/manager/SingletonManager.h"
#include "host/session/ProgramSession.h"
#include "platform/core/Clock.h"
#include "platform/display/Stage.h"
#include "platform/media/SilentAudioDevice.h"
#include "platform/media/SoundLibrary.h"
#include "platform/store/Store.h"
#include "platform/time/EventLoop.h"
#include "support/DiagnosticCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(ProgramSession, ARunTakesDownWhatItSetUpSoThatTheNextOneStartsAfresh) {
    const fs::path dir = fs::path(HUABEN_TEST_OUTPUT) / "host" / "ProgramSession";
    fs::remove_all(dir);
    auto clock = std::make_shared<platform::VirtualClock>();
    platform::Clock::setCurrent(clock);
    platform::EventLoop loop(clock);
    loop.makeCurrent();
    loop.setBackgroundPolicy(platform::BackgroundPolicy::FinishBeforeClockMoves);
    const auto stage = platform::Stage::make(1280, 720);
    std::vector<std::string> errors;
    const testsupport::DiagnosticCapture capture(errors, platform::Severity::Error);

    for (const char* run : {"first", "second"}) {
        SCOPED_TRACE(run);
        const fs::path data = dir / run;
        {
            host::ProgramSession session(loop, stage, std::make_shared<platform::SilentAudioDevice>(loop),
                                         {HUABEN_SOURCE_DIR, data.string(), ""});
            for (int frames = 0; session.main()->currentViewName() != "HomeView" && frames < 6000; ++frames)
                loop.advance(platform::EventLoop::FRAME_INTERVAL_MS);
            ASSERT_EQ(session.main()->currentViewName(), "HomeView");
            // Opens the store in this run's data directory; a store left open by the run before
            // would refuse the directory.
            app::SingletonManager::sharedObject()->setData("run", platform::Value(run));
        }
        EXPECT_TRUE(fs::exists(data / platform::Store::FILE_NAME)) << "the store closed, writing the record";
        EXPECT_EQ(stage->numChildren(), 0) << "the program's display tree went";
        EXPECT_FALSE(platform::SoundLibrary::instance().isPlaying("assets/MenuBgm.mp3")) << "the menu music stopped";
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
    platform::Clock::setCurrent(std::make_shared<platform::SystemClock>());
}

}  // namespace
