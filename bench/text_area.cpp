// The dialogue box's text: a wrapping 1000-pixel TextArea on a 1280 × 720 stage laid out and
// measured with a 300-character Chinese text, and the typewriter's pattern of appending one
// character at a time with a flush of the render queue after each. Both report time per character.
#include "platform/core/Utf16.h"
#include "platform/display/Stage.h"
#include "platform/system/SystemInfo.h"
#include "ui/ZuvelTheme.h"
#include "ui/ZuvelUI.h"
#include "ui/components/TextArea.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int CHARACTERS = 300;

benchmark::Counter perItem(double items) {
    return benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The first `count` characters of a story paragraph repeated, each one a UTF-8 string.
std::vector<std::string> chineseCharacters(int count, int offset = 0) {
    const std::string paragraph =
        "夜色渐深，街灯一盏盏亮起。她停下脚步，回头望向远处的钟楼，风里传来一段熟悉的旋律。"
        "那是很多年前，她和他在河边听过的曲子。如今河水依旧，人却已各自走远。";
    std::vector<std::string> pieces;
    for (size_t pos = 0; pos < paragraph.size();) {
        std::string piece;
        platform::Utf16::appendCodePoint(piece, platform::Utf16::nextCodePoint(paragraph, pos));
        pieces.push_back(piece);
    }
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(pieces[(i + offset) % pieces.size()]);
    return out;
}

std::string joined(const std::vector<std::string>& pieces) {
    std::string s;
    for (const auto& p : pieces) s += p;
    return s;
}

// A stage with the toolkit and its theme, and a dialogue-sized text area on it.
struct Screen {
    Screen() {
        platform::SystemInfo::setScreenResolution(1280, 720);
        ui::ZuvelUI::init(stage, std::make_shared<ui::ZuvelTheme>());
        area->setSize(1000, 300);
        stage->addChild(area);
        stage->advanceFrame();
    }
    ~Screen() { ui::ZuvelUI::reset(); }

    std::shared_ptr<platform::Stage> stage = platform::Stage::make(1280, 720);
    std::shared_ptr<ui::TextArea> area = ui::Component::create<ui::TextArea>();
};

void BM_LayoutAndMeasure(benchmark::State& state) {
    Screen screen;
    // Two texts in turn, so that every iteration lays a new text out.
    const std::string texts[] = {joined(chineseCharacters(CHARACTERS)), joined(chineseCharacters(CHARACTERS, 7))};
    int turn = 0;
    for (auto _ : state) {
        screen.area->setText(texts[turn]);
        turn = 1 - turn;
        screen.stage->advanceFrame();  // redraw: the format applied, the area laid out and measured
        benchmark::DoNotOptimize(screen.area->textField->textHeight());
    }
    state.counters["lines"] = screen.area->textField->numLines();
    state.counters["per_char"] = perItem(CHARACTERS);
}
BENCHMARK(BM_LayoutAndMeasure)->Unit(benchmark::kMicrosecond);

void BM_TypewriterAppend(benchmark::State& state) {
    Screen screen;
    const std::vector<std::string> characters = chineseCharacters(CHARACTERS);
    for (auto _ : state) {
        screen.area->setText("");
        screen.stage->advanceFrame();
        for (const std::string& c : characters) {
            screen.area->appendText(c);
            screen.stage->advanceFrame();  // one redraw for the new character
        }
        benchmark::DoNotOptimize(screen.area->textField->textHeight());
    }
    state.counters["per_char"] = perItem(CHARACTERS);
}
BENCHMARK(BM_TypewriterAppend)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
