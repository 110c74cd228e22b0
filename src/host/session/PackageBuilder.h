// `huaben --package`: what a player downloads, built from a checked story.
//
// The story is checked first, and a story with an error is not packaged (nothing is written).
// Then, in the output directory:
//   <name>-<version>-linux-x86_64/      the folder a player unpacks and plays
//       <launcher>                      named after the game; starts it from anywhere
//       <name>.desktop, <name>.png      a menu entry and the game's icon
//       assets/                         the story's files
//       bin/huaben, bin/fonts/          the program, stripped, with its font aliases
//       lib/                            every library it loads but the player's own
//       share/fonts/                    the font Chinese text is drawn with, and its configuration
//       share/doc/<package>/copyright   the notices of everything carried
//       share/doc/SYSTEM-LIBRARIES      what the player's system must have
//   <name>-<version>-linux-x86_64.tar.gz
//   <package>_<version>_amd64.deb       with --deb: for Debian 12, on Debian's own libraries
// <name> is the story's id, or "huaben" for a story without one (whose saves are then kept with
// every other such story's, in the program's own data directory).
//
// Each piece is made under a temporary name beside its place and moved into it only when whole,
// so an interrupted run leaves the previous package as it was.
#pragma once

#include "engine/StoryIdentity.h"
#include "host/session/CommandLine.h"

#include <ostream>
#include <string>

namespace host {

class PackageBuilder {
public:
    static constexpr const char* PROGRAM_NAME = "huaben";
    static constexpr const char* PLATFORM = "linux-x86_64";

    PackageBuilder() = delete;

    // Returns 0 when built, 1 when the story has an error or a piece cannot be made, 2 when there
    // is no story directory.
    static int run(const CommandLine& line, std::ostream& out, std::ostream& err);

    // ---- names, for the builder and its tests ----

    // The story's id when valid, else PROGRAM_NAME.
    static std::string name(const engine::StoryIdentity& story);
    // The story's version in a form that file names take ("1.2 beta" → "1.2-beta"); "0" without one.
    static std::string fileVersion(const engine::StoryIdentity& story);
    // "<name>-<fileVersion>-linux-x86_64".
    static std::string folderName(const engine::StoryIdentity& story);
    // The launcher's file name: the story's title without what a file name or a menu entry's
    // command cannot hold; the name when nothing is left.
    static std::string launcherName(const engine::StoryIdentity& story);
    // The Debian package's name and version, in the forms Debian requires.
    static std::string debianName(const engine::StoryIdentity& story);
    static std::string debianVersion(const engine::StoryIdentity& story);

    // The launcher: a shell script that runs bin/huaben on assets/ beside it, with lib/ and
    // share/fonts/ put before the system's, from wherever the folder is.
    static std::string launcherScript(const engine::StoryIdentity& story);
};

}  // namespace host
