/*
 * Covers what the two picture formats have in common: choosing a decoder by content, error
 * messages that begin with the file's name, writing files, and the size limit. Nearly all failures
 * go through one helper that turns a CodecError into its text, so the wording itself is under
 * test. File tests work in a scratch directory and list it afterwards, which shows whether a write
 * left anything extra behind.
 */
#include "platform/codec/CodecError.h"
#include "platform/codec/ImageCodec.h"
#include "platform/codec/JpegCodec.h"
#include "platform/codec/PngCodec.h"
#include "platform/display/PixelData.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "ScratchDirectory.h"

using platform::CodecError;
using platform::ImageCodec;
using platform::JpegCodec;
using platform::PixelData;
using platform::PngCodec;

namespace {

// Returns the text of the CodecError that the action throws. An action that throws nothing records
// a failure and yields an empty string, so the caller's comparison fails as well; any other
// exception type passes through to the test framework.
std::string messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const CodecError& e) {
        return e.what();
    }
    ADD_FAILURE() << "no CodecError";
    return {};
}

}  // namespace

TEST(ImageCodec, DecodeAnyChoosesBySignatureNotByName) {
    auto pixels = PixelData::make(8, 8, 0xFF336699);
    std::vector<uint8_t> png = PngCodec::encode(*pixels);
    std::vector<uint8_t> jpeg = JpegCodec::encode(*pixels, 95);
    EXPECT_EQ(ImageCodec::sniff(png), ImageCodec::Format::Png);
    EXPECT_EQ(ImageCodec::sniff(jpeg), ImageCodec::Format::Jpeg);
    // The names contradict the content on purpose. PNG is lossless, so the pixel must match
    // exactly; for the lossy JPEG only the width is compared.
    EXPECT_EQ(ImageCodec::decodeAny(png, "really-a-png.jpg")->getPixel(3, 3), 0xFF336699u);
    EXPECT_EQ(ImageCodec::decodeAny(jpeg, "really-a-jpeg.png")->width(), 8);
}

TEST(ImageCodec, UnknownContentAndMissingFilesNameTheFile) {
    const std::vector<uint8_t> text = {'<', 'x', 'm', 'l', '>'};
    EXPECT_EQ(messageOf([&] { ImageCodec::decodeAny(text, "assets/Main.xml"); }),
              "assets/Main.xml: not a PNG or JPEG picture (unknown signature)");
    // Empty input has its own message and does not fall under the unknown signature.
    EXPECT_EQ(messageOf([&] { ImageCodec::decodeAny({}, "a.png"); }), "a.png: empty file, not a picture");

    ScratchDirectory dir;
    EXPECT_EQ(messageOf([&] { ImageCodec::decodeFile(dir.file("missing.png")); }),
              dir.file("missing.png") + ": cannot open: No such file or directory");
    // Only the eight signature bytes are written, so the content is recognised as PNG and the
    // failure has to come from the PNG decoder. The temporary stream closes at the end of the
    // statement, before the file is read.
    std::ofstream(dir.file("cut.png"), std::ios::binary) << "\x89PNG\r\n\x1a\n";
    EXPECT_EQ(messageOf([&] {
                  ImageCodec::decodeFile(dir.file("cut.png"));
              }).rfind(dir.file("cut.png") + ": PNG decode failed: ", 0),
              0u);
}

TEST(ImageCodec, FailedWriteLeavesNothingBehind) {
    ScratchDirectory dir;
    auto pixels = PixelData::make(4, 4, 0xFFFFFFFF);

    // The final name is taken by a directory, which is never replaced.
    std::filesystem::create_directory(dir.path() / "taken.png");
    std::string message = messageOf([&] { PngCodec::encodeFile(*pixels, dir.file("taken.png")); });
    EXPECT_EQ(message, dir.file("taken.png") + ": cannot write: a directory is there, not a regular file");
    // The listing would also show a half-written or temporary file, so one entry means the failed
    // write cleaned up after itself.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"taken.png"});
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "taken.png"));

    // Here the parent directory is absent, so creation fails before any byte is written. Only the
    // start of the message is compared, as the reason follows it.
    message = messageOf([&] { JpegCodec::encodeFile(*pixels, dir.file("no/such/dir/shot.jpg")); });
    EXPECT_EQ(message.rfind(dir.file("no/such/dir/shot.jpg") + ": cannot create file: ", 0), 0u) << message;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"taken.png"});
}

TEST(ImageCodec, WriteFileReplacesAnExistingFileWhole) {
    ScratchDirectory dir;
    std::string path = dir.file("data.bin");
    ImageCodec::writeFile(path, std::vector<uint8_t>(1000, 0xAA));
    // The second content is shorter on purpose: writing over the old bytes in place without
    // truncating would leave 997 of the first 1000 behind the new three.
    ImageCodec::writeFile(path, std::vector<uint8_t>{1, 2, 3});
    EXPECT_EQ(ImageCodec::readFile(path), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"data.bin"});
}

// Writing renames a new file over the name; only a regular file may be what it replaces.
TEST(ImageCodec, WriteFileReplacesNothingButARegularFile) {
    // The kind is more than a trace label: it is the exact wording expected in the error message.
    struct Occupant {
        const char* kind;
        std::function<void(const std::string& path)> make;
    };
    const Occupant occupants[] = {
        {"a directory", [](const std::string& path) { std::filesystem::create_directory(path); }},
        {"a named pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a device",
         // Needs the right to make device nodes; without it the case is left out.
         [](const std::string& path) { ::mknod(path.c_str(), S_IFCHR | 0600, ::makedev(1, 3)); }},
        {"a symbolic link",
         [](const std::string& path) {
             // The target is a regular file, so a check that followed the link would find nothing
             // to refuse.
             std::ofstream(path + ".target") << "kept";
             std::filesystem::create_symlink(path + ".target", path);
         }},
    };
    for (const Occupant& o : occupants) {
        SCOPED_TRACE(o.kind);
        ScratchDirectory dir;
        const std::string path = dir.file("shot.png");
        o.make(path);
        struct stat before {};
        // lstat looks at the link itself, not at its target. A failure means that nothing could be
        // created under the name, as with a device node made without the needed right, and the
        // case is skipped.
        if (::lstat(path.c_str(), &before) != 0) continue;
        EXPECT_EQ(messageOf([&] { PngCodec::encodeFile(*PixelData::make(2, 2, 0xFF000000), path); }),
                  path + ": cannot write: " + o.kind + " is there, not a regular file");
        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        // A rename over the name would put another inode there. The mode compared next also holds
        // the file type, so a pipe must still be a pipe.
        EXPECT_EQ(after.st_ino, before.st_ino) << "the same thing stands there";
        EXPECT_EQ(after.st_mode, before.st_mode);
        // The link case rightly has a second entry, its target, so the check looks for temporary
        // names instead of comparing the whole listing.
        for (const std::string& name : dir.entries()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
    ScratchDirectory dir;
    // The .txt ending does not matter: the encoder called decides the format.
    std::ofstream(dir.file("shot.txt")) << "old";
    PngCodec::encodeFile(*PixelData::make(2, 2, 0xFF000000), dir.file("shot.txt"));
    EXPECT_EQ(ImageCodec::sniff(ImageCodec::readFile(dir.file("shot.txt"))), ImageCodec::Format::Png)
        << "a regular file is replaced";
}

TEST(ImageCodec, OversizedPicturesAreRefused) {
    // A PNG signature and header declaring 20000 × 1 pixels.
    const std::vector<uint8_t> widePng = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00,
                                          0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x4E, 0x20, 0x00, 0x00,
                                          0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x3B, 0xB4, 0x9E, 0x8E};
    EXPECT_EQ(messageOf([&] { ImageCodec::decodeAny(widePng, "wide.png"); }).rfind("wide.png: PNG decode failed: ", 0),
              0u);

    // A real JPEG whose frame header is changed to claim a width of 20000.
    std::vector<uint8_t> jpeg = JpegCodec::encode(*PixelData::make(8, 8, 0xFF000000));
    // FF C0 is the marker that opens a baseline frame header.
    const uint8_t frameMarker[] = {0xFF, 0xC0};
    auto sof = std::search(jpeg.begin(), jpeg.end(), std::begin(frameMarker), std::end(frameMarker));
    ASSERT_NE(sof, jpeg.end());
    // Counted from the marker: two marker bytes, two of length, one of precision, two of height,
    // then the width at offsets 7 and 8, high byte first. 20000 is 0x4E20, so 0x4E and 0x20 are
    // stored. The height keeps its 8, which is why the message says 20000x8.
    sof[7] = 20000 >> 8;
    sof[8] = 20000 & 0xFF;
    EXPECT_EQ(messageOf([&] { ImageCodec::decodeAny(jpeg, "wide.jpg"); }),
              "wide.jpg: JPEG decode failed: picture of 20000x8 pixels is larger than 16384 on a side");
}
