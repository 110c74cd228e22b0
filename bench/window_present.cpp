// How a 1280 × 720 frame drawn on the CPU reaches a window, by the three ways SDL offers, with a
// small changed rectangle (one typed character, 64 × 64) and with the whole frame:
//   - BM_SurfacePresent: the window's own surface, the rectangle copied in and updated alone;
//   - BM_SoftwareTexture: a streaming texture of the software renderer, updated by the
//     rectangle, after which the renderer copies the whole texture to the window;
//   - BM_AcceleratedTexture: the same through the default (GL) renderer.
// It needs a display (run it under xvfb-run); each case reports the process's resident memory
// after it in `rss_mib`.
#ifdef HUABEN_HAVE_SDL2
#include <SDL.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;

double residentMiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * 4096 / (1 << 20);
}

std::vector<uint32_t>& frame() {
    static std::vector<uint32_t> pixels(static_cast<size_t>(WIDTH) * HEIGHT, 0xFF336699);
    return pixels;
}

SDL_Rect changed(benchmark::State& state, int i) {
    if (state.range(0) == 0) return {0, 0, WIDTH, HEIGHT};
    return {(i * 64) % (WIDTH - 64), 500, 64, 64};
}

struct Window {
    explicit Window(Uint32 flags = 0) {
        SDL_Init(SDL_INIT_VIDEO);
        window = SDL_CreateWindow("present", 0, 0, WIDTH, HEIGHT, flags);
    }
    ~Window() {
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
    SDL_Window* window = nullptr;
};

void BM_SurfacePresent(benchmark::State& state) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Window w;
    SDL_Surface* surface = w.window ? SDL_GetWindowSurface(w.window) : nullptr;
    if (!surface) return state.SkipWithError("no window surface (is there a display?)");
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormatFrom(frame().data(), WIDTH, HEIGHT, 32, WIDTH * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    int i = 0;
    for (auto _ : state) {
        SDL_Rect r = changed(state, i++);
        SDL_Rect to = r;
        SDL_BlitSurface(source, &r, surface, &to);
        SDL_UpdateWindowSurfaceRects(w.window, &r, 1);
    }
    SDL_FreeSurface(source);
    state.counters["rss_mib"] = residentMiB();
}
BENCHMARK(BM_SurfacePresent)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void texturePresent(benchmark::State& state, Uint32 rendererFlags) {
    Window w;
    SDL_Renderer* renderer = w.window ? SDL_CreateRenderer(w.window, -1, rendererFlags) : nullptr;
    if (!renderer) return state.SkipWithError("no renderer (is there a display?)");
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, WIDTH, HEIGHT);
    SDL_UpdateTexture(texture, nullptr, frame().data(), WIDTH * 4);
    int i = 0;
    for (auto _ : state) {
        SDL_Rect r = changed(state, i++);
        SDL_UpdateTexture(texture, &r, frame().data() + r.y * WIDTH + r.x, WIDTH * 4);
        // After a present the back buffer is undefined: the whole texture is copied every time.
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    state.counters["rss_mib"] = residentMiB();
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
}

void BM_SoftwareTexture(benchmark::State& state) { texturePresent(state, SDL_RENDERER_SOFTWARE); }
BENCHMARK(BM_SoftwareTexture)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_AcceleratedTexture(benchmark::State& state) { texturePresent(state, 0); }
BENCHMARK(BM_AcceleratedTexture)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
#else
#include <cstdio>

int main() {
    std::puts("bench_window_present needs SDL2");
    return 0;
}
#endif
