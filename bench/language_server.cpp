// The language server's answer to a keystroke: an incremental change of the open story, then
// the diagnostics published for it, on the shipped story and on a 10,000-motion one. Beside each,
// the story check of the same text from its file's reading, as --check runs it, so the ratio
// shows what serving an editor adds to checking.
#include "LongStory.h"
#include "engine/check/StoryCheck.h"
#include "engine/check/StoryReading.h"
#include "host/lsp/LanguageServer.h"
#include "platform/core/Value.h"
#include "platform/rpc/FileUri.h"
#include "platform/rpc/MessageFramer.h"
#include "platform/script/ScriptEngine.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

using platform::Map;
using platform::Value;

const std::string ASSETS = std::string(HUABEN_SOURCE_DIR) + "/assets";

std::string shippedStory() {
    std::ifstream in(ASSETS + "/Main.xml", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string message(const std::string& method, const Value& params) {
    return platform::MessageFramer::frame(
        Value(Map::make({{"jsonrpc", Value("2.0")}, {"method", Value(method)}, {"params", params}})).toJson());
}

// Opens `text` as the story file `name` of the shipped story's directory, then types and
// deletes one character on its third line, each keystroke checked and published.
void typeInto(benchmark::State& state, const std::string& name, const std::string& text) {
    size_t published = 0;
    std::ostringstream log;
    host::LanguageServer server([&published](const std::string& bytes) { published += bytes.size(); }, log);
    const std::string uri = platform::FileUri::fromPath(ASSETS + "/" + name);
    server.receive(platform::MessageFramer::frame(
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})"));
    server.receive(message(
        "textDocument/didOpen",
        Value(Map::make({{"textDocument",
                          Value(Map::make({{"uri", Value(uri)}, {"version", Value(1)}, {"text", Value(text)}}))}}))));
    int version = 1;
    for (auto _ : state) {
        const bool insert = version % 2 == 1;
        ++version;
        const Value start = Value(Map::make({{"line", Value(2)}, {"character", Value(2)}}));
        const Value end = Value(Map::make({{"line", Value(2)}, {"character", Value(insert ? 2 : 3)}}));
        const Value change = Value(Map::make(
            {{"range", Value(Map::make({{"start", start}, {"end", end}}))}, {"text", Value(insert ? " " : "")}}));
        server.receive(message(
            "textDocument/didChange",
            Value(Map::make({{"textDocument", Value(Map::make({{"uri", Value(uri)}, {"version", Value(version)}}))},
                             {"contentChanges", Value(platform::Array::make({change}))}}))));
        server.idle();
    }
    benchmark::DoNotOptimize(published);
    state.SetLabel("keystrokes");
}

void checkText(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        platform::ScriptEngine evaluator;
        const engine::StoryReading reading = engine::StoryReading::read(ASSETS + "/Main.xml", text, evaluator);
        benchmark::DoNotOptimize(engine::StoryCheck::check(reading, ASSETS, ASSETS));
    }
    state.SetLabel("checks");
}

void BM_KeystrokeInShippedStory(benchmark::State& state) { typeInto(state, "Main.xml", shippedStory()); }
void BM_CheckOfShippedStory(benchmark::State& state) { checkText(state, shippedStory()); }
void BM_KeystrokeIn10000Motions(benchmark::State& state) { typeInto(state, "Long.xml", bench::longStory()); }
void BM_CheckOf10000Motions(benchmark::State& state) { checkText(state, bench::longStory()); }

BENCHMARK(BM_KeystrokeInShippedStory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckOfShippedStory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeIn10000Motions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckOf10000Motions)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
