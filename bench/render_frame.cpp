// The cost of one play-screen frame through the renderer, against the bare cairo cost of the
// largest thing in it.
//
// BM_RenderFrame draws a 1280×720 frame holding a 1920×1080 background scaled to fit with
// bilinear filtering, twenty nine-slice boxes and a colour-transformed character picture.
// BM_BareComposite composites the same background into 1280×720 with cairo alone. The frame
// benchmark also reports `ratio_to_bare`: its time per frame over the bare composite's, measured
// once in the same process, so the ratio holds whatever the machine's speed.
#include "platform/display/Bitmap.h"
#include "platform/display/ColorTransform.h"
#include "platform/display/DisplayContainer.h"
#include "platform/display/PixelData.h"
#include "platform/display/Shape.h"
#include "platform/render/Renderer.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace platform;

namespace {

constexpr int FRAME_WIDTH = 1280;
constexpr int FRAME_HEIGHT = 720;

// Opaque pixels that vary everywhere, like a photograph as far as the filters care.
std::shared_ptr<PixelData> picture(int width, int height, uint32_t seed) {
    auto pixels = PixelData::make(width, height);
    uint32_t* p = pixels->data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t v = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u) ^ seed;
            *p++ = 0xFF000000 | (v & 0xFFFFFF);
        }
    return pixels;
}

const std::shared_ptr<PixelData>& background() {
    static auto pixels = picture(1920, 1080, 0x1234);
    return pixels;
}

std::shared_ptr<DisplayContainer> playScreen() {
    auto root = std::make_shared<DisplayContainer>();

    auto bg = std::make_shared<Bitmap>(background(), true);
    bg->setScaleX(double(FRAME_WIDTH) / 1920);
    bg->setScaleY(double(FRAME_HEIGHT) / 1080);
    root->addChild(bg);

    auto character = std::make_shared<Bitmap>(picture(400, 600, 0x9876), true);
    character->setX(440);
    character->setY(120);
    ColorTransform dark;
    dark.redMultiplier = dark.greenMultiplier = dark.blueMultiplier = 0.7;
    character->setColorTransform(dark);
    root->addChild(character);

    for (int i = 0; i < 20; ++i) {
        auto box = std::make_shared<Shape>();
        box->graphics().beginFill(0x4FC1E9);
        box->graphics().drawRoundRect(0, 0, 100, 100, 4, 4);
        box->graphics().endFill();
        box->graphics().beginFill(0x3BAFDA);
        box->graphics().drawRoundRect(0, 0, 100, 96, 4, 4);
        box->graphics().endFill();
        box->setScale9Grid(Rect{4, 4, 92, 92});
        box->setWidth(280);
        box->setHeight(60);
        box->setX(20 + (i % 4) * 310);
        box->setY(20 + (i / 4) * 80);
        root->addChild(box);
    }
    return root;
}

void compositeBare(cairo_t* cr, cairo_pattern_t* source) {
    cairo_save(cr);
    cairo_scale(cr, double(FRAME_WIDTH) / 1920, double(FRAME_HEIGHT) / 1080);
    cairo_set_source(cr, source);
    cairo_rectangle(cr, 0, 0, 1920, 1080);
    cairo_fill(cr);
    cairo_restore(cr);
}

struct BareComposite {
    cairo_surface_t* target;
    cairo_t* cr;
    cairo_surface_t* sourceSurface;
    cairo_pattern_t* source;

    BareComposite() {
        target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FRAME_WIDTH, FRAME_HEIGHT);
        cr = cairo_create(target);
        const PixelData& bg = *background();
        sourceSurface =
            cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(bg.data())),
                                                CAIRO_FORMAT_ARGB32, bg.width(), bg.height(), bg.stride());
        source = cairo_pattern_create_for_surface(sourceSurface);
        cairo_pattern_set_filter(source, CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(source, CAIRO_EXTEND_PAD);
    }
    ~BareComposite() {
        cairo_pattern_destroy(source);
        cairo_surface_destroy(sourceSurface);
        cairo_destroy(cr);
        cairo_surface_destroy(target);
    }
    void run() {
        compositeBare(cr, source);
        cairo_surface_flush(target);
    }
};

// Seconds per bare composite, measured once: after a warm-up, the median of eleven batches of
// at least 30 ms each, so one slow batch (a page fault, a frequency change) does not skew it.
double bareCompositeSeconds() {
    static const double seconds = [] {
        using Clock = std::chrono::steady_clock;
        BareComposite bare;
        for (int i = 0; i < 10; ++i) bare.run();
        std::vector<double> batches;
        for (int batch = 0; batch < 11; ++batch) {
            auto start = Clock::now();
            int runs = 0;
            std::chrono::duration<double> elapsed{};
            do {
                bare.run();
                ++runs;
                elapsed = Clock::now() - start;
            } while (elapsed.count() < 0.03);
            batches.push_back(elapsed.count() / runs);
        }
        std::nth_element(batches.begin(), batches.begin() + 5, batches.end());
        return batches[5];
    }();
    return seconds;
}

void BM_RenderFrame(benchmark::State& state) {
    auto root = playScreen();
    auto frame = PixelData::make(FRAME_WIDTH, FRAME_HEIGHT);
    Renderer renderer;
    double bare = bareCompositeSeconds();
    renderer.render(*root, *frame, {}, 0xFF000000);

    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        renderer.render(*root, *frame, {}, 0xFF000000);
        benchmark::DoNotOptimize(frame->data());
    }
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    double perFrame = elapsed.count() / double(state.iterations());
    state.counters["ratio_to_bare"] = perFrame / bare;
    state.counters["bare_ms"] = bare * 1000;
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

void BM_BareComposite(benchmark::State& state) {
    BareComposite bare;
    for (auto _ : state) {
        bare.run();
        benchmark::DoNotOptimize(cairo_image_surface_get_data(bare.target));
    }
}
BENCHMARK(BM_BareComposite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
