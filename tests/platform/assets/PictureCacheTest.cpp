// Pictures decoded on first use within a budget, through the bulk loader that reads their headers:
// eviction and showing again, pictures still on screen, decoding ahead racing a request, pictures
// named ahead or held staying whatever the budget, broken pixels found at first use, and pictures
// refused at load for what they cost decoded, by a limit of their own.
#include "platform/assets/BulkLoader.h"

#include "AssetFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace platform {
namespace {

constexpr uint64_t MIB = PictureCache::MIB;

// Shares one loader and its picture cache in each test. The reporter collects lines instead of
// printing them, so tests can tell when a failure is reported and how often.
class PictureCacheTest : public test::AssetFixture {
protected:
    PictureCacheTest() {
        loader->setRoot(dir);
        loader->setReporter([this](const std::string& line) { reports.push_back(line); });
    }

    // A square PNG (1 MiB decoded at 512) whose pixels all depend on `seed`, so two pictures
    // never match.
    static std::vector<uint8_t> distinctPng(uint32_t seed, int side = 512) {
        auto pixels = PixelData::make(side, side);
        // Row and column have different factors and the seed shifts each value: pixel (0, 0) is
        // 0xFF000065 for seed 1 and 0xFF0000CA for seed 2. The mask keeps the sum out of the alpha
        // byte, so pixels stay opaque.
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                pixels->setPixel(x, y, 0xFF000000 | ((x * 7 + y * 13 + seed * 101) & 0xFFFFFF));
        return PngCodec::encode(*pixels);
    }
    void writeDistinct(const std::string& key, uint32_t seed, int side = 512) { write(key, distinctPng(seed, side)); }

    // Loaded here means that each file has been dealt with, not that each succeeded, so tests with
    // refused pictures use it too. A failed ASSERT leaves only this helper, and the calling test
    // goes on.
    void load(const std::vector<std::string>& keys) {
        for (const std::string& key : keys) loader->add(key);
        loader->start();
        loop.waitForBackgroundWork();
        ASSERT_TRUE(loader->isLoaded());
    }

    // A PNG whose header claims `side` × `side` pixels and that holds no pixel data at all.
    static std::vector<uint8_t> claimingPng(uint32_t side) {
        // The eight signature bytes are followed by the chunk length, 13, and the chunk type IHDR.
        // The 13 bytes are two sides of four bytes each and the five single bytes added below.
        std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
        // PNG stores its numbers with the highest byte first, so the shift runs from 24 down to 0.
        auto big = [&](uint32_t v) {
            for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<uint8_t>(v >> shift));
        };
        big(side);
        big(side);
        png.insert(png.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
        uint32_t crc = 0xFFFFFFFF;
        // The checksum covers the chunk type and its data but not the length, so it starts at
        // index 12 and takes in 17 bytes. It has to be right, or the header would be refused as
        // damaged before its size was looked at.
        for (size_t i = 12; i < png.size(); ++i) {
            crc ^= png[i];
            // The subtraction gives all ones when the low bit is set and zero otherwise, so the
            // polynomial is applied without a branch.
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
        big(crc ^ 0xFFFFFFFF);
        return png;
    }

    // Copies the values out, so they can still be compared after the picture itself has been
    // evicted and freed. It reads width times height pixels in one run, so rows must follow each
    // other without padding.
    static std::vector<uint32_t> pixelsOf(const PixelData& pixels) {
        return std::vector<uint32_t>(pixels.data(), pixels.data() + pixels.width() * pixels.height());
    }

    std::shared_ptr<BulkLoader> loader = std::make_shared<BulkLoader>();
    // Refers to the cache inside the loader, so it must be declared after `loader` and is valid
    // only while that loader exists.
    PictureCache& cache = loader->pictures();
    std::vector<std::string> reports;
};

TEST_F(PictureCacheTest, LoadingReadsHeadersAndDecodesNothing) {
    writeDistinct("assets/a.png", 1);
    writeJpeg("assets/b.jpg", 64, 32);
    load({"assets/a.png", "assets/b.jpg"});
    // has() is already true while no pixels are held, so it answers for a readable header and not
    // for a decoded picture.
    EXPECT_EQ(cache.cachedBytes(), 0u);
    EXPECT_FALSE(cache.isCached("assets/a.png"));
    EXPECT_TRUE(loader->has("assets/a.png"));

    auto b = loader->getPixelData("assets/b.jpg");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->width(), 64);
    EXPECT_EQ(b->getPixel(10, 10) >> 24, 0xFFu);
    EXPECT_TRUE(cache.isCached("assets/b.jpg"));
    // The cost of a picture is four bytes for each pixel, here 8192 bytes, and not the size of its
    // file.
    EXPECT_EQ(cache.cachedBytes(), 64u * 32 * 4);
}

TEST_F(PictureCacheTest, AnEvictedPictureShownAgainHasTheSamePixels) {
    // Each picture takes 1 MiB decoded, so two of the three fit and the third request has to push
    // one out.
    loader->setPictureBudget(2 * MIB);
    const std::vector<std::string> keys{"assets/a.png", "assets/b.png", "assets/c.png"};
    for (size_t i = 0; i < keys.size(); ++i) writeDistinct(keys[i], static_cast<uint32_t>(i));
    load(keys);

    // Keeps a copy of the values and not the picture itself: a live pointer would let the cache
    // hand back the same pixels without decoding them again.
    const std::vector<uint32_t> first = pixelsOf(*loader->getPixelData("assets/a.png"));
    loader->getPixelData("assets/b.png");
    loader->getPixelData("assets/a.png");  // a is now more recent than b
    loader->getPixelData("assets/c.png");
    EXPECT_TRUE(cache.isCached("assets/a.png"));
    EXPECT_FALSE(cache.isCached("assets/b.png")) << "the least recently used goes first";
    EXPECT_LE(cache.cachedBytes(), 2 * MIB);

    // The cache holds a and c, with a used longer ago, so bringing b back pushes out a. The next
    // request must therefore decode a from its file.
    loader->getPixelData("assets/b.png");
    EXPECT_FALSE(cache.isCached("assets/a.png"));
    auto again = loader->getPixelData("assets/a.png");
    ASSERT_TRUE(again);
    EXPECT_EQ(pixelsOf(*again), first);
    EXPECT_TRUE(reports.empty());
}

TEST_F(PictureCacheTest, APictureStillShownIsFoundWithoutDecodingAgain) {
    loader->setPictureBudget(1 * MIB);
    writeDistinct("assets/a.png", 1);
    writeDistinct("assets/b.png", 2);
    load({"assets/a.png", "assets/b.png"});

    BitmapPtr shown = loader->getBitmap("assets/a.png");
    loader->getPixelData("assets/b.png");
    // The cache has let go of the picture, but the bitmap still owns its pixels, so a request can
    // find them without reading the file.
    EXPECT_FALSE(cache.isCached("assets/a.png"));
    EXPECT_EQ(loader->getPixelData("assets/a.png"), shown->pixelData()) << "the node's pixels, not a new copy";
}

// A file read again replaces a picture held decoded only once the new file decodes whole; cut
// short, the earlier pixels stay, even after the last node that showed them is gone.
TEST_F(PictureCacheTest, APictureReadAgainKeepsItsPixelsUntilTheNewFileDecodes) {
    loader->setPictureBudget(1 * MIB);
    writeDistinct("assets/a.png", 1);
    writeDistinct("assets/b.png", 2);
    load({"assets/a.png", "assets/b.png"});
    BitmapPtr shown = loader->getBitmap("assets/a.png");
    const std::vector<uint32_t> before = pixelsOf(*shown->pixelData());
    loader->getPixelData("assets/b.png");
    ASSERT_FALSE(cache.isCached("assets/a.png")) << "held by the node alone";

    const std::vector<uint8_t> whole = distinctPng(3);
    // The first half still has a complete header, so the failure shows only when the pixels are
    // decoded.
    write("assets/a.png", std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2));
    // readAgain() returns the error text, or an empty string on success, and does not call the
    // reporter.
    const std::string failed = loader->readAgain("assets/a.png");
    EXPECT_NE(failed.find("assets/a.png: "), std::string::npos) << failed;
    // With the node gone, nothing in the test owns the old pixels any longer, so the next request
    // shows that the loader itself kept them.
    shown.reset();
    auto kept = loader->getPixelData("assets/a.png");
    ASSERT_TRUE(kept);
    EXPECT_EQ(pixelsOf(*kept), before);

    write("assets/a.png", whole);
    EXPECT_EQ(loader->readAgain("assets/a.png"), "");
    auto replaced = loader->getPixelData("assets/a.png");
    ASSERT_TRUE(replaced);
    EXPECT_NE(pixelsOf(*replaced), before);
    EXPECT_TRUE(reports.empty()) << "the caller reports a failed reading again";
}

TEST_F(PictureCacheTest, FiftyLargePicturesAtOnceStayWithinTheBudgetBesidesWhatIsShown) {
    // At 256 KiB each, eight pictures fill the budget and all fifty would take 12.5 MiB.
    loader->setPictureBudget(2 * MIB);
    std::vector<std::string> keys;
    for (int i = 0; i < 50; ++i) {
        keys.push_back("assets/p" + std::to_string(i) + ".png");
        writeDistinct(keys.back(), static_cast<uint32_t>(i), 256);
    }
    load(keys);
    std::vector<BitmapPtr> onScreen;
    for (const std::string& key : keys) {
        // Holding each bitmap keeps its pixels alive after eviction. The budget limits what the
        // cache keeps, not what nodes on screen own, so both checks can hold together.
        onScreen.push_back(loader->getBitmap(key));
        ASSERT_TRUE(onScreen.back()) << key;
        EXPECT_LE(cache.cachedBytes(), 2 * MIB);
    }
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(onScreen[i]->pixelData()->width(), 256);
    // Two different pictures never share pixels.
    EXPECT_NE(pixelsOf(*onScreen[0]->pixelData()), pixelsOf(*onScreen[49]->pixelData()));
}

TEST_F(PictureCacheTest, APictureAskedForBeforeItsDecodingAheadFinishedIsDecodedAtOnce) {
    loop.setBackgroundPolicy(BackgroundPolicy::FinishBeforeClockMoves);
    writeDistinct("assets/a.png", 1);
    writeDistinct("assets/b.png", 2);
    load({"assets/a.png", "assets/b.png"});

    loader->decodeAhead({"assets/a.png", "assets/b.png", "assets/unknown.png", "not a key"});
    // Keys the loader does not know are passed over without an error, which leaves two of the
    // four.
    EXPECT_EQ(cache.pendingCount(), 2);
    // The loop has not run since decodeAhead(), so no background result can have been delivered
    // yet and the picture is decoded on the spot.
    auto now = loader->getPixelData("assets/a.png");
    ASSERT_TRUE(now) << "no waiting for the worker";
    EXPECT_EQ(cache.waitCount(), 1u) << "this frame waited for the decoding";
    loop.advance(1);
    EXPECT_EQ(cache.pendingCount(), 0);
    // The same pointer must come back: replacing it with the worker's copy would leave two copies
    // of one picture in memory.
    EXPECT_EQ(loader->getPixelData("assets/a.png"), now) << "the late result is dropped";
    EXPECT_TRUE(cache.isCached("assets/b.png")) << "decoded ahead, before it is asked for";
    const std::vector<uint32_t> ahead = pixelsOf(*loader->getPixelData("assets/b.png"));
    EXPECT_EQ(cache.waitCount(), 1u) << "nothing waited for b";
    // Naming nothing releases b, which would otherwise stay decoded whatever the budget.
    loader->decodeAhead({});
    // One byte is less than any picture needs, so both are dropped, and after the budget is
    // restored b has to be decoded again for the comparison.
    cache.setBudget(1);  // evicts everything
    cache.setBudget(PictureCache::DEFAULT_BUDGET);
    EXPECT_EQ(pixelsOf(*loader->getPixelData("assets/b.png")), ahead);
}

TEST_F(PictureCacheTest, BrokenPixelsAreReportedOnceAtFirstUseAndGiveNothing) {
    std::vector<uint8_t> jpeg = JpegCodec::encode(*picture(256, 256, 0xFF00FF00), 90);
    // Half the file keeps the header and loses part of the pixels, so loading succeeds and the
    // fault comes up at the first request.
    jpeg.resize(jpeg.size() / 2);
    write("assets/cut.jpg", jpeg);
    std::vector<uint8_t> png = PngCodec::encode(*picture(256, 256, 0xFF00FF00));
    png.resize(png.size() / 2);
    write("assets/cut.png", png);
    load({"assets/cut.jpg", "assets/cut.png"});
    EXPECT_TRUE(reports.empty()) << "the headers are whole";

    for (const char* key : {"assets/cut.jpg", "assets/cut.png"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(loader->getBitmap(key));
        // The second request for the same key must not report again, which is why two files give
        // exactly two lines below.
        EXPECT_FALSE(loader->getPixelData(key));
        EXPECT_FALSE(loader->has(key));
        EXPECT_EQ(loader->errorOf(key).rfind(std::string(key) + ": ", 0), 0u) << loader->errorOf(key);
    }
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], loader->errorOf("assets/cut.jpg"));
}

// A picture decoded early on a worker looks, to whoever asks for it, exactly like one decoded at
// once when asked for: the same pixels, the same wait told and counted, a failure reported at
// the request in the same words and not before, however far the worker got meanwhile.
TEST_F(PictureCacheTest, APictureDecodedEarlyIsGivenAndReportedAsOneDecodedWhenAskedFor) {
    std::vector<uint8_t> cutJpeg = JpegCodec::encode(*picture(256, 256, 0xFF00FF00), 90);
    cutJpeg.resize(cutJpeg.size() / 2);
    std::vector<uint8_t> cutPng = PngCodec::encode(*picture(256, 256, 0xFF00FF00));
    cutPng.resize(cutPng.size() / 2);
    // Each content is stored under two keys, one decoded on request and one early, so the first
    // serves as the model for the second.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"whole.png", distinctPng(7)},
        {"whole.jpg", JpegCodec::encode(*picture(300, 200, 0xFF336699), 90)},
        {"cut.jpg", cutJpeg},
        {"cut.png", cutPng},
    };
    std::vector<std::string> waited;
    cache.setWaitListener([&](const std::string& key) { waited.push_back(key); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string plain = std::string("assets/plain/") + c.name;
        const std::string early = std::string("assets/early/") + c.name;
        write(plain, c.bytes);
        write(early, c.bytes);
        // The loader and the cache carry over from case to case, so the lists are emptied and the
        // wait count is compared with its value at this point.
        reports.clear();
        waited.clear();
        const uint64_t waits = cache.waitCount();

        loader->add(plain);
        loader->add(early);
        // Asked for after add() and before start(), so the early decoding runs alongside the
        // reading of the headers.
        loader->decodeEarly(early);
        loader->start();
        loop.waitForBackgroundWork();
        ASSERT_TRUE(loader->isLoaded());
        EXPECT_TRUE(reports.empty()) << "nothing is reported before the picture is asked for";
        EXPECT_FALSE(cache.isCached(early)) << "the early result waits for the request";

        const std::shared_ptr<PixelData> asked = loader->getPixelData(plain);
        const std::shared_ptr<PixelData> given = loader->getPixelData(early);
        // Either both pictures are there or neither is. It has to be an ASSERT, because the branch
        // below reads through `given` after testing only `asked`.
        ASSERT_EQ(!asked, !given);
        // The early picture counts as a wait too, although a worker may have finished it, so the
        // count does not depend on how fast the worker was.
        EXPECT_EQ(cache.waitCount(), waits + 2);
        EXPECT_EQ(waited, (std::vector<std::string>{plain, early}));
        if (!asked) {
            ASSERT_EQ(reports.size(), 2u);
            // Puts the early key in place of the plain one at the front of the first line:
            // "assets/plain/cut.jpg: ..." becomes "assets/early/cut.jpg: ...", and the rest must
            // match word for word.
            EXPECT_EQ(reports[1], early + reports[0].substr(plain.size())) << reports[1];
            EXPECT_EQ(loader->errorOf(early), reports[1]);
        } else {
            EXPECT_EQ(pixelsOf(*given), pixelsOf(*asked));
            EXPECT_TRUE(reports.empty());
            EXPECT_EQ(loader->getPixelData(early), given) << "kept like any picture decoded on request";
            EXPECT_EQ(cache.waitCount(), waits + 2);
        }
    }
}

// An early decoding is for the file the key was added from: one added again from a changed file
// is decoded from that file, as is a key the loader never had.
TEST_F(PictureCacheTest, AnEarlyDecodingIsDroppedWhenItsPictureIsAddedAgain) {
    writeDistinct("assets/a.png", 1);
    load({"assets/a.png"});
    cache.decodeEarly("assets/a.png", dir + "/assets/a.png");
    // The file changes after the early decoding was requested, so its result may belong to the old
    // content and must not be used, whichever version the worker read.
    writeDistinct("assets/a.png", 2);
    ASSERT_EQ(loader->readAgain("assets/a.png"), "");
    const std::shared_ptr<PixelData> now = loader->getPixelData("assets/a.png");
    ASSERT_TRUE(now);
    const std::vector<uint8_t> second = distinctPng(2);
    // The expected pixels are decoded here straight from the second file's bytes, without going
    // through the cache being tested.
    EXPECT_EQ(pixelsOf(*now), pixelsOf(*PngCodec::decode(second.data(), second.size())));

    // An early decoding alone does not make a key known: the request still gives null, and nothing
    // is reported.
    loader->decodeEarly("assets/never.png");
    EXPECT_FALSE(loader->getPixelData("assets/never.png"));
    EXPECT_TRUE(reports.empty());
}

// What stays decoded and what is accepted at all are two numbers: a picture larger than the
// budget is shown all the same, and one larger than the limit is refused whatever the budget.
TEST_F(PictureCacheTest, OnlyPicturesLargerThanTheLimitAreRefusedAtLoad) {
    writePng("assets/wide.png", 1024, 512);  // 2 MiB decoded
    writeJpeg("assets/tall.jpg", 256, 2048);
    writePng("assets/fits.png", 512, 512);
    // wide.png and tall.jpg take 2 MiB each and fits.png takes 1 MiB. The second case shows that a
    // picture of exactly the limit is accepted; the third refuses the two larger ones and still
    // accepts fits.png at exactly 1 MiB.
    const struct {
        const char* what;
        uint64_t budget;
        uint64_t limit;
        bool refused;
    } cases[] = {
        {"larger than the budget, within the default limit", 1 * MIB, PictureCache::DEFAULT_LIMIT, false},
        {"exactly the limit", 1 * MIB, 2 * MIB, false},
        {"larger than the limit, within the budget", 256 * MIB, 1 * MIB, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> refusals;
        // The limit is applied when a header is read, so each case loads the files afresh with its
        // own limit in place before start().
        auto fresh = std::make_shared<BulkLoader>();
        fresh->setRoot(dir);
        fresh->setReporter([&](const std::string& line) { refusals.push_back(line); });
        fresh->setPictureBudget(c.budget);
        fresh->setPictureLimit(c.limit);
        for (const char* key : {"assets/wide.png", "assets/tall.jpg", "assets/fits.png"}) fresh->add(key);
        fresh->start();
        loop.waitForBackgroundWork();
        ASSERT_TRUE(fresh->isLoaded());

        EXPECT_EQ(refusals.size(), c.refused ? 2u : 0u);
        for (const char* key : {"assets/wide.png", "assets/tall.jpg"}) {
            SCOPED_TRACE(key);
            const std::string error = fresh->errorOf(key);
            if (c.refused) {
                EXPECT_EQ(error.rfind(std::string(key) + ": ", 0), 0u) << error;
                EXPECT_NE(error.find("more than the largest picture accepted, 1 MiB"), std::string::npos) << error;
                EXPECT_FALSE(fresh->getPixelData(key));
            } else {
                EXPECT_EQ(error, "");
                const std::shared_ptr<PixelData> shown = fresh->getPixelData(key);
                ASSERT_TRUE(shown);
                // The stride is the length of a row in bytes, so this product is the decoded size
                // that the limit is compared with.
                EXPECT_EQ(uint64_t(shown->stride()) * uint64_t(shown->height()), 2 * MIB);
            }
        }
        if (c.refused) {
            EXPECT_NE(fresh->errorOf("assets/wide.png").find("1024x512 pixels takes 2 MiB"), std::string::npos);
        }
        EXPECT_TRUE(fresh->getPixelData("assets/fits.png"));
    }
    EXPECT_THROW(loader->setPictureBudget(0), std::invalid_argument);
    EXPECT_THROW(loader->setPictureLimit(0), std::invalid_argument);
}

// The pictures the story is about to show stay decoded however small the budget, until a later
// call names others; the first ones, asked for at once, are held without a decoding ahead.
TEST_F(PictureCacheTest, PicturesNamedAheadStayWhateverTheBudgetUntilOthersAreNamed) {
    loader->setPictureBudget(1 * MIB);
    const std::vector<std::string> keys{"assets/a.png", "assets/b.png", "assets/c.png", "assets/d.png"};
    for (size_t i = 0; i < keys.size(); ++i) writeDistinct(keys[i], static_cast<uint32_t>(i));
    load(keys);

    // The 1 tells the cache that the first key will be requested right away. All three are held,
    // but only b and c are handed to the workers.
    loader->decodeAhead({"assets/a.png", "assets/b.png", "assets/c.png"}, 1);
    EXPECT_EQ(cache.pendingCount(), 2) << "a is asked for at once, so it is not decoded ahead";
    ASSERT_TRUE(loader->getPixelData("assets/a.png"));
    loop.waitForBackgroundWork();
    // d needs room in a budget already exceeded, yet none of the named pictures may be pushed out
    // for it.
    loader->getPixelData("assets/d.png");
    for (const char* key : {"assets/a.png", "assets/b.png", "assets/c.png"})
        EXPECT_TRUE(cache.isCached(key)) << key << " is named ahead: four pictures held under a budget of one";
    EXPECT_EQ(cache.waitCount(), 2u) << "a and d, which nothing named ahead of time";
    for (const char* key : {"assets/b.png", "assets/c.png"}) loader->getPixelData(key);
    // Requests for b and c add no wait, which shows that their background results were taken over.
    EXPECT_EQ(cache.waitCount(), 2u);

    // The new list replaces the old one. a and b lose their protection and d never had any, so all
    // three go at once without a further request, and c alone fills the 1 MiB.
    loader->decodeAhead({"assets/c.png"});
    EXPECT_TRUE(cache.isCached("assets/c.png"));
    for (const char* key : {"assets/a.png", "assets/b.png", "assets/d.png"})
        EXPECT_FALSE(cache.isCached(key)) << key << " went back under the budget";
    EXPECT_LE(cache.cachedBytes(), 1 * MIB);
    EXPECT_TRUE(reports.empty());
}

TEST_F(PictureCacheTest, AHeldPictureStaysUntilItsLastHoldGoesAndRoomIsNeeded) {
    loader->setPictureBudget(1 * MIB);
    const std::vector<std::string> keys{"assets/home.png", "assets/a.png", "assets/b.png"};
    for (size_t i = 0; i < keys.size(); ++i) writeDistinct(keys[i], static_cast<uint32_t>(i));
    load(keys);

    // Both holds cover the same picture and start one decoding between them; the picture is
    // protected until the last of them is gone.
    PictureCache::Hold first = cache.hold("assets/home.png");
    PictureCache::Hold second = cache.hold("assets/home.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(cache.pendingCount(), 1) << "decoded in the background once";
    loop.waitForBackgroundWork();
    loader->getPixelData("assets/a.png");
    // Each of these requests needs the whole 1 MiB budget, so without the hold home.png would have
    // been pushed out.
    loader->getPixelData("assets/b.png");
    EXPECT_TRUE(cache.isCached("assets/home.png"));
    first.reset();
    loader->getPixelData("assets/a.png");
    EXPECT_TRUE(cache.isCached("assets/home.png")) << "one hold is left";
    // Releasing the last hold evicts nothing by itself; it only makes the picture a candidate the
    // next time another one needs room.
    second.reset();
    EXPECT_TRUE(cache.isCached("assets/home.png")) << "until the cache next makes room";
    const uint64_t waited = cache.waitCount();
    ASSERT_TRUE(loader->getPixelData("assets/home.png"));
    EXPECT_EQ(cache.waitCount(), waited) << "the held picture was ready";
    // This request needs room while nothing holds home.png any more, so now it goes.
    loader->getPixelData("assets/b.png");
    EXPECT_FALSE(cache.isCached("assets/home.png"));
    // An unknown key gives an empty hold, which tests as false, instead of an exception.
    EXPECT_FALSE(cache.hold("assets/unknown.png"));

    // A hold that outlives its cache lets go of nothing.
    PictureCache::Hold late;
    {
        // This loader and its cache end with the block, while `late` is declared outside it and
        // lives on.
        auto other = std::make_shared<BulkLoader>();
        other->setRoot(dir);
        other->add("assets/a.png");
        other->start();
        loop.waitForBackgroundWork();
        late = other->pictures().hold("assets/a.png");
        ASSERT_TRUE(late);
        loop.waitForBackgroundWork();
    }
    // The reset must not reach into the cache, which no longer exists at this point.
    late.reset();
}

TEST_F(PictureCacheTest, WhatAPictureClaimsIsRefusedBeforeAnythingIsDecoded) {
    // 16384 × 16384 pixels at four bytes each make 1 GiB, claimed by a file of only 33 bytes; the
    // header alone has to be enough to refuse it.
    write("assets/huge.png", claimingPng(16384));   // 1 GiB decoded, under the side limit
    write("assets/giant.png", claimingPng(30000));  // over the side limit
    load({"assets/huge.png", "assets/giant.png"});
    // Both refusals are reported during loading, before any picture is requested, unlike broken
    // pixels, which wait for the first use.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(loader->errorOf("assets/huge.png")
                  .find("16384x16384 pixels takes 1024 MiB decoded, more than the largest picture accepted, 256 MiB"),
              std::string::npos)
        << loader->errorOf("assets/huge.png");
    // A side this long is turned down while the header is being read, so the message speaks of the
    // header and not of the decoded size.
    EXPECT_EQ(loader->errorOf("assets/giant.png").rfind("assets/giant.png: PNG header unreadable", 0), 0u)
        << loader->errorOf("assets/giant.png");
    EXPECT_FALSE(loader->getPixelData("assets/huge.png"));
    EXPECT_EQ(cache.cachedBytes(), 0u);
}

}  // namespace
}  // namespace platform
