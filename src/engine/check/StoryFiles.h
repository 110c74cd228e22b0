// A story's files by asset key ("assets/Background/Classroom.jpg"), as the story check looks at
// them: which are there, which differ from a key only in case, and whether a picture's header (its
// format and size) and a sound's headers and length can be read, each file looked at once for as
// long as this object lives. Pixels and samples are not decoded. Made again when the files change.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace engine {

class StoryFiles {
public:
    // Reads the names of the regular files under `assetsDirectory`; a directory that cannot be
    // read holds none (the story document's own check says what is wrong with it).
    explicit StoryFiles(const std::string& assetsDirectory);

    // What the walk left out: the path below the directory ("/pipe.bin") and why.
    const std::vector<std::pair<std::string, std::string>>& skipped() const { return _skipped; }

    bool has(const std::string& key) const { return _keys.count(key) != 0; }
    // The key that differs from `key` only in case; "" when there is none.
    std::string sameButForCase(const std::string& key) const;

    // Why the picture cannot be used, from its header as the program's start reads it; "" when
    // it can.
    const std::string& pictureProblem(const std::string& key);
    // Why the sound does not play, from its headers and its length as a game measures them
    // before playing; "" when it plays.
    const std::string& soundProblem(const std::string& key);

private:
    template <class Decode>
    const std::string& problemOf(std::unordered_map<std::string, std::string>& known, const std::string& key,
                                 Decode&& decode);

    std::string _root;
    std::unordered_set<std::string> _keys;
    std::unordered_map<std::string, std::string> _byLowerCase;
    std::unordered_map<std::string, std::string> _pictures;
    std::unordered_map<std::string, std::string> _sounds;
    std::vector<std::pair<std::string, std::string>> _skipped;
};

}  // namespace engine
