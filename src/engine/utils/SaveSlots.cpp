/*
 * Builds, reads and compares the records of save slots; opening and storing them is left to the
 * caller. write() fills a record with the game and its details, and summary() reads those details
 * back for display, taking each one as optional once holdsGame() has accepted the record.
 * mostRecent() goes through summary() too, so it judges times by the same rules. scaled() makes
 * the small picture that write() encodes.
 */
#include "engine/utils/SaveSlots.h"

#include "platform/codec/CodecError.h"
#include "platform/codec/PngCodec.h"
#include "platform/core/Base64.h"
#include "platform/core/Utf16.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace engine {

std::string SaveSlots::recordName(int number) {
    if (number == QUICK) return "quick";
    if (number == AUTO) return "auto";
    if (number == 1) return "default";
    return "slot" + std::to_string(number);
}

std::string SaveSlots::label(int number) {
    if (number == QUICK) return "快速";
    if (number == AUTO) return "自动";
    return std::to_string(number);
}

std::string SaveSlots::dateText(double savedAt) {
    // Written as a negated comparison so that NaN is refused along with 0 and negatives; infinity
    // must go too, before the conversion to an integer time.
    if (!(savedAt > 0) || !std::isfinite(savedAt)) return "";
    const std::time_t seconds = static_cast<std::time_t>(savedAt / 1000);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return "";
    char text[32];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return std::string(text, n);
}

SaveSlots::Slot SaveSlots::summary(int number, const platform::Map& record) {
    Slot slot;
    slot.number = number;
    slot.used = holdsGame(record);
    if (!slot.used) return slot;
    const platform::Value savedAt = record.get("savedAt");
    // A missing or non-finite time leaves savedAt at 0, which dateText() shows as "" and
    // mostRecent() ranks lowest.
    if (savedAt.isNumber() && std::isfinite(savedAt.toNumber())) slot.savedAt = savedAt.toNumber();
    const platform::Value line = record.get("line");
    if (line.isString()) {
        slot.line = line.asString();
    } else {
        // A game saved without slots: the line from its scene record.
        const platform::Value status = record.get("statusData");
        if (status.isMap()) {
            const platform::Value talk = status.asMap()->get("talkContent");
            if (talk.isString()) slot.line = talk.asString();
        }
    }
    const platform::Value picture = record.get("thumbnail");
    if (picture.isString()) {
        if (const auto bytes = platform::Base64::decode(picture.asString())) {
            try {
                slot.thumbnail = platform::PngCodec::decode(bytes->data(), bytes->size(), "thumbnail");
            } catch (const platform::CodecError&) {
                // A damaged picture: the slot is shown without one.
            }
        }
    }
    return slot;
}

void SaveSlots::write(platform::Map& next, const std::function<void(platform::Map&)>& fill, double savedAt,
                      const std::string& line, const platform::PixelData* screen) {
    // Emptying first keeps entries of the previous game from surviving, including its thumbnail
    // when there is no screen now. The details are set after fill(), so they win over entries of
    // the same name that it writes.
    next.clear();
    fill(next);
    next.set("savedAt", savedAt);
    next.set("line", platform::Utf16::prefix(line, LINE_LENGTH));
    if (screen && screen->width() > 0 && screen->height() > 0)
        next.set("thumbnail", platform::Base64::encode(
                                  platform::PngCodec::encode(*scaled(*screen, THUMBNAIL_WIDTH, THUMBNAIL_HEIGHT))));
}

std::optional<int> SaveSlots::mostRecent(const std::vector<std::pair<int, const platform::Map*>>& slots) {
    std::optional<int> best;
    // Below the 0 of a slot without a time, so such a slot is still chosen when no other has one.
    // Of equal times the first in the list stays.
    double bestAt = -1;
    for (const auto& [number, record] : slots) {
        if (!record || !holdsGame(*record)) continue;
        const double at = summary(number, *record).savedAt;
        if (at > bestAt) {
            best = number;
            bestAt = at;
        }
    }
    return best;
}

std::shared_ptr<platform::PixelData> SaveSlots::scaled(const platform::PixelData& pixels, int width, int height) {
    auto out = platform::PixelData::make(width, height);
    const double sx = static_cast<double>(pixels.width()) / width, sy = static_cast<double>(pixels.height()) / height;
    for (int y = 0; y < height; ++y) {
        // Each box ends where the next begins, so no source pixel is skipped when shrinking: 1280
        // wide to 192 gives a step of about 6.67, and columns 0 and 1 cover 0 to 5 and 6 to 12.
        // The max keeps a box at least one pixel wide when enlarging.
        const int y0 = static_cast<int>(y * sy), y1 = std::max(y0 + 1, static_cast<int>((y + 1) * sy));
        for (int x = 0; x < width; ++x) {
            const int x0 = static_cast<int>(x * sx), x1 = std::max(x0 + 1, static_cast<int>((x + 1) * sx));
            uint64_t sum[4] = {0, 0, 0, 0};
            int count = 0;
            for (int yy = y0; yy < std::min(y1, pixels.height()); ++yy)
                for (int xx = x0; xx < std::min(x1, pixels.width()); ++xx) {
                    const uint32_t p = pixels.getPixel(xx, yy);
                    // Averages the four bytes separately and puts each back in its own place, so
                    // the channel order does not matter here.
                    for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
                    ++count;
                }
            uint32_t p = 0;
            // The divisor of at least 1 covers a box without pixels, as from an empty source,
            // which gives 0.
            for (int c = 0; c < 4; ++c) p |= static_cast<uint32_t>(sum[c] / std::max(count, 1)) << (8 * c);
            out->setPixel(x, y, p);
        }
    }
    out->markChanged();
    return out;
}

}  // namespace engine
