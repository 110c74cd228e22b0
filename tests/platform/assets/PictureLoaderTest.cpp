/*
 * Loads pictures from files the tests write and checks what the loader shows and reports. A
 * typical test starts a load, waits for the background work, and only then looks at the result.
 * Listeners append to one shared list of event names and note the child count at that moment, so a
 * test can tell how a load ended and whether the picture was already in place.
 */
#include "platform/assets/PictureLoader.h"

#include "AssetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

class PictureLoaderTest : public test::AssetFixture {
protected:
    // The loader member is built before this body runs, so both listeners are attached before a
    // test can start a load. They reach the loader through the fixture, not through the event.
    PictureLoaderTest() {
        for (const char* type : {PictureLoader::COMPLETE, PictureLoader::ERROR})
            loader->addEventListener(type, [this](Event& e) {
                events.push_back(e.type());
                childrenAtEvent = loader->numChildren();
            });
    }
    std::string path(const std::string& key) const { return dir + "/" + key; }

    std::shared_ptr<PictureLoader> loader = std::make_shared<PictureLoader>();
    std::vector<std::string> events;
    // No real child count is negative, so -1 means no event has arrived.
    int childrenAtEvent = -1;
};

TEST_F(PictureLoaderTest, ShowsThePictureAndThenReportsComplete) {
    writePng("assets/a.png", 30, 20);
    loader->load(path("assets/a.png"));
    // The call to load() must return with nothing shown yet; the result arrives while the loop is
    // being waited on.
    EXPECT_FALSE(loader->loaded());
    EXPECT_EQ(loader->numChildren(), 0);
    loop.waitForBackgroundWork();

    EXPECT_EQ(events, (std::vector<std::string>{"complete"}));
    EXPECT_EQ(childrenAtEvent, 1);  // the picture is in place when listeners hear of it
    EXPECT_TRUE(loader->loaded());
    auto bitmap = std::dynamic_pointer_cast<Bitmap>(loader->getChildAt(0));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap, loader->content());
    EXPECT_TRUE(bitmap->smoothing());
    EXPECT_EQ(loader->width(), 30);
    EXPECT_EQ(loader->height(), 20);
}

TEST_F(PictureLoaderTest, AFileThatDoesNotDecodeReportsAnError) {
    writeNoise("assets/broken.png", 500);
    for (const std::string key : {"assets/broken.png", "assets/missing.png"}) {
        SCOPED_TRACE(key);
        // Both rounds use the same loader and list, so the first round's "error" must not be
        // counted in the second.
        events.clear();
        loader->load(path(key));
        loop.waitForBackgroundWork();
        EXPECT_EQ(events, (std::vector<std::string>{"error"}));
        EXPECT_FALSE(loader->loaded());
        EXPECT_EQ(loader->numChildren(), 0);
        // rfind with position 0 is a starts-with test: the path is fixed, the reason after it is
        // free.
        EXPECT_EQ(loader->error().rfind(path(key) + ": ", 0), 0u) << loader->error();
    }
}

TEST_F(PictureLoaderTest, LoadingAgainReplacesThePicture) {
    writePng("assets/a.png", 30, 20);
    writeJpeg("assets/b.jpg", 16, 8);
    loader->load(path("assets/a.png"));
    loader->load(path("assets/b.jpg"));  // the first result is dropped
    loop.waitForBackgroundWork();
    EXPECT_EQ(events, (std::vector<std::string>{"complete"}));
    EXPECT_EQ(loader->width(), 16);

    loader->load(path("assets/a.png"));
    // Starting a load ends the loaded state at once, although b.jpg had finished.
    EXPECT_FALSE(loader->loaded());
    loop.waitForBackgroundWork();
    EXPECT_EQ(loader->numChildren(), 1);
    EXPECT_EQ(loader->width(), 30);
}

TEST_F(PictureLoaderTest, ALoaderDestroyedWhileDecodingIsLeftAlone) {
    writePng("assets/big.png", 512, 512);
    loader->load(path("assets/big.png"));
    // The listener would go through this now empty pointer if an event still came.
    loader.reset();
    loop.waitForBackgroundWork();
    EXPECT_TRUE(events.empty());
}

TEST_F(PictureLoaderTest, MisuseThrows) {
    EXPECT_THROW(loader->load(""), std::invalid_argument);
    PictureLoader unowned;
    // The loader lives on the stack, with no shared_ptr owning it. The path is not empty, because
    // the invalid_argument for an empty path is also a logic_error and would hide the difference.
    EXPECT_THROW(unowned.load(path("assets/a.png")), std::logic_error);
}

}  // namespace
}  // namespace platform
