/*
 * Drives the bulk loader from queued keys to delivered content, using real files and a loop under
 * the test's control. Keys are added, start() hands them to a number of connections, and results
 * reach the listeners while the test runs the loop. The fixture's listeners record progress pairs,
 * reports and completions, and the tests compare these records with the expected sequence. A
 * failed file still moves progress forward, and completion follows the last progress event. The
 * remaining tests cover restarting, adding during a load, dropping the loader early and wrong
 * calls.
 */
#include "platform/assets/BulkLoader.h"

#include "AssetFixture.h"
#include "platform/assets/ProgressEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform {
namespace {

class BulkLoaderTest : public test::AssetFixture {
protected:
    BulkLoaderTest() {
        loader->setRoot(dir);
        loader->setReporter([this](const std::string& line) { reports.push_back(line); });
        loader->addEventListener(ProgressEvent::PROGRESS, [this](Event& e) {
            // The cast is unchecked and relies on PROGRESS being dispatched with a ProgressEvent.
            auto& p = static_cast<ProgressEvent&>(e);
            progress.emplace_back(p.loaded(), p.total());
            // Sampled at each progress event, the moments when a finished file frees its place and
            // another may take it.
            maxInFlight = std::max(maxInFlight, loader->inFlightCount());
        });
        loader->addEventListener(BulkLoader::COMPLETE, [this](Event&) {
            ++completions;
            // Keeps how many progress events came before completion, so a test can tell that
            // COMPLETE was not sent ahead of the last of them.
            progressAtCompletion = progress.size();
        });
    }

    std::shared_ptr<BulkLoader> loader = std::make_shared<BulkLoader>();
    std::vector<std::string> reports;
    std::vector<std::pair<int, int>> progress;
    int maxInFlight = 0;
    int completions = 0;
    size_t progressAtCompletion = 0;
};

// Joins the common fixture with an int parameter, so the same body runs once for each number of
// connections.
class BulkLoaderConnectionsTest : public BulkLoaderTest, public ::testing::WithParamInterface<int> {};

TEST_P(BulkLoaderConnectionsTest, LoadsEveryKindAndCompletesAfterTheLastFile) {
    const int connections = GetParam();
    writePng("assets/Face/a.png", 3, 2, 0xFFFF0000);
    writeJpeg("assets/Bg/b.jpg", 16, 8);
    writePng("assets/Face/upper.PNG", 5, 5);
    writePng("assets/disguised.dat", 4, 1);  // a picture by its signature
    writeText("assets/Main.xml", "<story><motion key=\"start\">talk('a')</motion></story>");
    writeText("assets/notes.txt", "plain bytes");
    // These four bring the list to ten files, more than the largest number of connections, so some
    // have to wait for a free place.
    for (int i = 0; i < 4; ++i) writePng("assets/Pic/p" + std::to_string(i) + ".png", 64, 64);
    std::vector<std::string> keys{"assets/Face/a.png",    "assets/Bg/b.jpg", "assets/Face/upper.PNG",
                                  "assets/disguised.dat", "assets/Main.xml", "assets/notes.txt"};
    for (int i = 0; i < 4; ++i) keys.push_back("assets/Pic/p" + std::to_string(i) + ".png");
    for (const std::string& key : keys) loader->add(key);
    const int total = static_cast<int>(keys.size());

    loader->start(connections);
    // start() fills its connections at once, and nothing is delivered until the loop runs; that is
    // why the count is exact here and the loader is not yet loaded.
    EXPECT_EQ(loader->inFlightCount(), connections);
    EXPECT_FALSE(loader->isLoaded());
    loop.waitForBackgroundWork();

    EXPECT_EQ(completions, 1);
    ASSERT_EQ(progress.size(), keys.size());
    EXPECT_EQ(progressAtCompletion, keys.size());
    // With ten files the pairs must run (1, 10), (2, 10) up to (10, 10), without a gap or a
    // repeat, however many connections work at once.
    for (int i = 0; i < total; ++i) EXPECT_EQ(progress[i], std::make_pair(i + 1, total));
    EXPECT_LE(maxInFlight, connections);
    EXPECT_TRUE(loader->isLoaded());
    EXPECT_FALSE(loader->isRunning());
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(reports.empty()) << reports.front();
    for (const std::string& key : keys) EXPECT_TRUE(loader->has(key)) << key;

    auto a = loader->getPixelData("assets/Face/a.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->width(), 3);
    EXPECT_EQ(a->height(), 2);
    EXPECT_EQ(a->getPixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(loader->getPixelData("assets/Face/a.png"), a);  // decoded once, shared
    BitmapPtr bitmap = loader->getBitmap("assets/Face/a.png");
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->pixelData(), a);
    EXPECT_TRUE(bitmap->smoothing());
    // Each call makes a new bitmap node around the same pixels, so one picture can be shown in
    // several places without being decoded twice.
    EXPECT_NE(loader->getBitmap("assets/Face/a.png"), bitmap);
    EXPECT_EQ(loader->getPixelData("assets/Bg/b.jpg")->width(), 16);
    EXPECT_EQ(loader->getPixelData("assets/disguised.dat")->width(), 4);

    XmlDocumentPtr xml = loader->getXml("assets/Main.xml");
    ASSERT_TRUE(xml);
    EXPECT_NE(xml->markup.find("motion key=\"start\""), std::string::npos);
    auto bytes = loader->getBytes("assets/notes.txt");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "plain bytes");

    // Each key gives only its own kind of content.
    EXPECT_FALSE(loader->getXml("assets/Face/a.png"));
    EXPECT_FALSE(loader->getBytes("assets/Face/a.png"));
    EXPECT_FALSE(loader->getPixelData("assets/Main.xml"));
    EXPECT_FALSE(loader->getBitmap("assets/none.png"));
}

INSTANTIATE_TEST_SUITE_P(Connections, BulkLoaderConnectionsTest, ::testing::Values(1, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // The suffix gives readable test names, "1_connection" and
                             // "4_connections"; it may hold only characters that are valid in a
                             // test name.
                             return std::to_string(info.param) + (info.param == 1 ? "_connection" : "_connections");
                         });

TEST_F(BulkLoaderTest, SlowAndFastFilesAreDeliveredInTheOrderTheyWereAdded) {
    // Large files between small ones: the workers finish out of order, the loop never sees it.
    std::vector<std::string> keys;
    for (int i = 0; i < 12; ++i) {
        const std::string key = "assets/f" + std::to_string(i) + (i % 3 == 0 ? ".bin" : ".png");
        // Indexes 0, 3, 6 and 9 become 6 MiB noise files, and the other eight are tiny pictures
        // that take far less work.
        if (i % 3 == 0) {
            writeNoise(key, 6u << 20);
        } else {
            writePng(key, 8, 8);
        }
        keys.push_back(key);
        loader->add(key);
    }
    std::vector<std::vector<bool>> seen;
    // Each progress event takes a snapshot of which keys are available at that moment, so the
    // order of delivery can be checked afterwards.
    loader->addEventListener(ProgressEvent::PROGRESS, [&](Event&) {
        std::vector<bool> done;
        for (const std::string& key : keys) done.push_back(loader->has(key));
        seen.push_back(done);
    });
    loader->start(1);
    loop.waitForBackgroundWork();

    ASSERT_EQ(seen.size(), keys.size());
    // At progress i exactly the keys 0 to i may be present: at i = 1, f0.bin and f1.png are there
    // and f2.png is not, even if its work is already done.
    for (size_t i = 0; i < seen.size(); ++i)
        for (size_t k = 0; k < keys.size(); ++k) EXPECT_EQ(seen[i][k], k <= i) << "progress " << i << ", " << keys[k];
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(progressAtCompletion, keys.size());
}

TEST_F(BulkLoaderTest, FailedFilesAreReportedCountAsDoneAndGiveNoContent) {
    writePng("assets/good.png", 2, 2);
    writeNoise("assets/broken.png", 2000);
    // The bytes open like a JPEG, so the file is taken for a picture and fails while its header is
    // being read.
    writeText("assets/cut.jpg", "\xFF\xD8\xFF\xE0 not the rest of a JPEG");
    writeText("assets/bad.xml", "<story><motion></story>");
    const std::vector<std::string> failing{"assets/missing.jpg", "assets/broken.png", "assets/cut.jpg",
                                           "assets/bad.xml"};
    loader->add("assets/good.png");
    for (const std::string& key : failing) loader->add(key);

    loader->start(2);
    loop.waitForBackgroundWork();

    EXPECT_EQ(completions, 1);
    // One good and four failed files still end at (5, 5); if failures were not counted, the load
    // could not complete.
    EXPECT_EQ(progress.back(), std::make_pair(5, 5));
    EXPECT_TRUE(loader->has("assets/good.png"));
    ASSERT_EQ(reports.size(), failing.size());
    for (const std::string& key : failing) {
        SCOPED_TRACE(key);
        std::string error = loader->errorOf(key);
        // rfind with position 0 looks only at the start of the string, so this checks that the
        // message begins with the key.
        EXPECT_EQ(error.rfind(key + ": ", 0), 0u) << error;
        EXPECT_EQ(std::count(reports.begin(), reports.end(), error), 1);
        EXPECT_FALSE(loader->has(key));
        EXPECT_FALSE(loader->getPixelData(key));
        EXPECT_FALSE(loader->getXml(key));
        EXPECT_FALSE(loader->getBytes(key));
    }
    EXPECT_NE(loader->errorOf("assets/missing.jpg").find("No such file"), std::string::npos);
    EXPECT_NE(loader->errorOf("assets/bad.xml").find("XML parse error"), std::string::npos);
    EXPECT_EQ(loader->errorOf("assets/good.png"), "");
}

TEST_F(BulkLoaderTest, AddingAfterCompletionAndStartingAgainLoadsTheNewOnes) {
    writePng("assets/a.png", 2, 2);
    loader->add("assets/a.png");
    loader->add("assets/late.png");  // missing at first
    loader->start();
    loop.waitForBackgroundWork();
    ASSERT_EQ(completions, 1);
    ASSERT_FALSE(loader->has("assets/late.png"));

    writePng("assets/b.png", 2, 2);
    writePng("assets/late.png", 2, 2);
    loader->add("assets/a.png");     // loaded already: not again
    loader->add("assets/late.png");  // failed: tried again
    loader->add("assets/b.png");
    // Only a.png counts as loaded at this point; late.png is queued again and b.png is new, which
    // makes one of three.
    EXPECT_EQ(loader->totalCount(), 3);
    EXPECT_EQ(loader->loadedCount(), 1);
    EXPECT_FALSE(loader->isLoaded());
    loader->start();
    loop.waitForBackgroundWork();

    EXPECT_EQ(completions, 2);
    // The first run counts the failure, giving (1, 2) and (2, 2). The second starts from the one
    // picture kept, so its two files give (2, 3) and (3, 3).
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}, {2, 3}, {3, 3}}));
    EXPECT_TRUE(loader->has("assets/late.png"));
    EXPECT_TRUE(loader->has("assets/b.png"));
    EXPECT_EQ(loader->errorOf("assets/late.png"), "");
}

TEST_F(BulkLoaderTest, AFileAddedDuringALoadJoinsIt) {
    writePng("assets/a.png", 2, 2);
    writePng("assets/b.png", 2, 2);
    loader->add("assets/a.png");
    bool addedLate = false;
    loader->addEventListener(ProgressEvent::PROGRESS, [&](Event&) {
        // Added inside the progress event of what was the last file, so the loader has to look at
        // its queue again before it completes. The flag stops the second progress event from
        // adding the key once more.
        if (!addedLate) loader->add("assets/b.png");
        addedLate = true;
    });
    loader->start();
    loop.waitForBackgroundWork();

    EXPECT_EQ(completions, 1);
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}}));
    EXPECT_TRUE(loader->has("assets/b.png"));
}

TEST_F(BulkLoaderTest, StartWithNothingQueuedCompletesFromTheLoop) {
    loader->start();
    // Completion is not sent from inside start(), so a caller can still attach a listener after
    // starting an empty load.
    EXPECT_EQ(completions, 0);
    loop.runPending();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(progress.empty());
}

TEST_F(BulkLoaderTest, AHeadlessClockLetsLoadingFinishBeforeItMoves) {
    loop.setBackgroundPolicy(BackgroundPolicy::FinishBeforeClockMoves);
    for (int i = 0; i < 6; ++i) {
        writePng("assets/p" + std::to_string(i) + ".png", 256, 256);
        loader->add("assets/p" + std::to_string(i) + ".png");
    }
    bool completeBeforeTimer = false;
    // The timer notes whether loading had already completed when it fired. The flag starts false,
    // so a timer that does not fire fails the test too.
    loop.setTimeout([&] { completeBeforeTimer = completions == 1; }, 1);
    loader->start(3);
    loop.advance(1);
    EXPECT_TRUE(completeBeforeTimer);
}

TEST_F(BulkLoaderTest, GoingAwayWhileLoadingDropsTheResults) {
    for (int i = 0; i < 8; ++i) {
        writePng("assets/p" + std::to_string(i) + ".png", 256, 256);
        loader->add("assets/p" + std::to_string(i) + ".png");
    }
    loader->start(4);
    // Drops the fixture's reference while up to four files are being worked on; their results must
    // find nobody to deliver to.
    loader.reset();
    loop.waitForBackgroundWork();
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(progress.empty());
}

TEST_F(BulkLoaderTest, MisuseThrows) {
    EXPECT_THROW(loader->add(""), std::invalid_argument);
    EXPECT_THROW(loader->start(0), std::invalid_argument);
    // After shutdown the same calls fail with logic_error, because the loader's state is wrong;
    // the checks above fail with invalid_argument, because the argument is.
    loader->shutdown();
    EXPECT_THROW(loader->add("assets/a.png"), std::logic_error);
    EXPECT_THROW(loader->start(), std::logic_error);
}

TEST(ProgressEventTest, CloneKeepsTheCountsForARedispatch) {
    ProgressEvent event(ProgressEvent::PROGRESS, 3, 7);
    // A clone made as a plain Event would lose the counts, and listeners that cast to
    // ProgressEvent would then read something that is not there.
    auto copy = std::dynamic_pointer_cast<ProgressEvent>(event.clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->loaded(), 3);
    EXPECT_EQ(copy->total(), 7);
    EXPECT_EQ(copy->toString(),
              "[ProgressEvent type=\"progress\" bubbles=false cancelable=false eventPhase=0 loaded=3 total=7]");
}

}  // namespace
}  // namespace platform
