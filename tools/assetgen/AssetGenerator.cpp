/*
 * Pairs relative file paths with deferred makers, runs the makers on threads, and saves their
 * results one after another. The small factory functions wrap a painting or composing function in
 * a closure that ends in an encoder, so building the table draws and synthesises nothing. Each
 * call of such a closure uses its own canvas or score, which lets the makers run side by side. The
 * program's icon uses the PNG factory too, but is made at once and stays out of the table.
 */
#include "AssetGenerator.h"

#include "Canvas.h"
#include "CharacterPainter.h"
#include "Compositions.h"
#include "ImageFile.h"
#include "Mp3File.h"
#include "OutputFile.h"
#include "PicturePainter.h"
#include "ScenePainter.h"
#include "SoundEffects.h"
#include "Synthesizer.h"

#include <filesystem>
#include <future>

namespace tools {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Expression = CharacterPainter::Expression;

// The fields are filled by position: hair, its lighter tone, eyes, then outfit and accent. The
// three colours in a row share one type, so swapping them would still compile.
const CharacterPainter::Look LIN_XIA{CharacterPainter::HairStyle::LongStraight, 0x2B2D4A, 0x6A72A8, 0x3A8A9A,
                                     CharacterPainter::Outfit::SailorUniform,   0xD8404A};
const CharacterPainter::Look SU_QING{CharacterPainter::HairStyle::ShortBob, 0xB8662E, 0xF0B070, 0xC88A2A,
                                     CharacterPainter::Outfit::Cardigan,    0x3A70C8};

// The closure outlives this call and runs on another thread, so it captures size and painter by
// value; a reference capture would dangle.
std::function<Bytes()> jpeg(int width, int height, std::function<void(Canvas&)> paint) {
    return [=]() {
        Canvas canvas(width, height);
        paint(canvas);
        return ImageFile::encodeJpeg(canvas, AssetGenerator::JPEG_QUALITY);
    };
}

std::function<Bytes()> png(int width, int height, std::function<void(Canvas&)> paint) {
    return [=]() {
        Canvas canvas(width, height);
        paint(canvas);
        return ImageFile::encodePng(canvas);
    };
}

// The look arrives by reference but is copied into the closure. At 600 × 900 the canvas matches
// the painter's design grid one to one.
std::function<Bytes()> character(const CharacterPainter::Look& look, Expression expression) {
    return png(600, 900, [look, expression](Canvas& canvas) { CharacterPainter::paint(canvas, look, expression); });
}

std::function<Bytes()> music(Score (*compose)(), std::uint64_t seed) {
    return [=]() { return Mp3File::encode(Synthesizer::renderLoop(compose(), seed), AssetGenerator::MUSIC_KBPS); };
}

}  // namespace

std::vector<std::uint8_t> AssetGenerator::programIcon() {
    // The trailing parentheses run the maker immediately and return its bytes.
    return png(ICON_SIZE, ICON_SIZE, [](Canvas& c) { PicturePainter::programIcon(c); })();
}

std::vector<AssetGenerator::Asset> AssetGenerator::catalogue() {
    using Light = ScenePainter::SeaLight;
    return {
        {"MenuBg.jpg", jpeg(1280, 720, [](Canvas& c) { ScenePainter::menu(c); })},
        {"MenuBgm.mp3", music(&Compositions::menuTheme, 0x3E4E)},
        {"Background/SchoolGate.jpg", jpeg(1920, 1080, [](Canvas& c) { ScenePainter::schoolGateAtDusk(c); })},
        {"Background/Classroom.jpg", jpeg(1920, 1080, [](Canvas& c) { ScenePainter::classroom(c); })},
        {"Background/NightStreet.jpg", jpeg(1920, 1080, [](Canvas& c) { ScenePainter::nightStreet(c); })},
        {"Background/Seaside.jpg", jpeg(1920, 1080, [](Canvas& c) { ScenePainter::seaside(c, Light::Afternoon); })},
        {"Background/SeasideSunset.jpg", jpeg(1920, 1080, [](Canvas& c) { ScenePainter::seaside(c, Light::Sunset); })},
        {"Face/LinXia_Calm.png", character(LIN_XIA, Expression::Calm)},
        {"Face/LinXia_Smile.png", character(LIN_XIA, Expression::Smile)},
        {"Face/LinXia_Sad.png", character(LIN_XIA, Expression::Sad)},
        {"Face/SuQing_Calm.png", character(SU_QING, Expression::Calm)},
        {"Face/SuQing_Laugh.png", character(SU_QING, Expression::Laugh)},
        {"Face/SuQing_Surprised.png", character(SU_QING, Expression::Surprised)},
        {"Pic/Letter.png", png(720, 900, [](Canvas& c) { PicturePainter::letter(c); })},
        {"Pic/Photo.png", png(800, 680, [](Canvas& c) { PicturePainter::photo(c); })},
        {"BGM/SchoolDays.mp3", music(&Compositions::schoolDays, 0x5C01)},
        {"BGM/NightWalk.mp3", music(&Compositions::nightWalk, 0x4167)},
        {"BGM/SeaBreeze.mp3", music(&Compositions::seaBreeze, 0x5EA0)},
        {"SE/Chime.mp3",
         []() {
             return Mp3File::encode(Synthesizer::renderOnce(Compositions::schoolChime(), 1.5, 0xC41E), EFFECT_KBPS);
         }},
        {"SE/Waves.mp3", []() { return Mp3File::encode(SoundEffects::surf(0x5EF), EFFECT_KBPS); }},
    };
}

void AssetGenerator::writeAll(const std::string& assetsDir,
                              const std::function<void(const std::string& path, std::size_t bytes)>& progress) {
    // Each asset depends on nothing but its own fixed seed, so they can be made side by side and
    // still come out the same; they are written in catalogue order.
    const std::vector<Asset> assets = catalogue();
    std::vector<std::future<Bytes>> pending;
    pending.reserve(assets.size());
    // The explicit async policy matters: by default the library may defer a maker until get(),
    // making the work sequential. Each task holds its own copy of make.
    for (const Asset& asset : assets) pending.push_back(std::async(std::launch::async, asset.make));
    for (std::size_t i = 0; i < assets.size(); ++i) {
        // Waits for this asset even if later ones are ready, and rethrows what its maker threw.
        // Files already written then stay on disk, and the futures' destructors wait for the
        // makers still running.
        const Bytes bytes = pending[i].get();
        const std::filesystem::path target = std::filesystem::path(assetsDir) / assets[i].path;
        std::filesystem::create_directories(target.parent_path());
        OutputFile::write(target.string(), bytes);
        // Called on the caller's thread after the write succeeded, with the catalogue's relative
        // path.
        if (progress) progress(assets[i].path, bytes.size());
    }
}

}  // namespace tools
