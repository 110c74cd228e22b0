// Sections: messages in and out; the documents; the requests; serving on file descriptors.
#include "host/lsp/LanguageServer.h"

#include "platform/core/Clock.h"
#include "platform/fs/DirectoryWatcher.h"
#include "platform/rpc/FileUri.h"
#include "platform/rpc/JsonParser.h"
#include "platform/rpc/JsonRpc.h"
#include "platform/rpc/RpcError.h"
#include "platform/time/EventLoop.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

namespace host {

namespace fs = std::filesystem;
using platform::Array;
using platform::JsonRpc;
using platform::Map;
using platform::MapPtr;
using platform::RpcError;
using platform::Value;

// Turns client bytes into framed messages, parses each one and routes it: a message with an id
// goes to request() and gets one answer, one without goes to notification(). Open documents are
// kept by URI, and the documents of one directory share a file index. A null analysis marks a
// document as changed. Edits and file changes only reset it; idle() or the next request that needs
// it rebuilds it through publish(), which also sends the diagnostics. serve() drives all this from
// one poll loop, where watcher threads reach the server only through a posted task and a wake
// pipe.
struct LanguageServer::OpenDocument {
    std::string uri;
    std::string path;
    std::string assetsDirectory;
    platform::TextDocument text;
    Value version;
    std::unique_ptr<StoryAnalysis> analysis;  // of the current text; null after a change
};

namespace {

// LSP's diagnostic severities, symbol and completion kinds, insert formats.
constexpr int SEVERITY_ERROR = 1;
constexpr int SEVERITY_WARNING = 2;
constexpr int SYMBOL_FUNCTION = 12;
constexpr int INSERT_SNIPPET = 2;
constexpr int SYNC_INCREMENTAL = 2;

// The switch has no default, so a compiler that warns about unhandled enum values points here when
// a kind is added. The return after it covers only values outside the enum.
int completionKind(StoryAnalysis::Completion::Kind kind) {
    switch (kind) {
        case StoryAnalysis::Completion::Kind::Command: return 3;  // Function
        case StoryAnalysis::Completion::Kind::Key: return 18;     // Reference
        case StoryAnalysis::Completion::Kind::File: return 17;    // File
        case StoryAnalysis::Completion::Kind::Label: return 12;   // Value
    }
    return 1;
}

// Throws only when `object` is not an object. An absent member comes back undefined, which callers
// use for optional ones such as a change's "range". `what` names the object in the error the
// client sees.
Value member(const Value& object, std::string_view name, const char* what) {
    if (!object.isMap()) throw RpcError(JsonRpc::INVALID_PARAMS, std::string(what) + " is not an object");
    return object.asMap()->get(name);
}

// Tests for presence only; the type is left to the caller, as integerOf() and textOf() do.
Value required(const Value& object, std::string_view name, const char* what) {
    Value value = member(object, name, what);
    if (value.isUndefined())
        throw RpcError(JsonRpc::INVALID_PARAMS, std::string(what) + " has no \"" + std::string(name) + "\"");
    return value;
}

// The upper bound is the largest 32-bit int, so the cast below cannot overflow: 2147483647 passes,
// 2147483648 is refused as invalid params.
int integerOf(const Value& object, std::string_view name, const char* what) {
    const Value value = required(object, name, what);
    if (!value.isNumber() || value.asNumber() < 0 || value.asNumber() > 2147483647.0)
        throw RpcError(JsonRpc::INVALID_PARAMS,
                       std::string(what) + "." + std::string(name) + " is not a whole number of 0 or more");
    return static_cast<int>(value.asNumber());
}

// An empty text passes. Deletions depend on that, since such a change carries "" as its new text.
std::string textOf(const Value& object, std::string_view name, const char* what) {
    const Value value = required(object, name, what);
    if (!value.isString())
        throw RpcError(JsonRpc::INVALID_PARAMS, std::string(what) + "." + std::string(name) + " is not a text");
    return value.asString();
}

// Checks the numbers alone, not whether the document has such a line or character. Braced members
// are evaluated in order, so a position lacking both is reported for "line" first.
platform::TextDocument::Position positionOf(const Value& position) {
    return {integerOf(position, "line", "position"), integerOf(position, "character", "position")};
}

Value json(platform::TextDocument::Position position) {
    return Value(Map::make({{"line", Value(position.line)}, {"character", Value(position.character)}}));
}

Value json(const StoryAnalysis::Range& range) {
    return Value(Map::make({{"start", json(range.start)}, {"end", json(range.end)}}));
}

// The path becomes a URI again because a location can lie in another file than the document asked
// about, such as an asset.
Value json(const StoryAnalysis::Location& location) {
    return Value(
        Map::make({{"uri", Value(platform::FileUri::fromPath(location.path))}, {"range", json(location.range)}}));
}

// publish() and codeActions() both use this form, so the diagnostic attached to a quick fix
// matches the one published before. The fix itself is not included; codeActions() takes it from
// the analysis.
Value json(const StoryAnalysis::Diagnostic& diagnostic) {
    return Value(Map::make({{"range", json(diagnostic.range)},
                            {"severity", Value(diagnostic.error ? SEVERITY_ERROR : SEVERITY_WARNING)},
                            {"source", Value("huaben")},
                            {"message", Value(diagnostic.message)}}));
}

// Ranges that merely touch count as overlapping, so an empty range, a bare caret, can match. For a
// finding from 3:5 to 3:9, a caret at 3:9 gives true, since neither end lies before the other's
// start; a caret at 3:10 gives false, since 3:9 is before 3:10.
bool overlaps(const StoryAnalysis::Range& a, const StoryAnalysis::Range& b) {
    auto before = [](platform::TextDocument::Position p, platform::TextDocument::Position q) {
        return p.line < q.line || (p.line == q.line && p.character < q.character);
    };
    return !before(a.end, b.start) && !before(b.end, a.start);
}

}  // namespace

// ---- Messages in and out ----------------------------------------------------------------------

LanguageServer::LanguageServer(Writer write, std::ostream& log) : _write(std::move(write)), _log(log) {}

// Defined here rather than in the header because destroying the map's unique_ptrs needs the
// complete OpenDocument, which only this source file defines.
LanguageServer::~LanguageServer() = default;

void LanguageServer::send(const std::string& body) { _write(platform::MessageFramer::frame(body)); }

void LanguageServer::skipped(const std::string& why) {
    _log << "huaben --lsp: skipped a message: " << why << std::endl;
}

// One call may complete no message, one or several; the framer keeps an incomplete rest for the
// next call. The loop tests _exited before each frame, so messages that follow "exit" in the same
// bytes are not handled.
void LanguageServer::receive(std::string_view bytes) {
    _framer.append(bytes);
    while (!_exited) {
        std::optional<platform::MessageFramer::Frame> frame = _framer.next();
        if (!frame) return;
        if (frame->isFault()) {
            skipped(frame->fault);
            // The id is null because a frame that could not be read yields no id to answer.
            send(JsonRpc::error(Value::null(), JsonRpc::PARSE_ERROR, "a message was skipped: " + frame->fault));
            continue;
        }
        handle(frame->body);
    }
}

// Handles one message body to its end. Parse failures, malformed messages and exceptions from the
// handlers are turned into log lines or error messages here, so one bad message does not stop the
// loop in receive().
void LanguageServer::handle(const std::string& body) {
    Value message;
    try {
        message = platform::JsonParser::parse(body);
    } catch (const platform::JsonError& error) {
        skipped(error.what());
        send(JsonRpc::error(Value::null(), JsonRpc::PARSE_ERROR, error.what()));
        return;
    }
    // An absent id stays undefined, which differs from an explicit null: the first makes the
    // message a notification, the second is refused further down as an invalid request.
    const Value id = message.isMap() ? message.get("id") : Value();
    const Value method = message.isMap() ? message.get("method") : Value();
    if (!method.isString()) {
        // An answer to a request of ours has no method; anything else without one is no message.
        if (message.isMap() && !id.isUndefined() && (message.has("result") || message.has("error"))) return;
        skipped("not a JSON-RPC request or notification");
        // Echoes the id when it has a usable type, so the client can match the error to its
        // request; otherwise the answer carries null.
        send(JsonRpc::error(id.isString() || id.isNumber() ? id : Value::null(), JsonRpc::INVALID_REQUEST,
                            "not a JSON-RPC request or notification"));
        return;
    }
    const Value params = message.get("params");
    if (id.isUndefined()) {
        try {
            notification(method.asString(), params);
        } catch (const std::exception& error) {
            // A notification has no answer; the client learns of it in its log.
            skipped(method.asString() + ": " + error.what());
            send(JsonRpc::notification(
                "window/logMessage",
                Value(Map::make({{"type", Value(1)}, {"message", Value(method.asString() + ": " + error.what())}}))));
        }
        return;
    }
    // Reached with ids such as null, true or a list. The method is not run, because its result
    // could not be addressed to the request.
    if (!id.isString() && !id.isNumber()) {
        send(JsonRpc::error(Value::null(), JsonRpc::INVALID_REQUEST, "a request's id is a number or a text"));
        return;
    }
    try {
        // request() finishes before anything is sent for this id, so a handler that throws leads
        // to exactly one answer, the error below.
        send(JsonRpc::result(id, request(method.asString(), params)));
    } catch (const RpcError& error) {
        // An RpcError keeps the code its thrower chose, such as invalid params; other exceptions
        // become an internal error that names the method.
        send(JsonRpc::error(id, error.code(), error.what()));
    } catch (const std::exception& error) {
        send(JsonRpc::error(id, JsonRpc::INTERNAL_ERROR, method.asString() + ": " + error.what()));
    }
}

void LanguageServer::notification(const std::string& method, const Value& params) {
    // Tested before the state check, so "exit" works even before "initialize" or after "shutdown".
    if (method == "exit") {
        _exited = true;
        return;
    }
    // A notification has no answer, so outside the working state it is dropped silently, whereas
    // request() reports the same situation as an error.
    if (!_initialized || _shutdown) return;
    if (method == "textDocument/didOpen") return didOpen(params);
    if (method == "textDocument/didChange") return didChange(params);
    if (method == "textDocument/didClose") return didClose(params);
    if (method == "workspace/didChangeWatchedFiles") return didChangeWatchedFiles(params);
    // Other notifications ("initialized", "$/cancelRequest", saves) need nothing of this server.
}

// ---- The documents ----------------------------------------------------------------------------

StoryFileIndex& LanguageServer::filesOf(const std::string& assetsDirectory) {
    // Documents in the same directory share one index. No code here removes an entry, so the index
    // remains after its last document closes and is reused when one opens again.
    auto found = _files.find(assetsDirectory);
    if (found != _files.end()) return *found->second;
    StoryFileIndex& files =
        *_files.emplace(assetsDirectory, std::make_unique<StoryFileIndex>(assetsDirectory)).first->second;
    // Called after the index is stored, so the directory is already known when the observer runs,
    // and once per directory, since later calls return above.
    if (_observer) _observer(assetsDirectory);
    return files;
}

// Finds the document by the exact URI text of params.textDocument, without normalizing it. The
// reference is valid until that document is closed or opened anew.
LanguageServer::OpenDocument& LanguageServer::document(const Value& params) {
    const std::string uri = textOf(required(params, "textDocument", "params"), "uri", "textDocument");
    const auto found = _documents.find(uri);
    if (found == _documents.end()) throw RpcError(JsonRpc::INVALID_PARAMS, "the document " + uri + " is not open");
    return *found->second;
}

// Rebuilding goes through publish(), so a request on a changed document first sends its
// diagnostics and then its own answer. The later idle() then finds nothing left to do for it. The
// returned reference lasts until the next reset of the analysis.
const StoryAnalysis& LanguageServer::analysed(OpenDocument& document) {
    if (!document.analysis) publish(document);
    return *document.analysis;
}

// Replaces the analysis with one of the current text, then sends the whole list of findings. An
// empty list is sent as well, because that is what removes earlier findings from the editor.
void LanguageServer::publish(OpenDocument& document) {
    document.analysis =
        std::make_unique<StoryAnalysis>(document.path, document.text, filesOf(document.assetsDirectory), _evaluator);
    platform::ArrayPtr diagnostics = Array::make();
    for (const StoryAnalysis::Diagnostic& diagnostic : document.analysis->diagnostics())
        diagnostics->push(json(diagnostic));
    MapPtr params = Map::make({{"uri", Value(document.uri)}});
    // The version tells the client which state of the text the ranges belong to. It is left out
    // when the client gave none.
    if (!document.version.isUndefined()) params->set("version", document.version);
    params->set("diagnostics", Value(diagnostics));
    send(JsonRpc::notification("textDocument/publishDiagnostics", Value(params)));
}

bool LanguageServer::hasPendingWork() const {
    for (const auto& [uri, document] : _documents) {
        if (!document->analysis) return true;
    }
    return false;
}

void LanguageServer::idle() {
    for (auto& [uri, document] : _documents) {
        if (!document->analysis) publish(*document);
    }
}

// Publishes nothing itself: it rereads the index and marks the directory's open documents as
// changed, and the next idle() or request checks them. A directory without an index is ignored.
void LanguageServer::filesChanged(const std::string& assetsDirectory) {
    const auto found = _files.find(assetsDirectory);
    if (found == _files.end()) return;
    found->second->rescan();
    for (auto& [uri, document] : _documents) {
        if (document->assetsDirectory == assetsDirectory) document->analysis.reset();
    }
}

void LanguageServer::didOpen(const Value& params) {
    const Value item = required(params, "textDocument", "params");
    auto document = std::make_unique<OpenDocument>();
    document->uri = textOf(item, "uri", "textDocument");
    const std::optional<std::string> path = platform::FileUri::toPath(document->uri);
    if (!path) throw RpcError(JsonRpc::INVALID_PARAMS, "not a file on this machine: " + document->uri);
    // Normalizing lets different spellings share an index: /a/b/../c/Main.xml becomes
    // /a/c/Main.xml, whose assets directory is /a/c.
    document->path = fs::path(*path).lexically_normal().string();
    document->assetsDirectory = fs::path(document->path).parent_path().string();
    document->text.setText(textOf(item, "text", "textDocument"));
    document->version = member(item, "version", "textDocument");
    // std::move is only a cast here, so document->uri can still be read as the key before the
    // assignment takes the pointer. Opening a URI that is already open replaces its document.
    OpenDocument& opened = *(_documents[document->uri] = std::move(document));
    publish(opened);
}

void LanguageServer::didChange(const Value& params) {
    OpenDocument& document = this->document(params);
    const Value changes = required(params, "contentChanges", "params");
    if (!changes.isArray()) throw RpcError(JsonRpc::INVALID_PARAMS, "params.contentChanges is not a list");
    // The changes apply in list order, each to the text the previous one left. If the first
    // inserts a line at the top, the second must already count it.
    for (const Value& change : changes.asArray()->elements) {
        const std::string text = textOf(change, "text", "a content change");
        const Value range = member(change, "range", "a content change");
        // Without a range the text replaces the whole document.
        if (range.isUndefined()) {
            document.text.setText(text);
        } else {
            document.text.replace(positionOf(required(range, "start", "range")),
                                  positionOf(required(range, "end", "range")), text);
        }
    }
    document.version = member(required(params, "textDocument", "params"), "version", "textDocument");
    // Only marks the document. Ten edits arriving together thus cost one analysis in idle() rather
    // than ten.
    document.analysis.reset();
}

void LanguageServer::didClose(const Value& params) {
    OpenDocument& document = this->document(params);
    // Copied because erase() destroys the document that `document` refers to, and the message
    // below still needs the URI.
    const std::string uri = document.uri;
    _documents.erase(uri);
    // The empty list clears the findings the editor still shows for the closed document.
    send(JsonRpc::notification("textDocument/publishDiagnostics",
                               Value(Map::make({{"uri", Value(uri)}, {"diagnostics", Value(Array::make())}}))));
}

// Ignores which files the client names and rereads each known directory.
void LanguageServer::didChangeWatchedFiles(const Value&) {
    for (auto& [directory, files] : _files) filesChanged(directory);
}

// ---- The requests -----------------------------------------------------------------------------

Value LanguageServer::request(const std::string& method, const Value& params) {
    // Comes before the state checks, as it is the one request allowed before initialization;
    // initialize() itself refuses a second call.
    if (method == "initialize") return initialize(params);
    if (!_initialized) throw RpcError(JsonRpc::SERVER_NOT_INITIALIZED, "the server is not initialized yet");
    if (_shutdown) throw RpcError(JsonRpc::INVALID_REQUEST, "the server is shutting down");
    if (method == "shutdown") {
        // Only sets the flag that makes later requests fail and exitStatus() return 0. The process
        // goes on until "exit" or the end of input.
        _shutdown = true;
        return Value::null();
    }
    if (method == "textDocument/definition") {
        OpenDocument& document = this->document(params);
        const auto location = analysed(document).definition(positionOf(required(params, "position", "params")));
        return location ? json(*location) : Value::null();
    }
    if (method == "textDocument/references") {
        OpenDocument& document = this->document(params);
        const Value context = member(params, "context", "params");
        // A missing context or flag counts as false, so the declaration is then left out.
        const bool withDeclaration = context.isMap() && context.get("includeDeclaration").toBoolean();
        platform::ArrayPtr locations = Array::make();
        for (const StoryAnalysis::Location& location :
             analysed(document).references(positionOf(required(params, "position", "params")), withDeclaration))
            locations->push(json(location));
        return Value(locations);
    }
    if (method == "textDocument/hover") {
        OpenDocument& document = this->document(params);
        const auto text = analysed(document).hover(positionOf(required(params, "position", "params")));
        if (!text) return Value::null();
        return Value(
            Map::make({{"contents", Value(Map::make({{"kind", Value("markdown")}, {"value", Value(*text)}}))}}));
    }
    if (method == "textDocument/completion") {
        OpenDocument& document = this->document(params);
        platform::ArrayPtr items = Array::make();
        for (const StoryAnalysis::Completion& item :
             analysed(document).completion(positionOf(required(params, "position", "params")))) {
            MapPtr entry = Map::make({{"label", Value(item.label)},
                                      {"kind", Value(completionKind(item.kind))},
                                      {"detail", Value(item.detail)}});
            if (!item.documentation.empty())
                entry->set("documentation",
                           Value(Map::make({{"kind", Value("markdown")}, {"value", Value(item.documentation)}})));
            // The item states the range it replaces, so the editor need not guess where the typed
            // word begins.
            entry->set("textEdit", Value(Map::make({{"range", json(item.range)}, {"newText", Value(item.newText)}})));
            if (item.snippet) entry->set("insertTextFormat", Value(INSERT_SNIPPET));
            items->push(Value(entry));
        }
        // Declares the list complete, so the client can narrow it while the author types instead
        // of asking again.
        return Value(Map::make({{"isIncomplete", Value(false)}, {"items", Value(items)}}));
    }
    if (method == "textDocument/documentSymbol") {
        OpenDocument& document = this->document(params);
        platform::ArrayPtr symbols = Array::make();
        for (const StoryAnalysis::Symbol& symbol : analysed(document).symbols()) {
            symbols->push(Value(Map::make({{"name", Value(symbol.name)},
                                           {"detail", Value(symbol.detail)},
                                           {"kind", Value(SYMBOL_FUNCTION)},
                                           {"range", json(symbol.range)},
                                           {"selectionRange", json(symbol.selection)}})));
        }
        return Value(symbols);
    }
    if (method == "textDocument/codeAction") return codeActions(params);
    throw RpcError(JsonRpc::METHOD_NOT_FOUND, "this server does not serve " + method);
}

Value LanguageServer::initialize(const Value& params) {
    if (_initialized) throw RpcError(JsonRpc::INVALID_REQUEST, "the server is initialized already");
    if (!params.isMap()) throw RpcError(JsonRpc::INVALID_PARAMS, "params is not an object");
    // Set only after the parameters passed, so a client refused above can try again.
    _initialized = true;
    MapPtr capabilities = Map::make({
        {"positionEncoding", Value("utf-16")},
        {"textDocumentSync", Value(Map::make({{"openClose", Value(true)}, {"change", Value(SYNC_INCREMENTAL)}}))},
        {"definitionProvider", Value(true)},
        {"referencesProvider", Value(true)},
        {"hoverProvider", Value(true)},
        {"completionProvider",
         Value(Map::make({{"triggerCharacters", Value(Array::make({Value("\""), Value("'"), Value("/")}))}}))},
        {"documentSymbolProvider", Value(true)},
        {"codeActionProvider", Value(Map::make({{"codeActionKinds", Value(Array::make({Value("quickfix")}))}}))},
    });
    return Value(Map::make(
        {{"capabilities", Value(capabilities)}, {"serverInfo", Value(Map::make({{"name", Value("huaben")}}))}}));
}

Value LanguageServer::codeActions(const Value& params) {
    OpenDocument& document = this->document(params);
    const Value range = required(params, "range", "params");
    const StoryAnalysis::Range asked{positionOf(required(range, "start", "range")),
                                     positionOf(required(range, "end", "range"))};
    platform::ArrayPtr actions = Array::make();
    // The fixes are taken from the server's own current findings, not from any diagnostics the
    // client sends along.
    for (const StoryAnalysis::Diagnostic& diagnostic : analysed(document).diagnostics()) {
        if (!diagnostic.fix || !overlaps(diagnostic.range, asked)) continue;
        const StoryAnalysis::Fix& fix = *diagnostic.fix;
        MapPtr edit = Map::make({{"range", json(fix.range)}, {"newText", Value(fix.replacement)}});
        MapPtr changes = Map::make({{document.uri, Value(Array::make({Value(edit)}))}});
        actions->push(Value(Map::make({{"title", Value(fix.title)},
                                       {"kind", Value("quickfix")},
                                       {"diagnostics", Value(Array::make({json(diagnostic)}))},
                                       {"isPreferred", Value(true)},
                                       {"edit", Value(Map::make({{"changes", Value(changes)}}))}})));
    }
    return Value(actions);
}

// ---- Serving on file descriptors --------------------------------------------------------------

int LanguageServer::serve(int in, int out, std::ostream& log) {
    // A client that went away must end the server, not kill it while it writes.
    std::signal(SIGPIPE, SIG_IGN);
    // Shared by the writer below and the loop: a failed write sets it, later writes then do
    // nothing, and the loop ends at its next test.
    bool broken = false;
    LanguageServer server(
        [out, &broken](const std::string& bytes) {
            // One write may take only part of the bytes. If 65536 of 100000 are accepted, the next
            // turn sends the remaining 34464 from that offset.
            size_t written = 0;
            while (!broken && written < bytes.size()) {
                const ssize_t n = ::write(out, bytes.data() + written, bytes.size() - written);
                // A signal interrupted the call before it wrote anything, so the same bytes are
                // tried again.
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) broken = true;
                written += n > 0 ? static_cast<size_t>(n) : 0;
            }
        },
        log);

    // The story's files are watched by threads that post to a loop; a pipe wakes the poll.
    int wake[2];
    if (::pipe(wake) != 0) {
        log << "huaben --lsp: cannot make a pipe: " << std::strerror(errno) << std::endl;
        return 1;
    }
    {
        // Declared before the watchers, which post to it, so it outlives them. The block ends
        // before the pipe is closed, because the wake handler writes to it.
        platform::EventLoop loop(std::make_shared<platform::SystemClock>());
        loop.setWakeHandler([&wake] {
            const char byte = 1;
            // The byte's value does not matter; its arrival ends a poll that may be waiting
            // without limit.
            [[maybe_unused]] const ssize_t n = ::write(wake[1], &byte, 1);
        });
        std::map<std::string, std::unique_ptr<platform::DirectoryWatcher>> watchers;
        server.setDirectoryObserver([&](const std::string& directory) {
            try {
                // The change callback runs from runPending() below, on the thread that handles
                // messages, so the server needs no lock.
                watchers[directory] = std::make_unique<platform::DirectoryWatcher>(
                    loop, directory, [&server, directory] { server.filesChanged(directory); }, [] {});
            } catch (const std::exception& error) {
                log << "huaben --lsp: the story's files will not be followed: " << error.what() << std::endl;
            }
        });

        char buffer[64 * 1024];
        bool ended = false;
        while (!server.exited() && !broken && !ended) {
            pollfd fds[2] = {{in, POLLIN, 0}, {wake[0], POLLIN, 0}};
            // With changed documents waiting, the poll only looks whether input is there and
            // returns at once; otherwise it sleeps until input or a wake byte arrives.
            const int ready = ::poll(fds, 2, server.hasPendingWork() ? 0 : -1);
            if (ready < 0 && errno != EINTR) break;
            // Hang-up and error count as readable so that read() reports them and ends the loop.
            // After an interrupted poll, revents still holds the 0 set above, and both branches
            // are skipped.
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::read(in, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    ended = true;
                } else {
                    server.receive(std::string_view(buffer, static_cast<size_t>(n)));
                }
                // Goes back to the poll without calling idle(), so input that is already waiting
                // is read before any document is checked. A pending wake byte stays in the pipe
                // for a later turn.
                continue;
            }
            if (fds[1].revents & POLLIN) {
                char drained[64];
                [[maybe_unused]] const ssize_t n = ::read(wake[0], drained, sizeof drained);
                // Runs after the pipe is drained, so a task posted meanwhile leaves a new byte and
                // wakes the next poll. Bytes beyond the 64 read also just cause another turn.
                loop.runPending();
            }
            // Reached when no input was ready. It also publishes for documents that filesChanged()
            // has just marked in runPending().
            server.idle();
        }
        // Ends the watchers while the loop and the server their callbacks refer to still exist.
        watchers.clear();
    }
    ::close(wake[0]);
    ::close(wake[1]);
    // Input that ends without "exit", or a broken output, gives 1 even if "shutdown" had been
    // received.
    return server.exited() ? server.exitStatus() : 1;
}

}  // namespace host
