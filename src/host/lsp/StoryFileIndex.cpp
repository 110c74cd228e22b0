/*
 * Walks an assets directory and keeps one record per regular file, sorted by asset key so that a
 * key can be found by binary search. The constructor runs the first scan, and each later scan
 * rebuilds the list together with the story check's own view of the files. Pointers to records and
 * references to that view therefore must not be kept across a rescan. Pixel sizes are not stored:
 * the file is read each time one is asked for.
 */
#include "host/lsp/StoryFileIndex.h"

#include "engine/GameView.h"
#include "platform/codec/ImageCodec.h"

#include <algorithm>
#include <filesystem>

namespace host {

namespace fs = std::filesystem;

namespace {

// Enough of a file's start to tell a picture's format.
constexpr size_t SIGNATURE_BYTES = 16;

}  // namespace

StoryFileIndex::StoryFileIndex(std::string assetsDirectory) : _directory(std::move(assetsDirectory)) { rescan(); }

void StoryFileIndex::rescan() {
    _checked = std::make_unique<engine::StoryFiles>(_directory);
    _files.clear();
    std::error_code error;
    const fs::path root(_directory);
    // The overloads with an error code report failures without throwing, so a missing directory
    // just leaves the index empty.
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        File file;
        file.key = "assets/" + fs::relative(it->path(), root, error).generic_string();
        file.path = it->path().string();
        file.bytes = it->file_size(error);
        if (engine::GameView::isSoundKey(file.key)) {
            file.kind = Kind::Sound;
        } else {
            try {
                const std::vector<uint8_t> start = platform::ImageCodec::readFile(file.path, SIGNATURE_BYTES);
                if (platform::ImageCodec::sniff(start) != platform::ImageCodec::Format::Unknown)
                    file.kind = Kind::Picture;
            } catch (const std::exception&) {
                // Unreadable: neither a picture nor a sound the program could use.
            }
        }
        _files.push_back(std::move(file));
    }
    std::sort(_files.begin(), _files.end(), [](const File& a, const File& b) { return a.key < b.key; });
}

const StoryFileIndex::File* StoryFileIndex::find(const std::string& key) const {
    const auto it = std::lower_bound(_files.begin(), _files.end(), key,
                                     [](const File& file, const std::string& k) { return file.key < k; });
    return it != _files.end() && it->key == key ? &*it : nullptr;
}

std::optional<StoryFileIndex::PixelSize> StoryFileIndex::pictureSize(const File& file) {
    if (file.kind != Kind::Picture) return std::nullopt;
    // Most headers give the size within the first bytes; a JPEG with a long preamble needs more.
    for (size_t bytes : {size_t(64) * 1024, SIZE_MAX}) {
        try {
            const auto header = platform::ImageCodec::readHeader(platform::ImageCodec::readFile(file.path, bytes));
            return PixelSize{header.width, header.height};
        } catch (const std::exception&) {
            // Reading the whole file helps only if the first pass cut it short: a broken picture
            // of 40 KiB gives up at once, one of 200 KiB is tried again in full.
            if (bytes == SIZE_MAX || file.bytes <= bytes) return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace host
