// Starts `huaben --lsp` for the story documents (Main.xml) of the workspace and hands it the
// changes of the story's files, so findings about pictures and sounds follow files added or
// renamed.
const vscode = require("vscode");
const { LanguageClient } = require("vscode-languageclient/node");

let client;

function activate(context) {
  const program = vscode.workspace.getConfiguration("huaben").get("program") || "huaben";
  client = new LanguageClient(
    "huaben",
    "Huaben",
    { command: program, args: ["--lsp"] },
    {
      documentSelector: [{ scheme: "file", language: "huaben-story" }],
      synchronize: { fileEvents: vscode.workspace.createFileSystemWatcher("**/assets/**") },
    }
  );
  context.subscriptions.push({ dispose: () => client && client.stop() });
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
