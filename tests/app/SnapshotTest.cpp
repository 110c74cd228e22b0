/*
 * Takes real snapshots of a painted target, by shortcut or by direct call, and reads the written
 * files back to check their names, formats and pixels. The fixture freezes the clock, fixes the
 * time zone and points the desktop at a folder of the test's own, so file names are predictable.
 * Shortcuts go through KeyboardManager, whose class-wide state is cleared before and after each
 * test together with the default type. Misuse is expected to throw and leave no file behind.
 */
#include "app/utils/Snapshot.h"

#include "app/manager/KeyboardManager.h"
#include "platform/codec/ImageCodec.h"
#include "platform/codec/JpegCodec.h"
#include "platform/codec/PngCodec.h"
#include "platform/core/Clock.h"
#include "platform/display/DisplayContainer.h"
#include "platform/display/PixelData.h"
#include "platform/display/Stage.h"
#include "platform/fs/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using app::KeyboardManager;
using app::Snapshot;
using platform::DisplayContainer;
using platform::ImageCodec;
using platform::PixelData;
using platform::Stage;

namespace {

namespace fs = std::filesystem;

constexpr uint32_t RED = 0xFF0000;
constexpr uint32_t BLUE = 0x0000FF;
constexpr uint32_t GREEN = 0x00FF00;

// 2014-03-15 01:30:07.250 UTC, which is 09:30:07 in the zone the fixture installs.
constexpr double FROZEN_MS = 1394847007250.0;
// Year, month, day, hour, minute and second without separators; the milliseconds are dropped, so
// shots within one second share a name.
constexpr const char* FROZEN_NAME = "20140315093007";

// Compares red, green and blue one by one and requires a fully opaque pixel. With a tolerance of
// 12, 0xFFFA0305 passes for RED: the channels differ by 5, 3 and 5.
bool channelsNear(uint32_t actual, uint32_t expectedRgb, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        int a = int(actual >> shift & 0xFF);
        int e = int(expectedRgb >> shift & 0xFF);
        if (std::abs(a - e) > tolerance) return false;
    }
    return (actual >> 24) == 0xFF;
}

// A 200×100 target at (50, 50) on an 800×600 stage filled with green: its left half red, its
// right half blue. The desktop is a fresh folder that does not exist yet, the clock is frozen
// and the local time zone is eight hours east of UTC, so a name in UTC would show.
class SnapshotTest : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The test's name is part of the path, so tests do not see each other's files.
        desktop = fs::path(HUABEN_TEST_OUTPUT) / "snapshot" / info->name() / "Desktop";
        // Removing the parent also removes what an earlier run left, and the first shot has to
        // create the folder itself.
        fs::remove_all(desktop.parent_path());
        platform::FileSystem::setDesktopDirectory(desktop.string());

        const char* tz = std::getenv("TZ");
        // The text is copied because the setenv below may invalidate the pointer. If TZ was not
        // set, savedTz stays empty and TearDown unsets it again.
        if (tz) savedTz = tz;
        // POSIX counts the offset westward, so UTC-8 means eight hours east of UTC.
        setenv("TZ", "UTC-8", 1);
        // tzset makes the C library take up the changed variable.
        tzset();
        clock = std::make_shared<platform::VirtualClock>(FROZEN_MS);
        platform::Clock::setCurrent(clock);

        KeyboardManager::stopListen();
        KeyboardManager::unregAllFunction();
        Snapshot::setType("jpg");

        stage->graphics().beginFill(GREEN);
        stage->graphics().drawRect(0, 0, 800, 600);
        target->setX(50);
        target->setY(50);
        paint(RED, BLUE);
        stage->addChild(target);
    }

    void TearDown() override {
        // The shortcut is removed while the stage and target still exist; both are destroyed with
        // the fixture, after TearDown.
        KeyboardManager::stopListen();
        KeyboardManager::unregAllFunction();
        Snapshot::setType("jpg");
        platform::Clock::setCurrent(nullptr);
        if (savedTz)
            setenv("TZ", savedTz->c_str(), 1);
        else
            unsetenv("TZ");
        // The zone has to be read again after the variable is restored, or later tests in the
        // process could keep the fixture's zone.
        tzset();
        platform::FileSystem::setDesktopDirectory("");
    }

    // Clearing first replaces the old picture, so the target can be repainted between two shots.
    void paint(uint32_t left, uint32_t right) {
        target->graphics().clear();
        target->graphics().beginFill(left);
        target->graphics().drawRect(0, 0, 100, 100);
        target->graphics().beginFill(right);
        target->graphics().drawRect(100, 0, 100, 100);
        target->graphics().endFill();
    }

    std::vector<std::string> desktopFiles() const {
        std::vector<std::string> names;
        // A missing folder counts as empty, since iterating over it would throw.
        if (!fs::exists(desktop)) return names;
        for (const auto& entry : fs::directory_iterator(desktop)) names.push_back(entry.path().filename().string());
        // The order of directory iteration is unspecified, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string file(const std::string& name) const { return (desktop / name).string(); }

    // The picture is the target alone, in its own coordinates: left half `left`, right half
    // `right`, with no trace of the green stage around it.
    void expectTarget(const PixelData& picture, uint32_t left, uint32_t right, int tolerance) {
        // The size is asserted before any pixel is read, because the sample points rely on
        // 200×100.
        ASSERT_EQ(picture.width(), 200);
        ASSERT_EQ(picture.height(), 100);
        // The points stay a few pixels away from the outer edges and from the colour border at x =
        // 100, where JPEG can blend neighbouring colours.
        for (auto [x, y] : {std::pair{2, 2}, {50, 50}, {97, 97}})
            EXPECT_TRUE(channelsNear(picture.getPixel(x, y), left, tolerance)) << x << "," << y;
        for (auto [x, y] : {std::pair{103, 2}, {150, 50}, {197, 97}})
            EXPECT_TRUE(channelsNear(picture.getPixel(x, y), right, tolerance)) << x << "," << y;
    }

    fs::path desktop;
    std::optional<std::string> savedTz;
    std::shared_ptr<platform::VirtualClock> clock;
    std::shared_ptr<Stage> stage = Stage::make(800, 600);
    std::shared_ptr<DisplayContainer> target = std::make_shared<DisplayContainer>();
};

TEST_F(SnapshotTest, TheBoundKeyWritesTheTargetAsADatedJpeg) {
    Snapshot::bind(target);
    // bind was given no key, so this also checks that the default is 32.
    stage->keyDown(32);

    std::string name = std::string(FROZEN_NAME) + ".jpg";
    ASSERT_EQ(desktopFiles(), std::vector<std::string>{name});
    std::vector<uint8_t> bytes = ImageCodec::readFile(file(name));
    // The format is recognized from the bytes, so a correct extension alone would not pass.
    EXPECT_EQ(ImageCodec::sniff(bytes), ImageCodec::Format::Jpeg);
    // JPEG is lossy, hence the tolerance of 12 per channel.
    expectTarget(*platform::JpegCodec::decode(bytes.data(), bytes.size()), RED, BLUE, 12);
}

TEST_F(SnapshotTest, ShotsInOneSecondLeaveOneFileHoldingTheLast) {
    Snapshot::bind(target);
    stage->keyDown(32);
    // Swapping the colours shows which of the two shots the single file holds.
    paint(BLUE, RED);
    clock->advance(700);  // 07.950: the same second
    stage->keyDown(32);

    std::string name = std::string(FROZEN_NAME) + ".jpg";
    ASSERT_EQ(desktopFiles(), std::vector<std::string>{name});
    expectTarget(*platform::JpegCodec::decodeFile(file(name)), BLUE, RED, 12);

    clock->advance(100);  // 08.050
    stage->keyDown(32);
    EXPECT_EQ(desktopFiles(), (std::vector<std::string>{name, "20140315093008.jpg"}));
}

TEST_F(SnapshotTest, AHeldKeyShootsOnEveryRepeat) {
    Snapshot::bind(target, 13);
    stage->keyDown(13);
    for (int i = 0; i < 2; ++i) {
        // A full second passes before each repeat, so the three shots get three different names.
        clock->advance(1000);
        stage->keyDown(13, true);
    }
    EXPECT_EQ(desktopFiles(),
              (std::vector<std::string>{"20140315093007.jpg", "20140315093008.jpg", "20140315093009.jpg"}));
}

TEST_F(SnapshotTest, TheTypeChoosesTheEncoderAndNamesTheExtension) {
    // defaultType is set through setType, shotType is passed to shot(); an empty defaultType
    // stands for "jpg", and an empty shotType leaves the choice to the default.
    struct Case {
        std::optional<std::string> defaultType;
        std::optional<std::string> shotType;
        std::string extension;
        ImageCodec::Format format;
    };
    // A shot's own type wins over the default. The extension repeats the given text, while the
    // encoder is PNG for "png" and JPEG for the others here, so "bmp" names a file with JPEG
    // bytes.
    const Case cases[] = {
        {"png", std::nullopt, "png", ImageCodec::Format::Png},
        {std::nullopt, "png", "png", ImageCodec::Format::Png},
        {"png", "jpg", "jpg", ImageCodec::Format::Jpeg},
        {"bmp", std::nullopt, "bmp", ImageCodec::Format::Jpeg},
        {std::nullopt, "jpeg", "jpeg", ImageCodec::Format::Jpeg},
    };
    for (const Case& c : cases) {
        // The clock stands still, so names can repeat from case to case; an emptied folder leaves
        // only the current shot.
        fs::remove_all(desktop);
        Snapshot::setType(c.defaultType.value_or("jpg"));
        std::string path = Snapshot::shot(target, c.shotType);
        std::string name = std::string(FROZEN_NAME) + "." + c.extension;
        EXPECT_EQ(path, file(name));
        ASSERT_EQ(desktopFiles(), std::vector<std::string>{name}) << c.extension;
        std::vector<uint8_t> bytes = ImageCodec::readFile(path);
        EXPECT_EQ(ImageCodec::sniff(bytes), c.format) << c.extension;
    }

    // PNG keeps the colours exactly.
    Snapshot::setType("png");
    expectTarget(*platform::PngCodec::decodeFile(Snapshot::shot(target)), RED, BLUE, 0);
}

TEST_F(SnapshotTest, TheUncoveredPartOfThePictureIsWhite) {
    // Content only on the left half: the right half of the 200×100 picture stays white.
    auto child = std::make_shared<DisplayContainer>();
    target->graphics().clear();
    // The fill has alpha 0: it gives the target its 200×100 size without colouring it, so the
    // right half has nothing visible on it.
    target->graphics().beginFill(RED, 0);
    target->graphics().drawRect(0, 0, 200, 100);
    child->graphics().beginFill(RED);
    child->graphics().drawRect(0, 0, 100, 100);
    target->addChild(child);

    Snapshot::setType("png");
    // A tolerance of 0 is possible because PNG is lossless.
    expectTarget(*platform::PngCodec::decodeFile(Snapshot::shot(target)), RED, 0xFFFFFF, 0);
}

TEST_F(SnapshotTest, ATargetWithoutAreaWritesNothing) {
    // No width, no height, and a width of less than one whole pixel are refused alike.
    for (auto [w, h] : {std::pair{0.0, 50.0}, {50.0, 0.0}, {0.5, 50.0}}) {
        auto flat = std::make_shared<DisplayContainer>();
        flat->graphics().beginFill(RED);
        flat->graphics().drawRect(0, 0, w, h);
        stage->addChild(flat);
        EXPECT_THROW(Snapshot::shot(flat), std::invalid_argument) << w << "x" << h;
    }
    // A container with nothing drawn in it has no area either.
    EXPECT_THROW(Snapshot::shot(std::make_shared<DisplayContainer>()), std::invalid_argument);
    // The refusals must come before anything is written.
    EXPECT_EQ(desktopFiles(), std::vector<std::string>{});
}

TEST_F(SnapshotTest, TheBoundShortcutCannotBeReplacedOrShadowed) {
    Snapshot::bind(target);
    try {
        KeyboardManager::regFunction([] {}, 32);
        // FAIL returns from the test at once, so it is reached only if regFunction did not throw.
        FAIL() << "a second shortcut for 32 was accepted";
    } catch (const std::logic_error& e) {
        // Only the start of the message is looked for; KeyboardManagerTest compares the full text.
        EXPECT_NE(std::string(e.what()).find("重复对32进行按键注册"), std::string::npos) << e.what();
    }
    // The refused registration must leave the snapshot shortcut working.
    stage->keyDown(32);
    EXPECT_EQ(desktopFiles(), std::vector<std::string>{std::string(FROZEN_NAME) + ".jpg"});
}

TEST_F(SnapshotTest, MisuseIsRefused) {
    auto offStage = std::make_shared<DisplayContainer>();
    try {
        // Key 40 keeps this attempt apart from the default key.
        Snapshot::bind(offStage, 40);
        FAIL() << "bound a target that is not on a stage";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "[object DisplayContainer] stage not found!");
    }

    // The bound target is held weakly: once it is gone a shot without a target has none.
    offStage.reset();
    try {
        Snapshot::shot();
        FAIL() << "shot without a target";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("no target"), std::string::npos) << e.what();
    }
    EXPECT_THROW(Snapshot::bind(nullptr), std::invalid_argument);
    // The type becomes the file extension, so text with path separators could lead out of the
    // desktop folder.
    EXPECT_THROW(Snapshot::setType("../escape"), std::invalid_argument);
    EXPECT_THROW(Snapshot::shot(target, "a/b"), std::invalid_argument);
    // The refused setType must not have changed the default that SetUp put in place.
    EXPECT_EQ(Snapshot::type(), "jpg");
    EXPECT_EQ(desktopFiles(), std::vector<std::string>{});
}

}  // namespace
