// One static reading of a story document, shared by everything that looks at a story without
// playing it: the motions exactly as the runner reads them, each compiled by the statement
// evaluator (its own pre-pass and parser, running nothing), and the literal calls each motion
// makes, with their arguments and their place in the document.
//
// Positions are those of the document: a motion's line plus the line inside it, and columns in
// characters. Nothing here judges the story; StoryCheck does that from a reading.
#pragma once

#include "engine/ScriptManager.h"
#include "engine/StoryCommands.h"
#include "engine/StoryIdentity.h"
#include "engine/check/StoryFinding.h"
#include "platform/core/Value.h"
#include "platform/script/ScriptEngine.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {
class FileError;
}

namespace engine {

class StoryReading {
public:
    using TextPlace = platform::ScriptPrepass::TextPlace;
    // A call of a bare name. An argument that is a literal carries its value; any other
    // argument (a variable, an expression) carries none.
    struct Call {
        std::string name;
        int line = 0;
        int column = 0;
        std::vector<std::optional<platform::Value>> arguments;
        // A statement of the motion's own that always runs (outside functions, branches, loops).
        bool unconditional = false;
        bool insideFunction = false;
        // For each argument, where the contents of the text literal it is lie in the document;
        // none for an argument that is not one text literal on one line.
        std::vector<std::optional<TextPlace>> textPlaces;
    };
    using NameUse = platform::ScriptPrepass::NameUse;
    using Comparison = platform::ScriptPrepass::Comparison;
    // A case label of a switch on one bare name, such as `switch (lastSelect)`.
    struct CaseLabel {
        std::string subject;
        int line = 0;
        int column = 0;
        std::optional<platform::Value> literal;
    };
    // An attribute of a <motion> start tag, where its name is.
    struct Attribute {
        std::string name;
        int line = 0;
        int column = 0;
    };
    struct MotionReading {
        ScriptManager::Motion motion;
        // Where its start tag "<motion" begins, and its attributes.
        int tagLine = 0;
        int tagColumn = 0;
        std::vector<Attribute> attributes;
        // Why the evaluator does not compile the motion, placed at its line of the document;
        // none when it compiles.
        std::optional<platform::ScriptError> compileError;
        // When it does not compile: what explains it, if found, at its place in the document.
        std::optional<platform::ScriptPrepass::SyntaxHint> syntaxHint;
        std::vector<Call> calls;
        std::vector<CaseLabel> caseLabels;
        // Subjects of its switches on one bare name that have a `default` label.
        std::vector<std::string> defaultSubjects;
        // Bare names read, assigned or declared with `var`, and comparisons of one with a literal,
        // at their places in the document.
        std::vector<NameUse> names;
        std::vector<Comparison> comparisons;
        std::vector<std::string> declaredFunctions;
        // Names declared with `var` or as function parameters, whose values only a run knows.
        std::vector<std::string> variableNames;
    };

    // The most a story document may hold.
    static constexpr size_t MAX_DOCUMENT_BYTES = size_t(64) << 20;
    // The text of the story document at `path`: a regular file of at most MAX_DOCUMENT_BYTES.
    // Throws platform::FileError, whose reason() says why not.
    static std::string readDocument(const std::string& path);
    // The finding for the story document `path` that readDocument could not read (`error`), named
    // `shownPath`, in the check's words: "missing: the story document", "not a file", or why not.
    static StoryFinding unreadableFile(const std::string& shownPath, const std::string& path,
                                       const platform::FileError& error);

    // Reads `markup` as the runner reads a story document. `path` names the document in
    // positions and messages. Each motion is compiled by `evaluator`; none runs. Never throws for
    // what the markup holds: a document the runner cannot read is unreadable().
    static StoryReading read(std::string path, std::string markup, platform::ScriptEngine& evaluator);
    // Why the runner cannot read `document` at all, in the words of unreadable(): not UTF-8,
    // empty, not well-formed XML (an element left open, a bare "<"), a root that is not <data>;
    // none when it can. `path` names the document in the finding.
    static std::optional<StoryFinding> unreadableDocument(const std::string& path,
                                                          const platform::XmlDocument& document);

    const std::string& path() const { return _path; }
    // Why the runner cannot read the document at all (not well-formed XML, a root that is not
    // <data>); none when it can.
    const std::optional<StoryFinding>& unreadable() const { return _unreadable; }
    // Elements under the root that the runner skips, such as a misspelt <Motion>.
    const std::vector<StoryFinding>& ignoredElements() const { return _ignored; }
    const std::vector<MotionReading>& motions() const { return _motions; }
    // The parsed document, for a caller that goes on to play what it read; null when unreadable.
    const platform::XmlDocumentPtr& document() const { return _document; }
    // The `title` attribute of the root; "" without one.
    const std::string& title() const { return _identity.title; }
    // What the root element says of the game: title, id, version, icon and its line.
    const StoryIdentity& identity() const { return _identity; }

    // The literal asset paths of the given kind that motions [from, from + count) name, in the
    // order they name them (the same path once), for work done ahead of the motions.
    std::vector<std::string> literalAssets(size_t from, size_t count, StoryCommands::Asset kind) const;

private:
    std::string _path;
    std::optional<StoryFinding> _unreadable;
    std::vector<StoryFinding> _ignored;
    std::vector<MotionReading> _motions;
    platform::XmlDocumentPtr _document;
    StoryIdentity _identity;
};

}  // namespace engine
