/*
 * Drives the language server in-process through the bytes of its protocol and checks the replies,
 * the published diagnostics, the log and the exit status. Client frames JSON-RPC messages and
 * hands them to the server; what the server writes gathers in a string until take() unframes and
 * parses it. The protocol tests start from a bare Client, while the story fixture writes an asset
 * folder, initializes the server and opens STORY, in that order. Lines and columns count from
 * zero, with columns in UTF-16 units, so an edit to STORY moves the ranges that the tests expect.
 */
#include "host/lsp/LanguageServer.h"

#include "platform/codec/PngCodec.h"
#include "platform/display/PixelData.h"
#include "platform/rpc/FileUri.h"
#include "platform/rpc/JsonParser.h"
#include "platform/rpc/JsonRpc.h"
#include "platform/rpc/MessageFramer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace host {
namespace {

namespace fs = std::filesystem;
using platform::Map;
using platform::Value;

// Planted mistakes: a picture named with the wrong case, a misspelt command after text outside
// the Basic Multilingual Plane (so UTF-16 columns differ from characters), a picture that is not
// there yet.
const char* const STORY = R"(<?xml version="1.0" encoding="UTF-8"?>
<data id="com.example.lsp-test">
    <motion>changeBg("assets/Background/room.png");</motion>
    <motion>talk("林夏😀", "早。"); tlak("", "x");</motion>
    <motion>showOptions(["留下", "离开"]);</motion>
    <motion>
        switch (lastSelect) {
            case "留下": runScript("stay"); break;
            case "离开": runScript("leave"); break;
        }
    </motion>
    <motion key="stay">talk("林夏", "那就留下吧。"); showPic("assets/Pic/Letter.png");</motion>
    <motion>runScript("stay");</motion>
    <motion key="leave">talk("", "你走了。"); gameOver();</motion>
</data>
)";

// Making the parent folders first lets a test name a folder that does not exist yet, as happens
// when Pic/Letter.png is added. The path needs a parent part.
void writePicture(const fs::path& path, int width, int height) {
    fs::create_directories(path.parent_path());
    platform::PngCodec::encodeFile(*platform::PixelData::make(width, height, 0xFF336699), path.string());
}

// A client speaking to the server in-process: what the server writes is read back as messages.
class Client {
public:
    // The callback holds this, so a Client must stay where it was built. It appends to _replies,
    // which is declared after server and so constructed later: the server must not write from its
    // own constructor. log is declared before server because it is passed to that constructor.
    Client() : server([this](const std::string& bytes) { _replies.append(bytes); }, log) {}

    void sendRaw(std::string_view bytes) { server.receive(bytes); }
    void send(const Value& message) { sendRaw(platform::MessageFramer::frame(message.toJson())); }
    void notify(const std::string& method, const Value& params) {
        send(Value(Map::make({{"jsonrpc", Value("2.0")}, {"method", Value(method)}, {"params", params}})));
    }
    // The answer to a request with the next id.
    Value request(const std::string& method, const Value& params = Value(Map::make())) {
        // Ids start at 1 and go up by one per request, so a late reply to an earlier request
        // cannot be taken for the answer to this one.
        const int id = ++_id;
        send(Value(
            Map::make({{"jsonrpc", Value("2.0")}, {"id", Value(id)}, {"method", Value(method)}, {"params", params}})));
        // The answer has to be written by the time send() returns, as nothing here waits. Other
        // messages taken along with it are dropped, except that take() has already kept any
        // diagnostics in _published.
        for (const Value& message : take()) {
            if (message.get("id").looseEquals(Value(id))) return message;
        }
        ADD_FAILURE() << "no answer to " << method;
        return Value();
    }
    // Every message written since the last call.
    std::vector<Value> take() {
        // Bytes move into the framer, which keeps an unfinished message until a later call brings
        // its rest. The loop therefore ends at the last complete message, not at the last byte.
        _framer.append(_replies);
        _replies.clear();
        while (auto frame = _framer.next()) {
            EXPECT_FALSE(frame->isFault()) << frame->fault;
            Value message = platform::JsonParser::parse(frame->body);
            // Diagnostics arrive as notifications that no request asks for. They are kept here as
            // well as returned, so a request() made in between does not lose them.
            if (message.get("method").isString() &&
                message.get("method").asString() == "textDocument/publishDiagnostics")
                _published.push_back(message.get("params"));
            _messages.push_back(message);
        }
        // The exchange hands over the list and leaves an empty one behind, so each message is
        // returned once.
        return std::exchange(_messages, {});
    }
    // The diagnostics published last.
    Value diagnostics() {
        // Drains what the server has written so far; messages other than diagnostics are lost to
        // later calls. The result is the newest publication whichever document it belongs to, and
        // a null value if there has been none.
        take();
        if (_published.empty()) return Value();
        return _published.back().get("diagnostics");
    }
    void initialize() {
        // A failed ASSERT leaves only this helper: "initialized" is then not sent, but the calling
        // test runs on.
        ASSERT_TRUE(request("initialize", Value(Map::make({{"capabilities", Value(Map::make())}}))).has("result"));
        notify("initialized", Value(Map::make()));
    }

    std::ostringstream log;
    LanguageServer server;

private:
    std::string _replies;
    platform::MessageFramer _framer;
    std::vector<Value> _messages;
    std::vector<Value> _published;
    int _id = 0;
};

int errorCode(const Value& reply) { return reply.get("error").get("code").toInt32(); }

Value position(int line, int character) {
    return Value(Map::make({{"line", Value(line)}, {"character", Value(character)}}));
}

// Gives a range as "3:32-3:36", line before column, so that a failed comparison can be read at
// once.
std::string rangeText(const Value& range) {
    auto at = [](const Value& p) {
        return std::to_string(p.get("line").toInt32()) + ":" + std::to_string(p.get("character").toInt32());
    };
    return at(range.get("start")) + "-" + at(range.get("end"));
}

// ---- The protocol -------------------------------------------------------------------------------

TEST(LanguageServerProtocolTest, FramingCutMessagesAndPiecesOfAnySize) {
    Client client;
    const std::string initialize = platform::MessageFramer::frame(
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
    const std::string unknown =
        platform::MessageFramer::frame(R"({"jsonrpc":"2.0","id":"two","method":"workspace/nothing"})");
    // A message cut in two is answered only once its rest arrives.
    client.sendRaw(initialize.substr(0, 30));
    EXPECT_TRUE(client.take().empty());
    client.sendRaw(initialize.substr(30) + unknown);  // the rest and a whole second message at once
    const std::vector<Value> replies = client.take();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].get("id").toInt32(), 1);
    EXPECT_TRUE(replies[0].get("result").get("capabilities").isMap());
    // An id goes back with the type it came with: the number 1 for the first request, the string
    // "two" for the second.
    EXPECT_EQ(replies[1].get("id").asString(), "two");
    EXPECT_EQ(errorCode(replies[1]), platform::JsonRpc::METHOD_NOT_FOUND);
}

TEST(LanguageServerProtocolTest, MalformedMessagesAreReportedAndSkipped) {
    Client client;
    client.initialize();
    struct Case {
        std::string bytes;
        int code;
    };
    // In order: JSON that breaks off, a misspelt header name, an array in place of a message
    // object, and an id that is an object. The first two fail before there is a message to look
    // at, the others parse but are not valid requests.
    const std::vector<Case> cases = {
        {platform::MessageFramer::frame("{\"jsonrpc\":\"2.0\",\"id\":5,"), platform::JsonRpc::PARSE_ERROR},
        {"Content-Lenght: 2\r\n\r\n{}", platform::JsonRpc::PARSE_ERROR},
        {platform::MessageFramer::frame("[1,2]"), platform::JsonRpc::INVALID_REQUEST},
        {platform::MessageFramer::frame(R"({"jsonrpc":"2.0","id":{"a":1},"method":"shutdown"})"),
         platform::JsonRpc::INVALID_REQUEST},
    };
    for (const Case& c : cases) {
        client.sendRaw(c.bytes);
        const std::vector<Value> replies = client.take();
        ASSERT_EQ(replies.size(), 1u) << c.bytes;
        // The id is null even for the first case, whose text contains 5 but cannot be parsed, and
        // for the last, whose id has a type that cannot be echoed.
        EXPECT_TRUE(replies[0].get("id").isNull()) << c.bytes;
        EXPECT_EQ(errorCode(replies[0]), c.code) << c.bytes;
        // The server goes on: the next request is served.
        EXPECT_EQ(errorCode(client.request("textDocument/unknown")), platform::JsonRpc::METHOD_NOT_FOUND);
    }
    EXPECT_NE(client.log.str().find("skipped a message"), std::string::npos);
}

TEST(LanguageServerProtocolTest, RequestsOutOfTurnAndBadParamsGetTheProtocolsErrors) {
    Client client;
    // This has to come before initialize(): the same request afterwards would no longer show the
    // state check.
    EXPECT_EQ(errorCode(client.request("textDocument/hover")), platform::JsonRpc::SERVER_NOT_INITIALIZED);
    client.initialize();
    // Initializing is allowed once. The second attempt is refused even though its parameters are a
    // plain map.
    EXPECT_EQ(errorCode(client.request("initialize", Value(Map::make()))), platform::JsonRpc::INVALID_REQUEST);
    // A document that is not open, and a position that is not one.
    const Value notOpen = Value(Map::make(
        {{"textDocument", Value(Map::make({{"uri", Value("file:///nowhere.xml")}}))}, {"position", position(0, 0)}}));
    EXPECT_EQ(errorCode(client.request("textDocument/definition", notOpen)), platform::JsonRpc::INVALID_PARAMS);
    // Here the parameters are a string rather than a map, so there is no document or position to
    // look up.
    EXPECT_EQ(errorCode(client.request("textDocument/completion", Value("text"))), platform::JsonRpc::INVALID_PARAMS);
}

TEST(LanguageServerProtocolTest, ShutdownThenExit) {
    Client client;
    client.initialize();
    const Value reply = client.request("shutdown");
    // The success of shutdown is a result that is present and null. Testing for null alone might
    // not tell it from a reply without a result.
    EXPECT_TRUE(reply.has("result"));
    EXPECT_TRUE(reply.get("result").isNull());
    // Between shutdown and exit the server still answers, but with an error, and it does not count
    // as exited until the notification comes.
    EXPECT_EQ(errorCode(client.request("textDocument/hover")), platform::JsonRpc::INVALID_REQUEST);
    EXPECT_FALSE(client.server.exited());
    client.notify("exit", Value::null());
    EXPECT_TRUE(client.server.exited());
    EXPECT_EQ(client.server.exitStatus(), 0);

    // A second client leaves without asking for shutdown first, which is what turns the exit
    // status from 0 to 1.
    Client abrupt;
    abrupt.initialize();
    abrupt.notify("exit", Value::null());
    EXPECT_TRUE(abrupt.server.exited());
    EXPECT_EQ(abrupt.server.exitStatus(), 1);
}

// ---- Serving a story ----------------------------------------------------------------------------

class LanguageServerStoryTest : public ::testing::Test {
protected:
    // The files are in place before the server is initialized and the document opened, because the
    // first diagnostics already depend on them. Each test has a folder under its own name, emptied
    // at the start, so files renamed or added by an earlier run do not leak in.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _assets = fs::path(HUABEN_TEST_OUTPUT) / "lsp" / info->name() / "assets";
        fs::remove_all(_assets.parent_path());
        writePicture(_assets / "Background" / "Room.png", 64, 36);
        // The encoder writes PNG data, and the rename then gives it a .jpg name. It serves as a
        // second picture for completion to list.
        writePicture(_assets / "MenuBg.jpg.png", 8, 8);
        fs::rename(_assets / "MenuBg.jpg.png", _assets / "MenuBg.jpg");
        // A sound beside the pictures, so that completion in a picture argument has something to
        // leave out.
        fs::copy_file(fs::path(HUABEN_SOURCE_DIR) / "assets" / "SE" / "Chime.mp3", _assets / "MenuBgm.mp3");
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before the server starts. Binary mode keeps the line ends as they are in STORY.
        std::ofstream(_assets / "Main.xml", std::ios::binary) << STORY;
        uri = platform::FileUri::fromPath((_assets / "Main.xml").string());
        client.initialize();
        client.notify("textDocument/didOpen",
                      Value(Map::make({{"textDocument", Value(Map::make({{"uri", Value(uri)},
                                                                         {"languageId", Value("xml")},
                                                                         {"version", Value(1)},
                                                                         {"text", Value(STORY)}}))}})));
    }

    Value at(int line, int character) const {
        return Value(Map::make(
            {{"textDocument", Value(Map::make({{"uri", Value(uri)}}))}, {"position", position(line, character)}}));
    }
    // Replaces the columns from..to of one line; equal columns make it an insertion. Columns refer
    // to the text after the earlier changes, and the version must go up from the 1 used on
    // opening.
    void change(int line, int from, int to, const std::string& text, int version) {
        const Value range = Value(Map::make({{"start", position(line, from)}, {"end", position(line, to)}}));
        client.notify(
            "textDocument/didChange",
            Value(Map::make({{"textDocument", Value(Map::make({{"uri", Value(uri)}, {"version", Value(version)}}))},
                             {"contentChanges", Value(platform::Array::make({Value(
                                                    Map::make({{"range", range}, {"text", Value(text)}}))}))}})));
        // Checking is put off until the server is idle, so without this call a test would read the
        // findings of the text before the change.
        client.server.idle();
    }
    // "LINE:CHAR-LINE:CHAR message" for each diagnostic.
    std::vector<std::string> published() {
        std::vector<std::string> lines;
        const Value diagnostics = client.diagnostics();
        // With nothing published yet the list is empty, just as it is for a publication without
        // findings.
        if (!diagnostics.isArray()) return lines;
        for (const Value& d : diagnostics.asArray()->elements) {
            lines.push_back(rangeText(d.get("range")) + (d.get("severity").toInt32() == 1 ? " error " : " warning ") +
                            d.get("message").asString());
        }
        return lines;
    }

    Client client;
    std::string uri;
    fs::path _assets;
};

TEST_F(LanguageServerStoryTest, DiagnosticsOnOpenWithRangesClearedWhenMendedAndFollowingFiles) {
    const std::vector<std::string> opened = published();
    ASSERT_EQ(opened.size(), 3u) << ::testing::PrintToString(opened);
    // Columns 12 to 20 are the command name changeBg, not the file name in its argument. The
    // prefix stops before the severity, which is left open here.
    EXPECT_EQ(opened[0].substr(0, 10), "2:12-2:20 ") << opened[0];
    EXPECT_NE(opened[0].find("\"assets/Background/Room.png\" is, with other upper and lower case"), std::string::npos);
    // The emoji takes two UTF-16 units, columns 20 and 21, which puts tlak at 32. Counted in
    // characters it would start at 31.
    EXPECT_EQ(opened[1].substr(0, 16), "3:32-3:36 error ") << opened[1];
    EXPECT_NE(opened[1].find("did you mean \"talk\"?"), std::string::npos);
    EXPECT_NE(opened[2].find("\"assets/Pic/Letter.png\" is not among the story's files"), std::string::npos);

    // An incremental change mends the misspelt command: its finding goes, the others stay.
    change(3, 32, 36, "talk", 2);
    const std::vector<std::string> mended = published();
    ASSERT_EQ(mended.size(), 2u) << ::testing::PrintToString(mended);
    EXPECT_EQ(client.take().size(), 0u);

    // A file added (and one renamed to the right case) while the document is open.
    writePicture(_assets / "Pic" / "Letter.png", 10, 10);
    fs::rename(_assets / "Background" / "Room.png", _assets / "Background" / "room.png");
    // The notice only marks work as pending; the findings are renewed in idle(). The empty list
    // below is then a new publication, since the one before it held two findings.
    client.server.filesChanged(_assets.string());
    EXPECT_TRUE(client.server.hasPendingWork());
    client.server.idle();
    EXPECT_EQ(published(), std::vector<std::string>{});
}

TEST_F(LanguageServerStoryTest, CodeActionsApplyTheFixAFindingNames) {
    // "RANGE NEWTEXT" for each action offered on lines [from, to] of the document `document`.
    auto edits = [&](const std::string& document, int from, int to) {
        const Value params =
            Value(Map::make({{"textDocument", Value(Map::make({{"uri", Value(document)}}))},
                             {"range", Value(Map::make({{"start", position(from, 0)}, {"end", position(to, 99)}}))},
                             {"context", Value(Map::make({{"diagnostics", Value(platform::Array::make())}}))}}));
        std::vector<std::string> found;
        const Value actions = client.request("textDocument/codeAction", params).get("result");
        for (const Value& action : actions.asArray()->elements) {
            const Value edit = action.get("edit").get("changes").get(document).asArray()->at(0);
            found.push_back(rangeText(edit.get("range")) + " " + edit.get("newText").asString());
        }
        return found;
    };
    // The case of a file name (the literal, not the call) and a misspelt command; the picture that
    // is missing names no fix.
    EXPECT_EQ(edits(uri, 2, 3), (std::vector<std::string>{"2:22-2:48 assets/Background/Room.png", "3:32-3:36 talk"}));
    EXPECT_EQ(edits(uri, 11, 11), std::vector<std::string>{});

    // Slips of typing: let for var, a full-width mark from the input method.
    const std::string typing = platform::FileUri::fromPath((_assets / "Typing.xml").string());
    client.notify(
        "textDocument/didOpen",
        Value(Map::make(
            {{"textDocument", Value(Map::make({{"uri", Value(typing)},
                                               {"version", Value(1)},
                                               {"text", Value("<data id=\"com.example.typing\">\n"
                                                              "    <motion>let n = 1; talk(\"\", \"a\");</motion>\n"
                                                              "    <motion>talk(\"\", \"b\")；</motion>\n"
                                                              "    <motion>gameOver();</motion>\n"
                                                              "</data>\n")}}))}})));
    // Four spaces and the opening tag put let at columns 12 to 15. The full-width semicolon is a
    // single UTF-16 unit, 25 to 26.
    EXPECT_EQ(edits(typing, 1, 2), (std::vector<std::string>{"1:12-1:15 var", "2:25-2:26 ;"}));
}

TEST_F(LanguageServerStoryTest, DefinitionAndReferencesOfAKey) {
    // runScript("stay") on line 7 goes to the key of the motion on line 11.
    const Value definition = client.request("textDocument/definition", at(7, 36)).get("result");
    EXPECT_EQ(definition.get("uri").asString(), uri);
    EXPECT_EQ(rangeText(definition.get("range")), "11:17-11:21");
    // An asset key goes to its file.
    const Value file = client.request("textDocument/definition", at(2, 30)).get("result");
    EXPECT_TRUE(file.isNull()) << "room.png is not a file (Room.png is)";

    // Column 18 is inside the key itself, so the search starts from the declaration. It counts
    // among the results because includeDeclaration is true, and the ranges come in document order.
    Value params = at(11, 18);
    params.set("context", Value(Map::make({{"includeDeclaration", Value(true)}})));
    const Value references = client.request("textDocument/references", params).get("result");
    std::vector<std::string> ranges;
    for (const Value& r : references.asArray()->elements) ranges.push_back(rangeText(r.get("range")));
    EXPECT_EQ(ranges, (std::vector<std::string>{"7:34-7:38", "11:17-11:21", "12:23-12:27"}));
}

TEST_F(LanguageServerStoryTest, HoverOnACommandAndOnAFile) {
    const std::string talk =
        client.request("textDocument/hover", at(3, 14)).get("result").get("contents").get("value").asString();
    EXPECT_NE(talk.find("talk(charName = \"\", content = \"\", clickNext = true)"), std::string::npos) << talk;
    EXPECT_NE(talk.find("Shows the dialogue box and types the line"), std::string::npos) << talk;

    // Column 40 is the r of room.png: the literal starts at 22 and "assets/Background/" has 18
    // characters. Once the case matches, hover and definition both find the file.
    change(2, 40, 41, "R", 2);  // room.png -> Room.png
    const std::string picture =
        client.request("textDocument/hover", at(2, 30)).get("result").get("contents").get("value").asString();
    EXPECT_NE(picture.find("a picture of 64×36 pixels"), std::string::npos) << picture;
    const Value definition = client.request("textDocument/definition", at(2, 30)).get("result");
    EXPECT_EQ(platform::FileUri::toPath(definition.get("uri").asString()),
              std::optional<std::string>((_assets / "Background" / "Room.png").string()));
    EXPECT_TRUE(client.request("textDocument/hover", at(0, 3)).get("result").isNull());
}

TEST_F(LanguageServerStoryTest, CompletionOfCommandsKeysFilesAndCaseLabels) {
    auto labels = [&](int line, int character) {
        std::vector<std::string> found;
        const Value result = client.request("textDocument/completion", at(line, character)).get("result");
        for (const Value& item : result.get("items").asArray()->elements) found.push_back(item.get("label").asString());
        return found;
    };
    // Inside runScript("...") the keys; inside changeBg("...") the pictures, not the music.
    EXPECT_EQ(labels(7, 36), (std::vector<std::string>{"stay", "leave"}));
    EXPECT_EQ(labels(2, 22), (std::vector<std::string>{"assets/Background/Room.png", "assets/MenuBg.jpg"}));
    // A case label inside its quotes: the options of the choice before the switch.
    EXPECT_EQ(labels(7, 19), (std::vector<std::string>{"留下", "离开"}));

    // Commands where a statement begins, with their arguments as a snippet.
    change(12, 30, 30, " sh", 2);
    const Value result = client.request("textDocument/completion", at(12, 33)).get("result");
    bool foundShake = false;
    for (const Value& item : result.get("items").asArray()->elements) {
        if (item.get("label").asString() != "startShake") continue;
        foundShake = true;
        EXPECT_EQ(item.get("textEdit").get("newText").asString(),
                  "startShake(${1:value}, ${2:delay}, ${3:repeatCount})$0");
        EXPECT_EQ(rangeText(item.get("textEdit").get("range")), "12:31-12:33");
    }
    EXPECT_TRUE(foundShake);
    // An asset argument that is not the first: show's picture, after the character's name.
    change(13, 24, 24, "show(\"a\", \"\");", 3);
    EXPECT_EQ(labels(13, 35), (std::vector<std::string>{"assets/Background/Room.png", "assets/MenuBg.jpg"}));
    EXPECT_EQ(labels(13, 30), std::vector<std::string>{});
    // Outside the motions there is nothing to complete.
    EXPECT_EQ(labels(1, 3), std::vector<std::string>{});
}

TEST_F(LanguageServerStoryTest, SymbolsNameEachMotionByKeyOrNumberAndItsFirstLine) {
    const Value symbols = client.request("textDocument/documentSymbol", at(0, 0)).get("result");
    std::vector<std::string> names;
    for (const Value& s : symbols.asArray()->elements) names.push_back(s.get("name").asString());
    // Numbers count every motion, keyed ones included: "stay" is the fifth, so the next without a
    // key is #5. The text after the name is what is said in the motion's talk, without the
    // speaker.
    EXPECT_EQ(names,
              (std::vector<std::string>{"#0", "#1  早。", "#2", "#3", "stay  那就留下吧。", "#5", "leave  你走了。"}));
    EXPECT_EQ(rangeText(symbols.asArray()->at(3).get("range")), "5:4-10:13");
}

}  // namespace
}  // namespace host
