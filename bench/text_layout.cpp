// Text layout costs of the dialogue box: a 300-character Chinese text area (wrapping, 1000 px
// wide) laid out and measured from scratch, typed out one character at a time with a re-measure
// after each (the typewriter's pattern, reported per character), and drawn from its kept layout.
#include "platform/core/Utf16.h"
#include "platform/display/PixelData.h"
#include "platform/render/Renderer.h"
#include "platform/text/TextField.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace platform;

namespace {

constexpr int CHARACTERS = 300;

// 300 code units of Chinese prose with its punctuation.
std::string passage(const char* opening) {
    const char* sentence = "夜色渐深，窗外的雨声淅淅沥沥，她合上书本，望向远处闪烁的灯火，心里想着明天的约定。";
    std::string text = opening;
    while (Utf16::length(text) < CHARACTERS) text += sentence;
    return Utf16::prefix(text, CHARACTERS);
}

TextFieldPtr textArea() {
    auto field = TextField::make();
    field->setDefaultTextFormat(TextFormat("微软雅黑", 36, 0xFFFFFF));
    field->setWordWrap(true);
    field->setMultiline(true);
    field->setWidth(1000);
    field->setHeight(300);
    return field;
}

void BM_LayoutChineseTextArea(benchmark::State& state) {
    auto field = textArea();
    // Two texts in turn, so every iteration lays out anew.
    const std::string texts[2] = {passage("第一段："), passage("第二段：")};
    int i = 0;
    for (auto _ : state) {
        field->setText(texts[i++ & 1]);
        benchmark::DoNotOptimize(field->textHeight());
    }
    state.counters["lines"] = field->numLines();
}
BENCHMARK(BM_LayoutChineseTextArea);

void BM_TypewriterAppend(benchmark::State& state) {
    auto field = textArea();
    const std::string text = passage("");
    std::string characters[CHARACTERS];
    for (int c = 0; c < CHARACTERS; ++c) characters[c] = Utf16::substring(text, c, c + 1);
    for (auto _ : state) {
        field->setText("");
        for (const std::string& c : characters) {
            field->appendText(c);
            benchmark::DoNotOptimize(field->textHeight());
        }
    }
    state.counters["per_character"] =
        benchmark::Counter(CHARACTERS, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TypewriterAppend)->Unit(benchmark::kMillisecond);

void BM_DrawKeptLayout(benchmark::State& state) {
    auto field = textArea();
    field->setText(passage(""));
    auto pixels = PixelData::make(1000, 300, 0xFF000000);
    Renderer renderer;
    for (auto _ : state) {
        renderer.render(*field, *pixels);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawKeptLayout);

}  // namespace

BENCHMARK_MAIN();
