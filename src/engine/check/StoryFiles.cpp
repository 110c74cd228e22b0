/*
 * Walks an assets directory once, on construction, and turns each regular file into a key; has()
 * and sameButForCase() answer from those keys without touching the disk. The two problem methods
 * do open files, on the first question about a key: they hand problemOf a decoding step, and a
 * standard exception from that step becomes the text that is kept and returned.
 */
#include "engine/check/StoryFiles.h"

#include "platform/codec/CodecError.h"
#include "platform/codec/ImageCodec.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/FileTree.h"
#include "platform/media/SoundReader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace engine {

namespace {

constexpr std::string_view ASSETS_KEY_PREFIX = "assets/";
// A picture's header is looked for in its first bytes, then in the whole file up to the limit.
constexpr size_t PICTURE_START_BYTES = 16 * 1024;
constexpr size_t MAX_PICTURE_BYTES = size_t(64) << 20;

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

StoryFiles::StoryFiles(const std::string& assetsDirectory) : _root(assetsDirectory) {
    std::vector<platform::FileTree::File> files;
    try {
        files = platform::FileTree::regularFiles(assetsDirectory, [&](const std::string& path, const std::string& why) {
            _skipped.push_back({path.substr(std::min(path.size(), assetsDirectory.size())), why});
        });
    } catch (const platform::FileError&) {
        return;
    }
    for (const platform::FileTree::File& file : files) {
        const std::string key = std::string(ASSETS_KEY_PREFIX) + file.relative;
        _keys.insert(key);
        // emplace keeps the first entry: of two files whose keys agree in lower case, the one
        // walked first is what sameButForCase() gives.
        _byLowerCase.emplace(lowerCase(key), key);
    }
}

std::string StoryFiles::sameButForCase(const std::string& key) const {
    const auto found = _byLowerCase.find(lowerCase(key));
    return found == _byLowerCase.end() ? std::string() : found->second;
}

const std::string& StoryFiles::pictureProblem(const std::string& key) {
    return problemOf(_pictures, key, [](const std::string& path, const std::string& name) {
        // A start shorter than the 16384 bytes asked for is taken as the whole file, so a failed
        // header is final and rethrown; a full one gets the longer read.
        std::vector<uint8_t> start = platform::ImageCodec::readFile(path, PICTURE_START_BYTES);
        try {
            platform::ImageCodec::readHeader(start, name);
        } catch (const platform::CodecError&) {
            // The size may lie beyond the start that was read.
            if (start.size() < PICTURE_START_BYTES) throw;
            platform::ImageCodec::readHeader(platform::ImageCodec::readFile(path, MAX_PICTURE_BYTES), name);
        }
    });
}

const std::string& StoryFiles::soundProblem(const std::string& key) {
    return problemOf(_sounds, key,
                     [](const std::string& path, const std::string&) { platform::SoundReader::open(path); });
}

template <class Decode>
const std::string& StoryFiles::problemOf(std::unordered_map<std::string, std::string>& known, const std::string& key,
                                         Decode&& decode) {
    if (const auto it = known.find(key); it != known.end()) return it->second;
    std::string problem;
    try {
        // For "assets/Background/Classroom.jpg" the first seven characters go and
        // "Background/Classroom.jpg" is joined to the root. The prefix is cut by length, not
        // compared, so keys must begin with it.
        const std::filesystem::path file =
            std::filesystem::path(_root) / key.substr(std::min(key.size(), ASSETS_KEY_PREFIX.size()));
        decode(file.string(), key);
    } catch (const std::exception& error) {
        problem = error.what();
        // An empty text means a usable file, so a failure must not be stored as one.
        if (problem.empty()) problem = "it does not decode";
    }
    // References to the elements of an unordered_map survive rehashing, so the returned text stays
    // valid while later keys are added.
    return known.emplace(key, std::move(problem)).first->second;
}

}  // namespace engine
