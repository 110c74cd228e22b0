// The language server tried with a real editor: headless Neovim, configured with the lines the
// guide gives (editors/neovim/huaben.lua), opens a story with planted mistakes and asks what an
// author's editor asks. Neovim turns the server's UTF-16 positions into byte columns, so the
// columns below are bytes of the UTF-8 lines.
#include "HuabenRun.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

constexpr const char* NEOVIM = "/usr/bin/nvim";

// Runs inside Neovim once the story is open: waits for the diagnostics, asks for a definition
// and a completion, mends a mistake with an edit and another by renaming a picture, waits for the
// diagnostics to follow each, and writes what it saw to result.json. Every wait is bounded, and Neovim quits whatever happens.
const char* const DRIVER = R"(
local result = {}
local function diagnostics()
  local found = {}
  for _, d in ipairs(vim.diagnostic.get(0)) do
    table.insert(found, string.format("%d:%d-%d:%d %d %s", d.lnum, d.col, d.end_lnum, d.end_col, d.severity, d.message))
  end
  table.sort(found)
  return found
end
local ok, failure = pcall(function()
  assert(vim.wait(30000, function() return #vim.diagnostic.get(0) >= 3 end, 10), "no diagnostics arrived")
  result.opened = diagnostics()
  local at = { textDocument = vim.lsp.util.make_text_document_params(), position = { line = 7, character = 36 } }
  for _, reply in pairs(vim.lsp.buf_request_sync(0, "textDocument/definition", at, 30000)) do
    result.definition = reply.result
  end
  result.completion = {}
  for _, reply in pairs(vim.lsp.buf_request_sync(0, "textDocument/completion", at, 30000)) do
    for _, item in ipairs(reply.result.items or reply.result) do table.insert(result.completion, item.label) end
  end
  vim.api.nvim_buf_set_text(0, 3, 42, 3, 46, { "talk" })
  assert(vim.wait(30000, function() return #vim.diagnostic.get(0) == 2 end, 10), "the mended finding stayed")
  result.mended = diagnostics()
  -- The picture renamed to the name the story gives it, while the document is open.
  assert(os.rename("assets/Background/Room.png", "assets/Background/room.png"))
  assert(vim.wait(30000, function() return #vim.diagnostic.get(0) == 1 end, 10), "the rename was not followed")
  result.renamed = diagnostics()
end)
if not ok then result.failure = tostring(failure) end
local file = io.open("result.json", "w")
file:write(vim.fn.json_encode(result))
file:close()
vim.cmd("qall!")
)";

TEST(EditorTest, NeovimsOwnClientGetsDiagnosticsDefinitionsAndCompletion) {
    ASSERT_TRUE(fs::exists(NEOVIM)) << "scripts/install-deps installs neovim";
    const fs::path dir = testDirectory();
    const Story story(dir, "editor");
    writeText(dir / "driver.lua", DRIVER);
    const fs::path config = fs::path(HUABEN_SOURCE_DIR) / "editors" / "neovim" / "huaben.lua";
    const RunResult run =
        runProgram(dir,
                   {NEOVIM, "--headless", "-i", "NONE", "-u", config.string(), "--cmd",
                    std::string("let g:huaben_program = '") + HUABEN_BINARY + "'", "-c", "luafile driver.lua",
                    (story.assets() / "Main.xml").string()},
                   {"XDG_CONFIG_HOME=" + (dir / "config").string(), "XDG_DATA_HOME=" + (dir / "data").string(),
                    "XDG_STATE_HOME=" + (dir / "state").string(), "XDG_CACHE_HOME=" + (dir / "cache").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const platform::Value result = JsonReader::parse(readText(dir / "result.json"));
    ASSERT_FALSE(result.has("failure")) << result.get("failure").toString();

    // Severity 1 is an error. The ranges are the calls' names; "tlak" stands after the four-byte
    // 😀, which counts two in UTF-16.
    EXPECT_EQ(texts(result.get("opened")),
              (std::vector<std::string>{
                  "12:12-12:21 1 runScript: no motion has the key \"stya\"; did you mean \"stay\"?",
                  "2:12-2:20 1 \"assets/Background/room.png\" is not among the story's files; "
                  "\"assets/Background/Room.png\" is, with other upper and lower case",
                  "3:42-3:46 1 \"tlak\" is neither a command, a standard function nor a function declared in the "
                  "story; did you mean \"talk\"?",
              }));
    const platform::Value definition = result.get("definition");
    EXPECT_EQ(definition.get("uri").asString(), "file://" + (story.assets() / "Main.xml").string());
    EXPECT_EQ(definition.get("range").get("start").get("line").toInt32(), 11);
    EXPECT_EQ(definition.get("range").get("start").get("character").toInt32(), 17);
    EXPECT_EQ(texts(result.get("completion")), (std::vector<std::string>{"stay", "leave"}));
    // The edit reached the server as a change; the mended mistake's finding went.
    const std::vector<std::string> mended = texts(result.get("mended"));
    ASSERT_EQ(mended.size(), 2u);
    EXPECT_EQ(mended[0].substr(0, 11), "12:12-12:21");
    EXPECT_EQ(mended[1].substr(0, 9), "2:12-2:20");
    // The server watches the story's files: the renamed picture's finding went too.
    const std::vector<std::string> renamed = texts(result.get("renamed"));
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(renamed[0].substr(0, 11), "12:12-12:21");
}

// The guide shows the configuration's lines; they are the file's, so what an author copies from
// the guide is what this test ran.
TEST(EditorTest, TheGuideShowsTheNeovimConfigurationAsItIs) {
    const std::string guide = readText(fs::path(HUABEN_SOURCE_DIR) / "docs" / "authoring.md");
    const size_t start = guide.find("```lua\n");
    ASSERT_NE(start, std::string::npos);
    const size_t end = guide.find("```", start + 7);
    const std::string shown = guide.substr(start + 7, end - start - 7);
    const std::string config = readText(fs::path(HUABEN_SOURCE_DIR) / "editors" / "neovim" / "huaben.lua");
    EXPECT_GT(shown.size(), 200u);
    EXPECT_NE(config.find(shown), std::string::npos) << shown;
}

}  // namespace
}  // namespace e2e
