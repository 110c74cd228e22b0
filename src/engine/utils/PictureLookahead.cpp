#include "engine/utils/PictureLookahead.h"

#include <exception>

namespace engine {

PictureLookahead::PictureLookahead(std::shared_ptr<ScriptManager> runner, std::shared_ptr<platform::BulkLoader> loader)
    : _runner(runner), _loader(std::move(loader)) {
    _listener = runner->addEventListener(ScriptManager::MOTION, [this](platform::Event&) { onMotion(); });
}

PictureLookahead::~PictureLookahead() {
    if (const auto runner = _runner.lock()) runner->removeEventListener(_listener);
}

void PictureLookahead::onMotion() {
    const auto runner = _runner.lock();
    const auto loader = _loader.lock();
    if (!runner || !loader) return;
    std::shared_ptr<const ScriptManager::MotionList> motions;
    try {
        motions = runner->motionsOf(runner->xmlName());
    } catch (const std::exception&) {
        return;  // the runner itself reports a document it cannot read
    }
    if (motions != _scanned) {
        _scanned = motions;
        _literals.clear();
    }
    std::vector<std::string> keys;
    for (int ahead = 1; ahead <= MOTIONS_AHEAD; ++ahead) {
        const long long index = static_cast<long long>(runner->count) + ahead;
        if (index < 0 || index >= static_cast<long long>(motions->size())) break;
        auto [found, added] = _literals.try_emplace(static_cast<size_t>(index));
        if (added) found->second = textLiterals((*motions)[static_cast<size_t>(index)].text);
        keys.insert(keys.end(), found->second.begin(), found->second.end());
    }
    if (!keys.empty()) loader->decodeAhead(keys);
}

std::vector<std::string> PictureLookahead::textLiterals(std::string_view program) {
    std::vector<std::string> literals;
    size_t i = 0;
    const size_t n = program.size();
    while (i < n) {
        const char c = program[i];
        if (c == '/' && i + 1 < n && program[i + 1] == '/') {
            while (i < n && program[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && program[i + 1] == '*') {
            const size_t end = program.find("*/", i + 2);
            i = end == std::string_view::npos ? n : end + 2;
        } else if (c == '"' || c == '\'') {
            std::string text;
            size_t j = i + 1;
            bool closed = false;
            for (; j < n; ++j) {
                const char d = program[j];
                if (d == c) {
                    closed = true;
                    break;
                }
                if (d == '\n') break;
                if (d == '\\' && j + 1 < n) {
                    const char e = program[++j];
                    text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                    continue;
                }
                text += d;
            }
            if (closed) literals.push_back(std::move(text));
            i = j + 1;
        } else {
            ++i;
        }
    }
    return literals;
}

}  // namespace engine
