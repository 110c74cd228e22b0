/*
 * Runs FileUri in both directions: a path percent-encoded into a file URI has to decode to the
 * same path again, and a URI that names no local path has to decode to an empty optional.
 */
#include "platform/rpc/FileUri.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(FileUriTest, PathsRoundTripThroughPercentEncoding) {
    for (const char* path : {"/home/a/story/assets/Main.xml", "/tmp/我的 故事/assets/Main.xml", "/x/a%b#c?d"}) {
        const std::string uri = FileUri::fromPath(path);
        EXPECT_EQ(uri.find(' '), std::string::npos) << uri;
        EXPECT_EQ(FileUri::toPath(uri), std::optional<std::string>(path)) << uri;
    }
    EXPECT_EQ(FileUri::fromPath("/a b/林"), "file:///a%20b/%E6%9E%97");
    EXPECT_EQ(FileUri::toPath("file://localhost/a/b"), std::optional<std::string>("/a/b"));
    // fromPath writes upper-case hex digits, but toPath takes lower-case ones as well.
    EXPECT_EQ(FileUri::toPath("file:///a/%e6%9e%97"), std::optional<std::string>("/a/林"));
}

TEST(FileUriTest, OtherUrisNameNoPath) {
    for (const char* uri :
         {"untitled:Untitled-1", "http://x/a", "file://server/share/a", "file:///a%2", "file:///a%zz"})
        EXPECT_FALSE(FileUri::toPath(uri)) << uri;
}

}  // namespace
}  // namespace platform
