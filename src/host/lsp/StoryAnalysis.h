// One version of a story document as the editor holds it, read and checked as `--check` reads
// and checks it, and the answers an editor asks of it: the findings with their ranges (and the
// fix a finding carries, if any), where a jump or an asset key leads, who jumps to a key, what a
// command or a file is, what may be typed at a place, and the motions as an outline.
//
// Positions are those of platform::TextDocument (0-based lines, UTF-16 characters). The
// analysis reads the document it was made from; it must outlive the analysis and not change.
#pragma once

#include "engine/check/StoryFinding.h"
#include "engine/check/StoryReading.h"
#include "host/lsp/StoryFileIndex.h"
#include "host/lsp/StoryTokens.h"
#include "platform/rpc/TextDocument.h"
#include "platform/script/ScriptEngine.h"

#include <optional>
#include <string>
#include <vector>

namespace host {

class StoryAnalysis {
public:
    using Position = platform::TextDocument::Position;
    struct Range {
        Position start;
        Position end;
    };
    struct Fix {
        std::string title;
        Range range;
        std::string replacement;
    };
    struct Diagnostic {
        Range range;
        bool error = true;
        std::string message;
        std::optional<Fix> fix;
    };
    struct Location {
        std::string path;
        Range range;
    };
    struct Completion {
        enum class Kind { Command, Key, File, Label };
        std::string label;
        Kind kind = Kind::Command;
        std::string detail;
        std::string documentation;
        Range range;          // what the completion replaces
        std::string newText;  // a snippet ($1, ${2:name}) when `snippet`
        bool snippet = false;
    };
    struct Symbol {
        std::string name;
        std::string detail;
        Range range;
        Range selection;
    };

    // Reads and checks `document`, which is the file `path` of the story whose files `files`
    // holds, compiling its motions with `evaluator`.
    StoryAnalysis(std::string path, const platform::TextDocument& document, StoryFileIndex& files,
                  platform::ScriptEngine& evaluator);

    const std::vector<Diagnostic>& diagnostics() const { return _diagnostics; }
    // A finding of the check about this story as the editor shows it: its range in the document,
    // and the fix the finding's replacement makes, if it has one.
    Diagnostic diagnosticOf(const engine::StoryFinding& finding) const;
    std::optional<Location> definition(Position at) const;
    std::vector<Location> references(Position at, bool withDeclaration) const;
    // Markdown; none where there is nothing to say.
    std::optional<std::string> hover(Position at) const;
    std::vector<Completion> completion(Position at) const;
    std::vector<Symbol> symbols() const;

private:
    struct MotionPlace {
        size_t textOffset = 0;
        StoryTokens::Span element;
        std::optional<StoryTokens::Span> key;
    };

    Range rangeOf(StoryTokens::Span span) const;
    size_t offsetOf(int line, int column) const;
    // The motion whose element holds `offset`, or the last one before it; -1 before the first.
    int motionAt(size_t offset) const;
    // The key that the place names: a literal jump's key or a motion's key attribute.
    std::optional<std::string> keyAt(size_t offset) const;
    std::vector<std::string> choiceOptionsBefore(size_t offset) const;
    std::string firstLine(size_t motion) const;

    std::string _path;
    const platform::TextDocument& _document;
    const StoryFileIndex& _files;
    engine::StoryReading _reading;
    std::vector<MotionPlace> _places;
    std::vector<Diagnostic> _diagnostics;
};

}  // namespace host
