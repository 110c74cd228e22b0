// The author's side of the command line: checking a story without playing it (--check), writing
// a new story to start from (--new), and where a new game begins (--from).
#pragma once

#include "host/session/CommandLine.h"
#include "host/session/ErrorLog.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace host {

class AssetDirectory;

class AuthorTools {
public:
    AuthorTools() = delete;

    // Prints one line per finding on `out`, then the summary. Returns 0 without errors, 1 with
    // one, 2 when there is no story directory to check.
    static int check(const CommandLine& line, std::ostream& out, std::ostream& err);

    // Writes a small story that plays at once into line.newStory: assets/Main.xml with its
    // pictures and music. Refuses, writing nothing, a directory that already holds a story.
    // Returns 0 when written, 1 when it cannot be, 2 when it is refused.
    static int newStory(const CommandLine& line, std::ostream& out, std::ostream& err);

    // Prints the program's version and, with line.assets, the story's title, id and version.
    // Returns 0, or 2 when the story directory given is not there.
    static int version(const CommandLine& line, std::ostream& out, std::ostream& err);

    // Makes new games begin where line.from says (the story's start when it is empty). Throws
    // HostError naming the key or number when the story has no such motion.
    static void applyStartMotion(const CommandLine& line, const AssetDirectory& assets);

    // The line a host prints for an error that escaped a handler. An error of the story already
    // begins with its place in Main.xml ("assets/Main.xml:57: ..."), which stays first, as an
    // author's tools expect; any other error is marked "uncaught error: ".
    static std::string uncaughtErrorLine(const std::string& message);
    // Reports an error that escaped an input or timer handler: at its line of the story when it
    // names one ("assets/Main.xml:57: ..."), so that the error panel and errors.log place it.
    static void reportUncaught(const std::string& message);
    // Whether the author's error panel shows: from a build tree, with --watch or with --dev.
    static bool showsErrorPanel(const CommandLine& line);
    // Sets up how the story's faults reach the author: the error panel, with `reload` as its
    // reload button, where it shows; otherwise the log it gives, in the game's data directory
    // (null when the game has none).
    static std::unique_ptr<ErrorLog> reportStoryFaults(const CommandLine& line, std::function<void()> reload);
};

}  // namespace host
