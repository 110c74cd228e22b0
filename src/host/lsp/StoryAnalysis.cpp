// Sections: reading and findings; definitions and references; hover; completion; outline.
#include "host/lsp/StoryAnalysis.h"

#include "engine/StoryCommands.h"
#include "engine/check/StoryCheck.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace host {

namespace {

namespace fs = std::filesystem;
using engine::StoryCommands;

// Kept apart from the command table: hover and completion add it beside the commands by hand, and
// the other methods compare it with the callee's name as the text spells it.
constexpr const char* JUMP = "runScript";
// The guide's words for the jump, which is the runner's and not one of the commands.
constexpr const char* JUMP_EFFECT =
    "Jumps to the motion with the key (`runScript(\"key\")`), or runs motion number n (`runScript(n)`).";

// The command whose asset argument `literal` is; null when it is no such argument.
const StoryCommands::Signature* assetCommandOf(const StoryTokens::Literal& literal) {
    const StoryCommands::Signature* command = StoryCommands::find(literal.callee);
    // Commands that take no asset are dropped here, so callers that get a signature need not test
    // for Asset::None again.
    if (!command || command->asset == StoryCommands::Asset::None) return nullptr;
    // Only the argument at assetAt counts. With assetAt 1, a text in argument 0 of the same call
    // gives null and so gets no file hover, definition or completion.
    return literal.argument == static_cast<int>(command->assetAt) ? command : nullptr;
}

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

std::string signatureOf(const StoryCommands::Signature& command) {
    std::string text = command.name + "(";
    for (size_t i = 0; i < command.params.size(); ++i) {
        const platform::CommandParameter& param = command.params[i];
        if (i) text += ", ";
        text += param.name;
        // A parameter whose default is the undefined value is shown by its name alone, as there is
        // no value worth printing.
        if (param.hasDefault && !param.defaultValue.isUndefined()) {
            text += " = ";
            text +=
                param.defaultValue.isString() ? inQuotes(param.defaultValue.asString()) : param.defaultValue.toString();
        }
    }
    return text + ")";
}

// The call as a snippet: its parameters up to the last one that is not a trailing flag, each a
// placeholder (texts in quotes).
std::string snippetOf(const StoryCommands::Signature& command) {
    // Only the run of flags at the end is cut. For Text, Flag, Number, Flag the count falls from 4
    // to 3: the flag in the middle stays, because the number after it needs its position.
    size_t count = command.params.size();
    while (count > 0 && command.params[count - 1].type == platform::ParamType::Flag) --count;
    std::string text = command.name + "(";
    for (size_t i = 0; i < count; ++i) {
        const platform::CommandParameter& param = command.params[i];
        // Placeholders count from 1 because $0 marks where the cursor ends up, after the closing
        // parenthesis. The quotes of a text stay outside its placeholder, so typing over the
        // placeholder keeps them.
        const std::string placeholder = "${" + std::to_string(i + 1) + ":" + param.name + "}";
        if (i) text += ", ";
        text += param.type == platform::ParamType::Text ? "\"" + placeholder + "\"" : placeholder;
    }
    return text + ")$0";
}

std::string describeBytes(uintmax_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " bytes";
    // Adding half the divisor rounds to the nearest unit: 1536 bytes give (1536 + 512) / 1024 = 2
    // KiB, where plain division would give 1.
    if (bytes < 1024 * 1024) return std::to_string((bytes + 512) / 1024) + " KiB";
    // Counted in rounded tenths to stay in integers: 1572864 bytes give (15728640 + 524288) /
    // 1048576 = 15, which is written as 1.5 MiB.
    const uintmax_t tenths = (bytes * 10 + 512 * 1024) / (1024 * 1024);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MiB";
}

}  // namespace

// ---- Reading and findings ----------------------------------------------------------------------

StoryAnalysis::StoryAnalysis(std::string path, const platform::TextDocument& document, StoryFileIndex& files,
                             platform::ScriptEngine& evaluator)
    : _path(std::move(path)),
      _document(document),
      _files(files),
      _reading(engine::StoryReading::read(_path, document.text(), evaluator)) {
    // Members are initialised in the order the header declares them, so _path was filled before
    // read() took it. Moving _path below _reading there would hand read() an unset string.
    const std::string_view text = _document.text();
    _places.reserve(_reading.motions().size());
    // Adds exactly one place per motion, in the order of the reading. The other methods use one
    // index for both _places and _reading.motions(), so no motion may be skipped here.
    for (const engine::StoryReading::MotionReading& motion : _reading.motions()) {
        MotionPlace place;
        place.textOffset = offsetOf(motion.motion.line, std::max(motion.motion.column, 1));
        // The reading tells only where a motion's text is; the element and its key attribute are
        // found again in the raw document, since the editor needs their ranges.
        place.element = StoryTokens::motionElement(text, place.textOffset);
        place.key = StoryTokens::keyValue(text, place.element);
        _places.push_back(place);
    }
    const std::string directory = fs::path(_path).parent_path().string();
    // Goes through the parameter and not _files, because checked() is not const: the check keeps
    // in it what decoding the files gave.
    for (const engine::StoryFinding& finding : engine::StoryCheck::check(_reading, files.checked(), directory))
        _diagnostics.push_back(diagnosticOf(finding));
}

size_t StoryAnalysis::offsetOf(int line, int column) const {
    return _document.offsetOf(_document.fromCodePoints(line - 1, std::max(column, 1) - 1));
}

StoryAnalysis::Range StoryAnalysis::rangeOf(StoryTokens::Span span) const {
    return Range{_document.positionOf(span.begin), _document.positionOf(span.end)};
}

StoryAnalysis::Diagnostic StoryAnalysis::diagnosticOf(const engine::StoryFinding& finding) const {
    Diagnostic diagnostic;
    diagnostic.error = finding.isError();
    diagnostic.message = finding.message;
    // Paths are compared as plain strings, so a finding about this document must spell its path
    // just as the constructor was given it.
    if (finding.path != _path || finding.line <= 0) {
        // About the story as a whole, or about one of its other files: shown at the top.
        if (finding.path != _path)
            diagnostic.message = fs::path(finding.path).filename().string() + ": " + finding.message;
        // Leaves before the fix is made: the places of a replacement would be looked up in this
        // document, which is wrong for a finding in another file.
        return diagnostic;
    }
    // The range the check gives; without an end, the rest of the line (from its first word when
    // the column is not known either).
    const size_t lineStart = _document.offsetOf(Position{finding.line - 1, 0});
    const std::string_view line = _document.lineText(finding.line - 1);
    // On a blank line find_first_not_of gives npos, and the min turns that into the line's length,
    // so the span is empty at the line's end.
    StoryTokens::Span span{lineStart + std::min(line.find_first_not_of(" \t"), line.size()), lineStart + line.size()};
    if (finding.column > 0) span.begin = offsetOf(finding.line, finding.column);
    // The max keeps the range from running backwards: an end before the start becomes an empty
    // range at the start.
    if (finding.hasEnd()) span.end = std::max(span.begin, offsetOf(finding.endLine, finding.endColumn));
    diagnostic.range = rangeOf(span);

    // The check says what to write instead, and where.
    if (const std::optional<engine::StoryFinding::Replacement>& replacement = finding.replacement) {
        const size_t begin = offsetOf(replacement->line, replacement->column);
        // An empty target is valid and makes the fix a pure insertion at that place.
        const StoryTokens::Span target{begin, std::max(begin, offsetOf(replacement->endLine, replacement->endColumn))};
        diagnostic.fix = Fix{"Change to " + inQuotes(replacement->text), rangeOf(target), replacement->text};
    }
    return diagnostic;
}

// ---- Definitions and references ---------------------------------------------------------------

int StoryAnalysis::motionAt(size_t offset) const {
    // Finds the first element that begins after the offset and steps back one. With elements at
    // 10, 80 and 200, offset 90 stops at index 2 and gives 1, while offset 5 stops at 0 and gives
    // -1. The binary search needs _places sorted by where the elements begin.
    const auto after = std::upper_bound(_places.begin(), _places.end(), offset,
                                        [](size_t at, const MotionPlace& place) { return at < place.element.begin; });
    return static_cast<int>(after - _places.begin()) - 1;
}

std::optional<std::string> StoryAnalysis::keyAt(size_t offset) const {
    const std::string_view text = _document.text();
    // Inside a motion's text only a jump's first argument names a key. Returning at once keeps the
    // rest of the script from being tested against the attribute below.
    if (const auto motion = StoryTokens::motionTextAround(text, offset)) {
        const auto literal = StoryTokens::literalAt(text, motion->begin, offset);
        if (literal && literal->callee == JUMP && literal->argument == 0) return literal->value;
        return std::nullopt;
    }
    const int index = motionAt(offset);
    if (index < 0) return std::nullopt;
    const auto& key = _places[static_cast<size_t>(index)].key;
    // Both ends count, so a cursor right behind the key's last character still names it. The key
    // returned is the one the reading holds, which references() compares with, and not the raw
    // text of the attribute.
    if (key && offset >= key->begin && offset <= key->end)
        return _reading.motions()[static_cast<size_t>(index)].motion.key;
    return std::nullopt;
}

std::optional<StoryAnalysis::Location> StoryAnalysis::definition(Position at) const {
    const std::string_view text = _document.text();
    const size_t offset = _document.offsetOf(at);
    const auto motion = StoryTokens::motionTextAround(text, offset);
    if (!motion) return std::nullopt;
    const auto literal = StoryTokens::literalAt(text, motion->begin, offset);
    if (!literal) return std::nullopt;
    if (literal->callee == JUMP && literal->argument == 0) {
        // A jump goes to the last motion that carries the key, as the runner's does.
        const auto& motions = _reading.motions();
        // The test comes before the decrement, so index 0 is still visited and the unsigned
        // counter ends the loop without wrapping inside it.
        for (size_t i = motions.size(); i-- > 0;) {
            if (motions[i].motion.key != literal->value) continue;
            const MotionPlace& place = _places[i];
            // Leads to the whole element when keyValue could not find the attribute in the raw
            // text.
            return Location{_path, rangeOf(place.key.value_or(place.element))};
        }
        return std::nullopt;
    }
    if (!assetCommandOf(*literal)) return std::nullopt;
    const StoryFileIndex::File* file = _files.find(literal->value);
    if (!file) return std::nullopt;
    // An asset has no place of its own within the file, so the range is left at its default.
    return Location{file->path, Range{}};
}

std::vector<StoryAnalysis::Location> StoryAnalysis::references(Position at, bool withDeclaration) const {
    std::vector<Location> found;
    const std::optional<std::string> key = keyAt(_document.offsetOf(at));
    // Motions without a key carry an empty one, so searching for it would tie together motions
    // that have nothing in common.
    if (!key || key->empty()) return found;
    const std::string_view text = _document.text();
    const auto& motions = _reading.motions();
    for (size_t i = 0; i < motions.size(); ++i) {
        // Motions that share the key each add their own declaration; one whose attribute was not
        // found in the text adds none.
        if (withDeclaration && motions[i].motion.key == *key && _places[i].key)
            found.push_back(Location{_path, rangeOf(*_places[i].key)});
        // The reading's calls are used and not a text search, so a key that merely appears in a
        // comment or in another command is not reported.
        for (const engine::StoryReading::Call& call : motions[i].calls) {
            if (call.name != JUMP || call.arguments.size() != 1 || !call.arguments[0] ||
                !call.arguments[0]->isString() || call.arguments[0]->asString() != *key)
                continue;
            // The reading gives the call's place, and the text gives the range between the quotes.
            // A first argument that is not written as a quoted text there has no such range and is
            // left out.
            if (const auto literal = StoryTokens::literalArgument(text, offsetOf(call.line, call.column), 0))
                found.push_back(Location{_path, rangeOf(*literal)});
        }
    }
    return found;
}

// ---- Hover ------------------------------------------------------------------------------------

std::optional<std::string> StoryAnalysis::hover(Position at) const {
    const std::string_view text = _document.text();
    const size_t offset = _document.offsetOf(at);
    const auto motion = StoryTokens::motionTextAround(text, offset);
    if (!motion) return std::nullopt;
    if (const auto literal = StoryTokens::literalAt(text, motion->begin, offset)) {
        // Within a text nothing but an asset key is explained: the method returns here, so a text
        // that happens to spell a command's name does not show that command.
        if (!assetCommandOf(*literal)) return std::nullopt;
        const StoryFileIndex::File* file = _files.find(literal->value);
        if (!file) return std::nullopt;
        std::string text = "`" + file->key + "`: ";
        // pictureSize gives none both for a file of another kind and for a picture whose header
        // cannot be read, so both end in the last branch.
        if (file->kind == StoryFileIndex::Kind::Sound) {
            text += "a sound, " + describeBytes(file->bytes);
        } else if (const auto size = StoryFileIndex::pictureSize(*file)) {
            text += "a picture of " + std::to_string(size->width) + "×" + std::to_string(size->height) + " pixels, " +
                    describeBytes(file->bytes);
        } else {
            text += "a file that is not a picture the program shows, " + describeBytes(file->bytes);
        }
        return text;
    }
    const StoryTokens::Span word = StoryTokens::identifierAt(text, offset);
    if (word.empty()) return std::nullopt;
    const std::string name(text.substr(word.begin, word.end - word.begin));
    const StoryCommands::Signature* command = StoryCommands::find(name);
    // The jump may have no entry in the table, so it alone is let through with a null command; the
    // two choices below then take its fixed words.
    if (!command && name != JUMP) return std::nullopt;
    std::string hover = "```javascript\n";
    hover += command ? signatureOf(*command) : name + "(key)";
    hover += "\n```\n\n";
    hover += command ? std::string(command->guide.effect) : JUMP_EFFECT;
    return hover;
}

// ---- Completion -------------------------------------------------------------------------------

std::string StoryAnalysis::firstLine(size_t motion) const {
    // Takes the first `talk` whose second argument is a text. Calls with fewer arguments or
    // another value there are passed over, and a motion without such a call gives an empty string.
    for (const engine::StoryReading::Call& call : _reading.motions()[motion].calls) {
        if (call.name == "talk" && call.arguments.size() >= 2 && call.arguments[1] && call.arguments[1]->isString())
            return call.arguments[1]->asString();
    }
    return {};
}

std::vector<std::string> StoryAnalysis::choiceOptionsBefore(size_t offset) const {
    // Walks back motion by motion, and within each from the last call to the first, so the nearest
    // choice wins. A `case` at the start of motion 3 can thus answer a choice shown at the end of
    // motion 2; with motionAt at -1 the loop does not run.
    for (int i = motionAt(offset); i >= 0; --i) {
        const auto& calls = _reading.motions()[static_cast<size_t>(i)].calls;
        for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
            if (call->name != "showOptions" || offsetOf(call->line, call->column) > offset) continue;
            std::vector<std::string> options;
            if (!call->arguments.empty() && call->arguments[0] && call->arguments[0]->isArray()) {
                for (const platform::Value& option : call->arguments[0]->asArray()->elements)
                    if (option.isString()) options.push_back(option.asString());
            }
            // The nearest choice ends the search even when no options could be read from it, since
            // those of an earlier choice would not belong here.
            return options;
        }
    }
    return {};
}

std::vector<StoryAnalysis::Completion> StoryAnalysis::completion(Position at) const {
    std::vector<Completion> items;
    const std::string_view text = _document.text();
    const size_t offset = _document.offsetOf(at);
    const auto motion = StoryTokens::motionTextAround(text, offset);
    if (!motion) return items;
    // Tells whether the word `case`, with blanks or tabs after it, stands right before `end`.
    auto caseBefore = [&](size_t end) {
        size_t before = end;
        while (before > motion->begin && (text[before - 1] == ' ' || text[before - 1] == '\t')) --before;
        // The length tests come first because they keep before - 4 and before - 5 within the
        // motion's text. The last test refuses `showcase`, where a `w` stands before the four
        // letters.
        return before >= motion->begin + 4 && text.substr(before - 4, 4) == "case" &&
               (before == motion->begin + 4 || !StoryTokens::isIdentifierChar(text[before - 5]));
    };
    // The label is the bare option either way; quotes are added to the new text only when the
    // cursor is not already inside a quoted one.
    auto labels = [&](const Range& range, bool quote) {
        for (const std::string& option : choiceOptionsBefore(offset)) {
            Completion item{option, Completion::Kind::Label,          "an option of the choice before", {},
                            range,  quote ? inQuotes(option) : option};
            items.push_back(std::move(item));
        }
    };

    if (const auto literal = StoryTokens::literalAt(text, motion->begin, offset)) {
        // Replaces from the opening quote to the cursor, so whatever stands behind the cursor is
        // kept.
        const Range range = rangeOf(StoryTokens::Span{literal->contents.begin, offset});
        // The contents begin one past the opening quote, so this looks at what stands before the
        // quote.
        if (caseBefore(literal->contents.begin - 1)) {
            labels(range, false);
            return items;
        }
        if (literal->callee == JUMP && literal->argument == 0) {
            std::set<std::string> seen;
            for (size_t i = 0; i < _reading.motions().size(); ++i) {
                const std::string& key = _reading.motions()[i].motion.key;
                // A key that several motions share is offered once, with the number and first line
                // of the first of them. Motions without a key cannot be jumped to by key and are
                // skipped.
                if (key.empty() || !seen.insert(key).second) continue;
                items.push_back(
                    Completion{key, Completion::Kind::Key, "motion " + std::to_string(i), firstLine(i), range, key});
            }
            return items;
        }
        const StoryCommands::Signature* command = assetCommandOf(*literal);
        if (!command) return items;
        // assetCommandOf has already ruled out commands without an asset, so whatever is not a
        // sound wants a picture. Files of kind Other match neither and are not offered.
        const StoryFileIndex::Kind wanted =
            command->asset == StoryCommands::Asset::Sound ? StoryFileIndex::Kind::Sound : StoryFileIndex::Kind::Picture;
        for (const StoryFileIndex::File& file : _files.files()) {
            if (file.kind != wanted) continue;
            items.push_back(
                Completion{file.key, Completion::Kind::File, describeBytes(file.bytes), {}, range, file.key});
        }
        return items;
    }
    // Where no identifier touches the cursor the span is empty and lies at the cursor, so the
    // ranges below insert without replacing anything.
    const StoryTokens::Span word = StoryTokens::identifierAt(text, offset);
    if (caseBefore(word.begin)) {
        labels(rangeOf(StoryTokens::Span{word.begin, offset}), true);
        return items;
    }
    const Range range = rangeOf(StoryTokens::Span{word.begin, offset});
    // The whole table is returned whatever has been typed so far; narrowing it down by the typed
    // letters is left to the editor.
    for (const StoryCommands::Signature& command : StoryCommands::all()) {
        items.push_back(Completion{command.name, Completion::Kind::Command, signatureOf(command),
                                   std::string(command.guide.effect), range, snippetOf(command), true});
    }
    items.push_back(Completion{JUMP, Completion::Kind::Command, "runScript(key)", JUMP_EFFECT, range,
                               "runScript(\"${1:key}\")$0", true});
    return items;
}

// ---- Outline ----------------------------------------------------------------------------------

std::vector<StoryAnalysis::Symbol> StoryAnalysis::symbols() const {
    std::vector<Symbol> symbols;
    const auto& motions = _reading.motions();
    for (size_t i = 0; i < motions.size(); ++i) {
        const MotionPlace& place = _places[i];
        Symbol symbol;
        // Appended, not joined with +, which keeps GCC's Release build free of a false -Wrestrict.
        if (motions[i].motion.key.empty()) {
            // A motion without a key goes by its index, counted from 0 like the number in the key
            // completions.
            symbol.name = "#";
            symbol.name += std::to_string(i);
        } else {
            symbol.name = motions[i].motion.key;
        }
        symbol.detail = firstLine(i);
        // An outline shows one line: the dialogue up to its first line break.
        const std::string shown = symbol.detail.substr(0, symbol.detail.find_first_of("\r\n"));
        // A key `intro` whose dialogue is `Hello`, a line break and `there` becomes `intro
        // Hello`, while the detail keeps both lines.
        if (!shown.empty()) symbol.name.append("  ").append(shown);
        symbol.range = rangeOf(place.element);
        // Without a key the selection is an empty range at the element's start, because the
        // protocol requires the selection to lie within the symbol's range.
        symbol.selection =
            place.key ? rangeOf(*place.key) : rangeOf(StoryTokens::Span{place.element.begin, place.element.begin});
        symbols.push_back(std::move(symbol));
    }
    return symbols;
}

}  // namespace host
