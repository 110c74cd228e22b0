// The story check inside an author's editor: a language server for a story's Main.xml, spoken
// as JSON-RPC over a byte stream with Content-Length framing.
//
// It serves diagnostics (the findings of --check, with their ranges, published when a document
// opens and after its changes, whole or incremental), go to definition (a jump's key to its
// motion, an asset key to its file), references of a motion key, hover (a command's signature
// and the guide's sentence, a file's kind and size), completion (commands with their arguments,
// keys in jumps, asset keys in the commands that take them, case labels from the choice before),
// the motions as document symbols, and code actions for the findings that name a fix. The
// story's files are those beside the document, as --check --assets reads them; filesChanged()
// reads them again.
//
// A request it cannot serve gets the protocol's error; a message that is not JSON-RPC is
// answered with an error and skipped; nothing the client sends stops it but "exit".
#pragma once

#include "host/lsp/StoryAnalysis.h"
#include "host/lsp/StoryFileIndex.h"
#include "platform/core/Value.h"
#include "platform/rpc/MessageFramer.h"
#include "platform/rpc/TextDocument.h"
#include "platform/script/ScriptEngine.h"

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace host {

class LanguageServer {
public:
    // Takes framed bytes to send to the client.
    using Writer = std::function<void(const std::string& bytes)>;
    // Told of each assets directory the first time a document in it opens, so a host can watch it.
    using DirectoryObserver = std::function<void(const std::string& assetsDirectory)>;

    // `log` receives one line for each message that was skipped.
    LanguageServer(Writer write, std::ostream& log);
    ~LanguageServer();
    LanguageServer(const LanguageServer&) = delete;
    LanguageServer& operator=(const LanguageServer&) = delete;

    void setDirectoryObserver(DirectoryObserver observer) { _observer = std::move(observer); }

    // Bytes from the client, in pieces of any size; each whole message is handled as it
    // completes. Changes are analysed by idle(), or at once when a request needs them.
    void receive(std::string_view bytes);
    // Whether changed documents wait for idle().
    bool hasPendingWork() const;
    // Checks the documents changed since the last call and publishes their diagnostics. A host
    // calls it when no input is waiting, so a burst of keystrokes is checked once.
    void idle();
    // The files of `assetsDirectory` changed: reads them again and checks its open documents.
    void filesChanged(const std::string& assetsDirectory);

    bool exited() const { return _exited; }
    // 0 after "shutdown" then "exit", 1 for an exit without shutdown.
    int exitStatus() const { return _shutdown ? 0 : 1; }

    // Serves the client on file descriptors `in` and `out` until "exit" or the end of input,
    // watching the story's files for changes. Returns the exit status.
    static int serve(int in, int out, std::ostream& log);

private:
    struct OpenDocument;

    void handle(const std::string& body);
    platform::Value request(const std::string& method, const platform::Value& params);
    void notification(const std::string& method, const platform::Value& params);
    void send(const std::string& body);
    void skipped(const std::string& why);

    OpenDocument& document(const platform::Value& params);
    const StoryAnalysis& analysed(OpenDocument& document);
    void publish(OpenDocument& document);
    StoryFileIndex& filesOf(const std::string& assetsDirectory);

    platform::Value initialize(const platform::Value& params);
    void didOpen(const platform::Value& params);
    void didChange(const platform::Value& params);
    void didClose(const platform::Value& params);
    void didChangeWatchedFiles(const platform::Value& params);
    platform::Value codeActions(const platform::Value& params);

    Writer _write;
    std::ostream& _log;
    DirectoryObserver _observer;
    platform::MessageFramer _framer;
    platform::ScriptEngine _evaluator;
    std::map<std::string, std::unique_ptr<OpenDocument>> _documents;  // by URI
    std::map<std::string, std::unique_ptr<StoryFileIndex>> _files;    // by assets directory
    bool _initialized = false;
    bool _shutdown = false;
    bool _exited = false;
};

}  // namespace host
