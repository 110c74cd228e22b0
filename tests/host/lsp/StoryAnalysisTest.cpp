// The editor's fixes come from what a finding carries, not from the words of its message.
#include "host/lsp/StoryAnalysis.h"

#include "engine/check/StoryCheck.h"
#include "platform/codec/PngCodec.h"
#include "platform/display/PixelData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace host {
namespace {

namespace fs = std::filesystem;

const char* const STORY =
    "<data id=\"com.example.fixes\">\n"
    "    <motion>changeBg(\"assets/Background/room.png\"); tlak(\"\", \"x\");</motion>\n"
    "    <motion>gameOver();</motion>\n"
    "</data>\n";

// Puts range, replacement and title into one string, so that comparing two fixes compares all of
// their parts. A missing fix becomes "(none)".
std::string describe(const std::optional<StoryAnalysis::Fix>& fix) {
    if (!fix) return "(none)";
    auto at = [](const StoryAnalysis::Position& p) {
        return std::to_string(p.line) + ":" + std::to_string(p.character);
    };
    return at(fix->range.start) + "-" + at(fix->range.end) + " " + fix->replacement + " (" + fix->title + ")";
}

class StoryAnalysisTest : public ::testing::Test {
protected:
    // The folder is filled before the file index is built over it, and the index comes before the
    // analysis that is given it. The folder name is fixed, so tests added to this fixture would
    // share it.
    void SetUp() override {
        _assets = fs::path(HUABEN_TEST_OUTPUT) / "lsp-analysis" / "assets";
        fs::remove_all(_assets);
        fs::create_directories(_assets / "Background");
        platform::PngCodec::encodeFile(*platform::PixelData::make(8, 8, 0xFF336699),
                                       (_assets / "Background" / "Room.png").string());
        std::ofstream(_assets / "Main.xml", std::ios::binary) << STORY;
        path = (_assets / "Main.xml").string();
        files = std::make_unique<StoryFileIndex>(_assets.string());
        analysis = std::make_unique<StoryAnalysis>(path, document, *files, evaluator);
    }

    // The check's findings of the document, as the analysis reads them.
    std::vector<engine::StoryFinding> findings() {
        // Runs the check directly, apart from the analysis, to get findings that a test can alter
        // before passing them to diagnosticOf().
        const engine::StoryReading reading = engine::StoryReading::read(path, STORY, evaluator);
        return engine::StoryCheck::check(reading, files->checked(), _assets.string());
    }

    fs::path _assets;
    std::string path;
    platform::TextDocument document{STORY};
    platform::ScriptEngine evaluator;
    std::unique_ptr<StoryFileIndex> files;
    std::unique_ptr<StoryAnalysis> analysis;
};

TEST_F(StoryAnalysisTest, AFixIsTheFindingsReplacementWhateverItsMessageSays) {
    std::vector<std::string> offered;
    for (const StoryAnalysis::Diagnostic& d : analysis->diagnostics()) {
        if (d.fix) offered.push_back(describe(d.fix));
    }
    EXPECT_EQ(offered, (std::vector<std::string>{
                           "1:22-1:48 assets/Background/Room.png (Change to \"assets/Background/Room.png\")",
                           "1:52-1:56 talk (Change to \"talk\")"}));

    int mended = 0;
    // Each finding is taken by value, since its replacement is removed further down.
    for (engine::StoryFinding finding : findings()) {
        if (!finding.replacement) continue;
        ++mended;
        SCOPED_TRACE(finding.message);
        const std::string fix = describe(analysis->diagnosticOf(finding).fix);
        engine::StoryFinding reworded = finding;
        reworded.message = "reworded, naming \"something else\" and \"nothing\" in quotes";
        // The new message quotes other words, so a fix read out of quoted text would differ here.
        EXPECT_EQ(describe(analysis->diagnosticOf(reworded).fix), fix);
        // The message that names the replacement offers nothing without the field.
        finding.replacement.reset();
        EXPECT_EQ(describe(analysis->diagnosticOf(finding).fix), "(none)");
    }
    // Guards against a loop that passes because it had nothing to compare: the picture and the
    // command must both have been tried.
    EXPECT_EQ(mended, 2);
}

}  // namespace
}  // namespace host
