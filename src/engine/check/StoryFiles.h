// A story's files by asset key ("assets/Background/Classroom.jpg"), as the story check looks at
// them: which are there, which differ from a key only in case, and what decoding a picture or a
// sound gave, each decoded at most once for as long as this object lives. Made again when the
// files change.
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

    // Why the picture does not decode; "" when it does.
    const std::string& pictureProblem(const std::string& key);
    // Why the sound does not decode; "" when it does.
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
