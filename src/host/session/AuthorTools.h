// The author's side of the command line: checking a story without playing it (--check), writing
// a new story to start from (--new), and where a new game begins (--from).
#pragma once

#include "host/session/CommandLine.h"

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
};

}  // namespace host
