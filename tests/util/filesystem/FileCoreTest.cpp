/*
 * Runs FileCore against real files and compares what reaches the disk byte by byte. Each fixture
 * test works in its own directory: the helpers prepare old content there, createFile writes over
 * or beside it, and read brings the bytes back. Further tests cover the order in which a directory
 * tree is listed, the mapping of web addresses to storage paths and the HTML built for video and
 * PDF pages. Misuse is expected as std::invalid_argument, trouble on the disk as
 * platform::FileError.
 */
#include "util/filesystem/FileCore.h"

#include "platform/core/Amf3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

using util::FileCore;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// A fresh, empty directory per test under the build's test output.
class FileCoreTest : public ::testing::Test {
protected:
    // Clearing happens before the test and not after it, so the output of the last run stays on
    // disk for inspection. The directory is named after the test alone, without its suite.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _dir = fs::path(HUABEN_TEST_OUTPUT) / "util-filecore" / info->name();
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }

    std::string path(const std::string& relative) const { return (_dir / relative).string(); }

    // A file that cannot be opened also reads as empty, so an empty result does not prove that the
    // file exists.
    static Bytes read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static void write(const std::string& file, const std::string& text) {
        fs::create_directories(fs::path(file).parent_path());
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the code under test opens it.
        std::ofstream(file, std::ios::binary) << text;
    }

    static std::vector<std::string> names(const std::vector<platform::DirectoryEntry>& entries) {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(e.name);
        return out;
    }

    fs::path _dir;
};

platform::MapPtr options(std::initializer_list<std::pair<std::string, platform::Value>> entries) {
    return platform::Map::make(entries);
}

TEST_F(FileCoreTest, WritesEachTypeBigEndian) {
    struct Case {
        const char* type;
        platform::Value content;
        Bytes expected;
    };
    // Integers keep only their low bytes: 258 is 0x0102 and leaves 0x02 as a byte, and 65537 is
    // 0x10001 and leaves 0x0001 as a short. Numbers given as multiByte are written as their
    // decimal text. An unknown type is no error; it leaves an empty file.
    const Case cases[] = {
        {"byte", platform::Value(258), {0x02}},
        {"byte", platform::Value(-1), {0xFF}},
        {"boolean", platform::Value(true), {0x01}},
        {"boolean", platform::Value(false), {0x00}},
        {"float", platform::Value(1.5), {0x3F, 0xC0, 0x00, 0x00}},
        {"double", platform::Value(-2.0), {0xC0, 0x00, 0, 0, 0, 0, 0, 0}},
        {"int", platform::Value(-2), {0xFF, 0xFF, 0xFF, 0xFE}},
        {"int", platform::Value(2147483648.0), {0x80, 0x00, 0x00, 0x00}},  // wraps
        {"short", platform::Value(65537), {0x00, 0x01}},
        {"unsignedInt", platform::Value(1), {0x00, 0x00, 0x00, 0x01}},
        {"unsignedInt", platform::Value(-1), {0xFF, 0xFF, 0xFF, 0xFF}},
        {"multiByte", platform::Value("中a"), {0xE4, 0xB8, 0xAD, 0x61}},
        {"multiByte", platform::Value(12), {'1', '2'}},
        {"notAType", platform::Value(12), {}},
    };
    for (const Case& c : cases) {
        // Rows of the same type share a file, so the later ones also rely on the default mode
        // replacing what the earlier ones wrote.
        std::string file = path(std::string(c.type) + ".bin");
        EXPECT_EQ(FileCore::createFile(c.content, c.type, file), file);
        EXPECT_EQ(read(file), c.expected) << c.type << " " << c.content.toString();
    }

    platform::Value record(platform::Map::make({{"name", platform::Value("x")}, {"n", platform::Value(3)}}));
    std::string object = FileCore::createFile(record, "object", path("object.bin"));
    // The expected bytes come from the platform's own encoder, so this shows that createFile adds
    // nothing around them, not that the encoding itself is right.
    EXPECT_EQ(read(object), platform::encodeAmf3(record));
}

TEST_F(FileCoreTest, EncodesTextInTheCharacterSet) {
    struct Case {
        const char* charSet;
        const char* text;
        Bytes expected;
    };
    // In iso-2022-jp, escape sequences switch between ASCII and two-byte characters. The bytes 1B
    // 24 42 enter the two-byte set and 1B 28 42 return to ASCII. The return has to come before the
    // '?' that replaces a character the set lacks, or a decoder would take the '?' for half of a
    // pair.
    const Case cases[] = {
        {"utf-8", "é", {0xC3, 0xA9}},
        {"UTF-8", "é", {0xC3, 0xA9}},
        {"gb2312", "中文", {0xD6, 0xD0, 0xCE, 0xC4}},
        {"utf-16", "中a", {0x4E, 0x2D, 0x00, 0x61}},  // big-endian, no byte-order mark
        {"utf-16le", "中", {0x2D, 0x4E}},
        {"iso-8859-1", "a中b", {'a', '?', 'b'}},                                  // a character the set lacks
        {"iso-2022-jp", "中", {0x1B, 0x24, 0x42, 0x43, 0x66, 0x1B, 0x28, 0x42}},  // ends in its initial state
        {"iso-2022-jp", "中\xF0\x9F\x98\x80", {0x1B, 0x24, 0x42, 0x43, 0x66, 0x1B, 0x28, 0x42, '?'}},
        {"gb2312", "", {}},
    };
    for (const Case& c : cases) {
        std::string file = FileCore::createFile(platform::Value(c.text), "multiByte", path("text.bin"),
                                                options({{"charSet", platform::Value(c.charSet)}}));
        EXPECT_EQ(read(file), c.expected) << c.charSet;
    }
}

TEST_F(FileCoreTest, WritesByteBuffersAndReplacesOldContent) {
    std::string file = path("shot.jpg");
    write(file, "a much longer old content");
    EXPECT_EQ(FileCore::createFile(Bytes{1, 2, 3}, "byteArray", file), file);
    EXPECT_EQ(read(file), (Bytes{1, 2, 3}));
    EXPECT_EQ(FileCore::createFile(Bytes{9}, "unknownType", file), file);
    // An unknown type empties the file even when the content is a byte buffer. The directory count
    // below shows that the file is still there, which read alone could not.
    EXPECT_TRUE(read(file).empty());
    // Nothing but the file itself is left in the directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(_dir), fs::directory_iterator()), 1);
}

TEST_F(FileCoreTest, CreatesMissingDirectoriesAndTemporaryFiles) {
    std::string deep = path("a/b/c/file.bin");
    FileCore::createFile(Bytes{7}, "byteArray", deep);
    EXPECT_EQ(read(deep), (Bytes{7}));

    std::string temporary = FileCore::createFile(platform::Value(5), "int");
    EXPECT_EQ(fs::path(temporary).parent_path(), fs::path(platform::FileSystem::temporaryDirectory()));
    EXPECT_EQ(read(temporary), (Bytes{0, 0, 0, 5}));
    std::string another = FileCore::createFile(Bytes{1});
    EXPECT_NE(another, temporary);
    // Without a path the file lands in the system's temporary directory, which SetUp does not
    // clear, so the test removes both files itself.
    fs::remove(temporary);
    fs::remove(another);
}

TEST_F(FileCoreTest, AppendsAndUpdatesInTheirModes) {
    std::string file = path("modes.bin");
    write(file, "abcdef");
    // Update writes from the start without cutting the file short: two new bytes replace "ab" and
    // "cdef" stays. Append then adds at the end, and for a file that does not exist yet it creates
    // one.
    FileCore::createFile(platform::Value("XY"), "multiByte", file, options({{"fileMode", platform::Value("update")}}));
    EXPECT_EQ(read(file), (Bytes{'X', 'Y', 'c', 'd', 'e', 'f'}));
    FileCore::createFile(platform::Value("12"), "multiByte", file, options({{"fileMode", platform::Value("append")}}));
    EXPECT_EQ(read(file), (Bytes{'X', 'Y', 'c', 'd', 'e', 'f', '1', '2'}));
    FileCore::createFile(platform::Value("new"), "multiByte", file, options({{"fileMode", platform::Value::null()}}));
    EXPECT_EQ(read(file), (Bytes{'n', 'e', 'w'}));  // a null mode is the default "write"

    std::string fresh = path("fresh.bin");
    FileCore::createFile(platform::Value(true), "boolean", fresh, options({{"fileMode", platform::Value("append")}}));
    EXPECT_EQ(read(fresh), (Bytes{1}));
}

TEST_F(FileCoreTest, RefusesMisuseBeforeTouchingTheFile) {
    std::string file = path("untouched.bin");
    auto mode = [](const char* m) { return options({{"fileMode", platform::Value(m)}}); };
    EXPECT_THROW(FileCore::createFile(platform::Value(1), "int", file, mode("read")), std::invalid_argument);
    EXPECT_THROW(FileCore::createFile(platform::Value(1), "int", file, mode("overwrite")), std::invalid_argument);
    EXPECT_THROW(FileCore::createFile(platform::Value("x"), "multiByte", file,
                                      options({{"charSet", platform::Value("no-such-set")}})),
                 std::invalid_argument);
    EXPECT_THROW(FileCore::createFile(platform::Value(1), "byteArray", file), std::invalid_argument);
    EXPECT_THROW(FileCore::createFile(Bytes{1}, "int", file), std::invalid_argument);
    // The calls above share one path, so this single check shows that each of them was refused
    // before the file was created.
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(FileCoreTest, FailsToWriteUnderARegularFile) {
    write(path("plain"), "x");
    std::string target = path("plain/sub/out.bin");
    // Here a directory would have to be made below a regular file; in the next call the parent
    // itself is that file. Both must fail and leave its content alone.
    EXPECT_THROW(FileCore::createFile(Bytes{1}, "byteArray", target), platform::FileError);
    EXPECT_THROW(FileCore::createFile(Bytes{1}, "byteArray", path("plain/out.bin")), platform::FileError);
    EXPECT_EQ(read(path("plain")), (Bytes{'x'}));
}

TEST_F(FileCoreTest, ListsEveryEntryOfATreeOnce) {
    write(path("root/A/a1"), "1");
    write(path("root/A/B/b1"), "2");
    write(path("root/f"), "3");
    std::string root = path("root");
    std::vector<platform::DirectoryEntry> all = FileCore::getAllFiles(root);

    // A directory's own entries, in listing order, come before what its subdirectories hold.
    std::vector<std::string> expected = names(platform::FileSystem::listDirectory(root));
    for (const auto& e : platform::FileSystem::listDirectory(path("root/A"))) expected.push_back(e.name);
    expected.push_back("b1");
    EXPECT_EQ(names(all), expected);
    std::vector<std::string> sorted = names(all);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"A", "B", "a1", "b1", "f"}));
    for (const auto& e : all) {
        EXPECT_EQ(e.isDirectory, e.name == "A" || e.name == "B") << e.name;
        EXPECT_TRUE(fs::exists(e.path)) << e.path;
    }

    fs::create_directories(path("empty"));
    EXPECT_TRUE(FileCore::getAllFiles(path("empty")).empty());
    EXPECT_THROW(FileCore::getAllFiles(path("missing")), platform::FileError);
}

TEST_F(FileCoreTest, DoesNotFollowALinkBackIntoTheTree) {
    write(path("root/A/a1"), "1");
    // The link leads back to the root, so following it would go through A/up/A/up without end. The
    // link is still listed as an entry, but nothing below it is.
    fs::create_directory_symlink(path("root"), path("root/A/up"));
    std::vector<platform::DirectoryEntry> all = FileCore::getAllFiles(path("root"));
    std::vector<std::string> sorted = names(all);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"A", "a1", "up"}));
}

TEST_F(FileCoreTest, MapsWebAddressesIntoStorage) {
    platform::FileSystem::setStorageDirectory(path("storage"));
    std::string storage = platform::FileSystem::storageDirectory();
    // The scheme is dropped and the colon before the port turns into "//". A ".." that stays below
    // the storage directory is kept as written, while "host/../.." climbs one level above it and
    // is refused. The call only builds a path and creates no directory.
    EXPECT_EQ(FileCore::webToStorage("http://example.com:8080/a/b.txt"), storage + "/example.com//8080/a/b.txt");
    EXPECT_EQ(FileCore::webToStorage("host/a/../b"), storage + "/host/a/../b");
    EXPECT_FALSE(fs::exists(storage + "/example.com"));
    EXPECT_THROW(FileCore::webToStorage("http://host/../../etc/passwd"), std::invalid_argument);
    EXPECT_THROW(FileCore::webToStorage("../x"), std::invalid_argument);
}

TEST(FileCoreHtml, BuildsTheVideoAndPdfPages) {
    EXPECT_EQ(FileCore::getVideoHtml("v.mp4"),
              "<!DOCTYPE HTML/><html><head><meta charset='UTF-8'/> <meta name='viewport' content='user-scalable=no, "
              "width=100%, height=100%, initial-scale=1.0, maximum-scale=1.0'/></head><body><video id='introVid' "
              "width='100%' height='100%' controls autoplay> <source id='videoScurce'  src='v.mp4' type='video/mp4' "
              "></source>Play Video Error! </video></body></html>");
    EXPECT_EQ(FileCore::getPdfHtml("d.pdf", "640", "480"),
              "<html><body marginwidth='0' marginheight='0' style='background-color: rgb(38,38,38)'><embed "
              "width='640'height ='480'name = 'plugin' src ='d.pdf'type='application/pdf'></body></html>");
    // Inserted values cannot end the attribute or open a tag.
    std::string page = FileCore::getPdfHtml("a'b&c<d>e.pdf", "1'");
    EXPECT_NE(page.find("src ='a&#39;b&amp;c&lt;d&gt;e.pdf'"), std::string::npos);
    EXPECT_NE(page.find("width='1&#39;'"), std::string::npos);
}

}  // namespace
