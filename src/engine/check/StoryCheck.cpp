// Sections: checks of one call; checks across the story; the entry points.
#include "engine/check/StoryCheck.h"

#include "engine/GameView.h"
#include "engine/StoryCommands.h"
#include "engine/StoryOptions.h"
#include "engine/check/MotionGraph.h"
#include "engine/view/CharacterStage.h"
#include "engine/view/OptionsPanel.h"
#include "platform/codec/CodecError.h"
#include "platform/fs/FileSystem.h"
#include "platform/script/ScriptEngine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_set>

namespace engine {

namespace {

namespace fs = std::filesystem;
using platform::Value;
using Severity = StoryFinding::Severity;

// Seven characters long; checkHomeFiles cuts a prefix of that length off a key with substr(7), so
// the two have to change together.
constexpr const char* ASSETS_KEY_PREFIX = "assets/";

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which
// the bytes of non-ASCII text are where char is signed.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Counts the characters of UTF-8 text by skipping continuation bytes, those of the form 10xxxxxx.
// Lengths of findings are given in characters, so a name with an "é" counts that letter once
// although it takes two bytes.
int characters(std::string_view text) {
    return static_cast<int>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Levenshtein distance with a single row of the table: after round i, row[j] is the cost of
// turning the first i bytes of `a` into the first j bytes of `b`. Swapping two neighbouring
// letters costs 2, so "tlak" is 2 away from "talk".
size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // The old row[j] is the diagonal neighbour of the next column, so it is saved before
            // it is overwritten.
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The candidate closest to `name` when it is close enough to be a slip of the keyboard.
std::string nearest(const std::string& name, const std::vector<std::string>& candidates) {
    std::string best;
    // One more than the largest distance accepted, as the comparison below is strict. Names of up
    // to 8 bytes may differ by 2 edits, one of 12 by 4. Among equally close candidates the first
    // wins, so their order decides the suggestion; with none close enough the result is "".
    size_t bestDistance = std::max<size_t>(2, name.size() / 3) + 1;
    for (const std::string& candidate : candidates) {
        const size_t d = editDistance(lowerCase(name), lowerCase(candidate));
        if (d < bestDistance) {
            bestDistance = d;
            best = candidate;
        }
    }
    return best;
}

// Members of the runner that motions call as bare names.
const std::vector<std::string>& runnerMembers() {
    static const std::vector<std::string> names = {"runScript", "next", "reset"};
    return names;
}

// Properties of the runner that every motion sees as names: reading them reads the story's own
// state, and assigning them changes it.
const std::vector<std::string>& runnerProperties() {
    static const std::vector<std::string> names = {"count", "xmlName", "scriptDic", "context", "thisObj"};
    return names;
}

std::string describeLiteral(const Value& v) {
    if (v.isString()) return "the text " + quoted(v.asString());
    if (v.isArray()) return "a list";
    if (v.isBool()) return v.asBool() ? "true" : "false";
    if (v.isNull()) return "null";
    return "the number " + v.toString();
}

// ---- Checking -------------------------------------------------------------------------------------

// The finding for a motion the evaluator does not compile, placed at what explains it where that
// is found, with the form to write instead.
StoryFinding compileFinding(const StoryReading& reading, const StoryReading::MotionReading& motion) {
    // Callers test compileError first; dereferencing it without one is undefined.
    const platform::ScriptError& error = *motion.compileError;
    std::string message = error.message();
    // The evaluator's message may end in its own " (line N)". The finding carries a line already,
    // so that ending is cut off, but only where the message really closes with a bracket.
    if (const size_t at = message.rfind(" (line "); at != std::string::npos && message.back() == ')') message.erase(at);
    // Without a hint the line is all that is known, and column 0 stands for an unknown column.
    if (!motion.syntaxHint)
        return StoryFinding{reading.path(), error.documentLine(), 0, StoryFinding::Severity::Error, message};
    const platform::ScriptPrepass::SyntaxHint& hint = *motion.syntaxHint;
    StoryFinding finding =
        StoryFinding{reading.path(), hint.line, hint.column, StoryFinding::Severity::Error, message + "; " + hint.hint}
            .spanning(hint.length);
    return hint.replacement ? finding.replacedBy(*hint.replacement) : finding;
}

// One check of one story. The index built by indexStory feeds the checks after it, and each check
// appends to _findings. What a motion does is known only from literals, so a check stays silent
// where a value is computed at run time rather than report something that may be fine.
class Checker {
public:
    Checker(const StoryReading& reading, StoryFiles& files, std::string shownDirectory)
        : _reading(reading), _files(files), _shown(std::move(shownDirectory)) {}

    // Runs every check and gives the findings away by moving them out, so a Checker serves for one
    // run.
    std::vector<StoryFinding> run() {
        for (const auto& [below, why] : _files.skipped())
            _findings.push_back(StoryFinding{_shown + below, 0, 0, Severity::Warning, why + "; not read"});
        // Without a readable story there are no motions to check, but the home screen's files do
        // not depend on it and are still looked at.
        if (_reading.unreadable()) {
            _findings.push_back(*_reading.unreadable());
            checkHomeFiles();
            return std::move(_findings);
        }
        for (const StoryFinding& ignored : _reading.ignoredElements()) _findings.push_back(ignored);
        checkIdentity();
        checkOptions();
        // Has to come before checkMotion: calls, jumps and cases are judged against the functions,
        // keys and options of the whole story, including those that stand further down.
        indexStory();
        for (const StoryReading::MotionReading& motion : _reading.motions()) checkMotion(motion);
        checkLastMotion();
        checkReachable();
        checkChoicesHandled();
        checkValuesSet();
        checkNames();
        checkHomeFiles();
        std::stable_sort(_findings.begin(), _findings.end(), [](const StoryFinding& a, const StoryFinding& b) {
            if (a.path != b.path) return false;
            return a.line < b.line || (a.line == b.line && a.column < b.column);
        });
        return std::move(_findings);
    }

private:
    // A finding `length` characters long; 0 when its end is not known. `replacement`, when
    // given, is what to write in place of what it covers.
    void add(int line, int column, Severity severity, std::string message, int length = 0,
             std::optional<std::string> replacement = std::nullopt) {
        StoryFinding finding =
            StoryFinding{_reading.path(), line, column, severity, std::move(message)}.spanning(length);
        if (replacement) finding = finding.replacedBy(std::move(*replacement));
        _findings.push_back(std::move(finding));
    }
    // A finding on the name of a call.
    void add(const StoryReading::Call& call, Severity severity, std::string message,
             std::optional<std::string> replacement = std::nullopt) {
        add(call.line, call.column, severity, std::move(message), characters(call.name), std::move(replacement));
    }
    // A finding on the name of a call that is mended by writing `text` as the contents of its text
    // argument `index`, when that argument is a text literal that can hold it as it is.
    void addMendingArgument(const StoryReading::Call& call, size_t index, Severity severity, std::string message,
                            const std::string& text) {
        StoryFinding finding =
            StoryFinding{_reading.path(), call.line, call.column, severity, std::move(message)}.spanning(
                characters(call.name));
        // Null when the reading noted no places for this argument. A place that is there may still
        // be empty, so both levels are tested before use; without a place the finding is kept and
        // merely offers no replacement.
        const std::optional<StoryReading::TextPlace>* place =
            index < call.textPlaces.size() ? &call.textPlaces[index] : nullptr;
        // A quote, backslash or markup character would need escaping in the motion's text.
        if (place && *place && text.find_first_of("\"'\\&<\r\n") == std::string::npos)
            finding = finding.replacedBy(text, (*place)->line, (*place)->column, (*place)->length);
        _findings.push_back(std::move(finding));
    }

    // The root element's id and icon: what keeps the game's saves its own, and what shows it.
    void checkIdentity() {
        const StoryIdentity& identity = _reading.identity();
        if (identity.id.empty()) {
            add(identity.line, 0, Severity::Warning,
                "the story has no id, so its saved game is kept with those of every other story without one; give "
                "<data> an id such as id=\"com.example.my-story\" (huaben --new writes one)");
        } else if (!identity.hasValidId()) {
            add(identity.line, 0, Severity::Warning,
                "the id " + quoted(identity.id) +
                    " is not an id: use letters, digits, \".\", \"-\" and \"_\", beginning with a letter or digit, at "
                    "most " +
                    std::to_string(StoryIdentity::MAX_ID_LENGTH) +
                    " characters; until then the story's saved game is kept as if it had none");
        }
        const std::string& icon = identity.icon;
        // An icon is optional, so its absence is no finding.
        if (icon.empty()) return;
        const std::string what = quoted(icon);
        // The tests go from the file's presence to its name to its contents, and the first that
        // fails is the one reported.
        if (!_files.has(icon)) {
            std::string message = "the icon " + what + " is not among the story's files";
            if (const std::string other = _files.sameButForCase(icon); !other.empty())
                message += "; " + quoted(other) + " is, with other upper and lower case";
            else if (!icon.starts_with(ASSETS_KEY_PREFIX))
                message += " (asset paths begin with \"assets/\")";
            return add(identity.line, 0, Severity::Error, message);
        }
        if (!lowerCase(icon).ends_with(".png"))
            return add(identity.line, 0, Severity::Error, "the icon " + what + " is not a PNG picture (\".png\")");
        if (const std::string& problem = _files.pictureProblem(icon); !problem.empty())
            add(identity.line, 0, Severity::Error, "the icon " + what + " cannot be shown: " + problem);
    }

    // The features the root element turns on: a value that turns nothing on is a mistake.
    void checkOptions() {
        // The options are read from the parsed document, so there is nothing to look at when the
        // reading holds none.
        if (!_reading.document()) return;
        const StoryOptions options = StoryOptions::of(*_reading.document());
        for (const std::string& problem : options.problems)
            add(_reading.identity().line, 0, Severity::Warning, problem);
        for (const std::string& name : options.unknownAttributes) {
            std::string message = quoted(name) + " is not an attribute of <data>; it does nothing";
            // The whole list of root attributes serves as candidates, so a misspelt "titel" is
            // answered with title as well as a misspelt option with its own name.
            if (const std::string close = nearest(name, StoryOptions::ROOT_ATTRIBUTES()); !close.empty())
                message += ": did you mean " + close + "=\"...\"?";
            add(_reading.identity().line, 0, Severity::Warning, message);
        }
    }

    // Keys, declared functions and the texts choices offer, across the whole story.
    void indexStory() {
        const auto& motions = _reading.motions();
        for (size_t i = 0; i < motions.size(); ++i) {
            const ScriptManager::Motion& motion = motions[i].motion;
            for (const std::string& name : motions[i].declaredFunctions) _declared.insert(name);
            for (const std::string& name : motions[i].variableNames) _variables.insert(name);
            for (const StoryReading::Call& call : motions[i].calls) {
                if (!StoryCommands::takesFirst(call.name, StoryCommands::Kind::Choices)) continue;
                if (call.arguments.empty() || !call.arguments[0]) {
                    // One choice with computed options means the story may offer any text, which
                    // switches off the warning in checkCase about cases that never run.
                    _optionsAllLiteral = false;
                    continue;
                }
                if (!call.arguments[0]->isArray()) continue;  // reported as an error of its own
                for (const Value& option : call.arguments[0]->asArray()->elements) {
                    if (option.isString())
                        _offered.insert(option.asString());
                    else
                        _optionsAllLiteral = false;
                }
            }
            const StoryReading::Attribute* keyAttribute = nullptr;
            // Finds the key attribute for its exact place and, in the same pass, warns of every
            // other attribute.
            for (const StoryReading::Attribute& attribute : motions[i].attributes) {
                if (attribute.name == "key") {
                    keyAttribute = &attribute;
                    continue;
                }
                std::string message =
                    quoted(attribute.name) + " is not an attribute of <motion>, which has only \"key\"";
                // The nearest() limit allows 2 edits here, so "kye" and "Key" are taken for key
                // and get a replacement, while "id" is 3 away and gets the plain warning.
                const bool meantKey = !nearest(attribute.name, {"key"}).empty();
                if (meantKey) message += ": did you mean key=\"...\"?";
                add(attribute.line, attribute.column, Severity::Warning, message, characters(attribute.name),
                    meantKey ? std::optional<std::string>("key") : std::nullopt);
            }
            if (motion.key.empty()) continue;
            // The key may stand on a later line than the tag it belongs to, so its own line is
            // preferred where it is known.
            const int keyLine = keyAttribute ? keyAttribute->line : motion.line;
            if (const auto earlier = _keyLines.find(motion.key); earlier != _keyLines.end()) {
                add(keyLine, keyAttribute ? keyAttribute->column : 0, Severity::Warning,
                    "the key " + quoted(motion.key) + " is on line " + std::to_string(earlier->second) +
                        " already; jumps to it go to this later motion",
                    keyAttribute ? characters("key") : 0);
            }
            // Overwriting makes the last motion with a key its target, as MotionGraph does. With
            // the key on motions 2 and 5, _keyIndex gives 5, and a third use would be reported
            // against the second one's line.
            _keyLines[motion.key] = keyLine;
            _keyIndex[motion.key] = i;
        }
        // The names offered as corrections for an unknown call: commands, then the runner's
        // members, then the story's own functions.
        for (const StoryCommands::Signature& command : StoryCommands::all()) _callable.push_back(command.name);
        for (const std::string& name : runnerMembers()) _callable.push_back(name);
        _callable.insert(_callable.end(), _declared.begin(), _declared.end());
    }

    void checkMotion(const StoryReading::MotionReading& motion) {
        // A motion that does not compile gets this one finding, and its calls and cases are not
        // judged.
        if (motion.compileError) {
            _findings.push_back(compileFinding(_reading, motion));
            return;
        }
        for (const StoryReading::Call& call : motion.calls) checkCall(call);
        for (const StoryReading::CaseLabel& label : motion.caseLabels) checkCase(label);
    }

    // Narrows down what is being called before judging the arguments. Names with another meaning
    // leave early: the story's functions, variables, the runner's members and standard globals.
    // What remains is either an unknown name or a command, whose count of arguments is checked
    // before their values.
    void checkCall(const StoryReading::Call& call) {
        if (call.name == "runScript") return checkJump(call);
        // A function the story declares under a command's name is the one meant, so the command's
        // rules do not apply to the call.
        if (_declared.count(call.name)) return;
        const StoryCommands::Signature* command = StoryCommands::find(call.name);
        if (!command) {
            // A variable may hold a function; only a run knows.
            if (_variables.count(call.name)) return;
            if (std::find(runnerMembers().begin(), runnerMembers().end(), call.name) != runnerMembers().end()) return;
            // Asked late because the first question creates an evaluator; most calls are settled
            // before it.
            if (evaluator().hasGlobal(call.name)) return;
            std::string message =
                quoted(call.name) + " is neither a command, a standard function nor a function declared in the story";
            // The suggestion doubles as the replacement for the name, and an empty one means
            // nothing was close enough to offer.
            const std::string close = nearest(call.name, _callable);
            if (close.empty()) return add(call, Severity::Error, message);
            return add(call, Severity::Error, message + "; did you mean " + quoted(close) + "?", close);
        }
        // A wrong number of arguments ends the check here, so the loops below can index params and
        // kinds by argument without going past their end.
        const size_t takes = command->params.size();
        if (call.arguments.size() > takes) {
            const std::string limit = takes == 0   ? std::string("no arguments")
                                      : takes == 1 ? std::string("at most 1 argument")
                                                   : "at most " + std::to_string(takes) + " arguments";
            return add(call, Severity::Error,
                       call.name + " takes " + limit + ", " + std::to_string(call.arguments.size()) + " given");
        }
        // Parameters without a default are the required ones. The message names the first
        // `required` parameters, which holds as long as those with a default come last in the
        // table.
        const size_t required = static_cast<size_t>(
            std::count_if(command->params.begin(), command->params.end(), [](const auto& p) { return !p.hasDefault; }));
        if (call.arguments.size() < required) {
            std::string names;
            for (size_t i = 0; i < required; ++i) names += (i ? ", " : "") + command->params[i].name;
            return add(call, Severity::Error,
                       call.name + " wants " + std::to_string(required) +
                           (required == 1 ? " argument (" : " arguments (") + names + "), " +
                           std::to_string(call.arguments.size()) + " given");
        }
        // Legal for the evaluator, so this is a warning and the checks go on.
        if (call.name == "talk" && call.arguments.size() == 1) {
            add(call, Severity::Warning,
                "talk with one argument shows it as the speaker's name, with an empty line; narration is "
                "talk(\"\", \"...\")");
        }
        if (call.name == "talk") checkFits(call);
        for (size_t i = 0; i < call.arguments.size(); ++i) {
            // An empty entry is an argument whose value only a run knows, and it is passed over.
            if (call.arguments[i]) checkArgument(call, *command, i, *call.arguments[i]);
        }
        // The asset is looked up after the general checks, and only when it was given as a literal
        // text. The earlier tests in the condition guard the later ones, so their order matters.
        const size_t at = command->assetAt;
        if (command->asset != StoryCommands::Asset::None && call.arguments.size() > at && call.arguments[at] &&
            call.arguments[at]->isString()) {
            checkAsset(call, command->asset, at, call.arguments[at]->asString());
        }
    }

    // A literal line or name that will not fit its box at the story's reference size of 1280×720,
    // judged on the small side (a wide character as one em of the text size, any other as half
    // an em, lines without leading), so that a text that fits is never warned about.
    void checkFits(const StoryReading::Call& call) {
        // 720 / 20 gives 36 pixels, which is the length of one em in the figures below.
        constexpr double TEXT_SIZE = 720 / 20;                // the screen's text size
        // 1260 / 36 = 35 ems, that is 35 wide characters or 70 narrow ones to a line.
        constexpr double LINE_EMS = (1280 - 20) / TEXT_SIZE;  // the dialogue box's width
        // 216 / 36 = 6 lines.
        constexpr int LINES = static_cast<int>(720 * 0.3 / TEXT_SIZE);
        // 256 / 36 is about 7.1 ems: seven wide characters (7 ems) or fourteen narrow ones pass,
        // while eight wide or fifteen narrow (7.5 ems) are reported. The message rounds down to 7.
        constexpr double NAME_EMS = 1280 * 0.2 / TEXT_SIZE;  // the name plate's width
        // Gives the text of argument i, or null when it was not given, is not known before a run
        // or is not a text. The pointer refers into `call` and is valid as long as it is.
        const auto literal = [&](size_t i) -> const std::string* {
            if (call.arguments.size() <= i || !call.arguments[i] || !call.arguments[i]->isString()) return nullptr;
            return &call.arguments[i]->asString();
        };
        if (const std::string* name = literal(0); name && ems(*name) > NAME_EMS) {
            add(call, Severity::Warning,
                "the name " + quoted(*name) + " does not fit the name plate at 1280×720, which shows about " +
                    std::to_string(static_cast<int>(NAME_EMS)) + " Chinese characters (twice as many Latin ones)");
        }
        const std::string* line = literal(1);
        if (!line) return;
        // Even an empty text takes one line, so counting starts at 1. The lines are broken between
        // any two characters, not at words, which keeps the estimate low.
        int lines = 1;
        double used = 0;
        for (size_t i = 0; i < line->size();) {
            const unsigned char c = static_cast<unsigned char>((*line)[i]);
            // The first byte of a UTF-8 character tells how many bytes it has: below 0x80 one,
            // from 0xF0 four, from 0xE0 three, otherwise two.
            const size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            // The length in bytes decides the width: Chinese characters take three or four bytes
            // and count as one em, while Latin letters, with or without accents, take one or two
            // and count as half.
            const double width = c == '\r' || c == '\n' ? 0 : length >= 3 ? 1.0 : 0.5;
            // The character that would overflow starts the next line and is counted there. With 36
            // Chinese characters the 36th finds 35 ems used, so the text needs two lines; 210 fill
            // six lines and the 211th needs a seventh.
            if (c == '\r' || c == '\n' || used + width > LINE_EMS) {
                ++lines;
                used = 0;
            }
            used += width;
            i += length;
        }
        if (lines <= LINES) return;
        add(call, Severity::Warning,
            "this line needs " + std::to_string(lines) + " lines of the dialogue box at 1280×720, which shows " +
                std::to_string(LINES) + ": about " + std::to_string(static_cast<int>(LINE_EMS) * LINES) +
                " Chinese characters fit; split it over two talk motions");
    }

    // The width of a text set on one line, in the same measure as the loop in checkFits: "Anna" is
    // 2 ems, and a name of three Chinese characters is 3.
    static double ems(const std::string& text) {
        double width = 0;
        for (size_t i = 0; i < text.size();) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            const size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            width += length >= 3 ? 1.0 : 0.5;
            i += length;
        }
        return width;
    }

    // Judges one literal argument by its kind in the command table, then by the evaluator's type.
    // The caller has checked the count of arguments, so `index` is within params and kinds.
    void checkArgument(const StoryReading::Call& call, const StoryCommands::Signature& command, size_t index,
                       const Value& literal) {
        const platform::CommandParameter& param = command.params[index];
        // A choice is settled in this branch whatever it finds, so the tests for other kinds do
        // not run on it. Its three faults exclude one another: not a list, an empty list, too many
        // options.
        if (command.kinds[index] == StoryCommands::Kind::Choices) {
            if (!literal.isArray()) {
                add(call, Severity::Error,
                    call.name + " wants a list of texts, such as [\"Yes\", \"No\"], not " + describeLiteral(literal));
            } else if (literal.asArray()->elements.empty()) {
                add(call, Severity::Error,
                    call.name + "([]) offers nothing to choose, and the story cannot move on: give it the options");
            } else if (literal.asArray()->elements.size() > OptionsPanel::BUTTON_COUNT) {
                add(call, Severity::Error,
                    "the choice panel shows at most " + std::to_string(OptionsPanel::BUTTON_COUNT) + " options, " +
                        std::to_string(literal.asArray()->elements.size()) + " given: those after the " +
                        std::to_string(OptionsPanel::BUTTON_COUNT) + "th are never shown");
            }
            return;
        }
        if (command.kinds[index] == StoryCommands::Kind::Place && !literal.isUndefined() &&
            !CharacterStage::fractionOf(literal)) {
            // Leaving after the first fault keeps one bad argument from being reported twice, here
            // and by the number test at the end.
            return add(call, Severity::Error,
                       call.name + " wants a place: \"left\", \"center\", \"right\" or a fraction from 0 to 1, not " +
                           describeLiteral(literal));
        }
        // A record is no literal to the reading; any literal that is there is not a record.
        if (command.kinds[index] == StoryCommands::Kind::Options && !literal.isNullish()) {
            return add(
                call, Severity::Error,
                call.name + " wants its options as a record, such as {dissolve: 0.5}, not " + describeLiteral(literal));
        }
        // Durations are in seconds; a figure this large is almost always meant as milliseconds.
        if (command.kinds[index] == StoryCommands::Kind::Seconds && literal.isNumber() && literal.toNumber() >= 100) {
            // The stream writes the converted figure without trailing zeros: 500 becomes "0.5" and
            // 1500 becomes "1.5", where std::to_string would give "0.500000". The limit of 100 is
            // included, so 100 is answered with 0.1.
            std::ostringstream seconds;
            seconds << literal.toNumber() / 1000;
            add(call, Severity::Warning,
                call.name + "(" + literal.toString() + ") takes " + literal.toString() +
                    " seconds: durations are in seconds, so " + seconds.str() + " is meant if those are milliseconds");
        }
        if (param.type == platform::ParamType::Number && !literal.isNumber()) {
            // A text that converts to a number passes, and one that gives NaN is refused. Lists,
            // true, false and null are named separately because a conversion may give a number for
            // them, and the NaN test alone would then let them through.
            if (std::isnan(literal.toNumber()) || literal.isArray() || literal.isBool() || literal.isNull()) {
                add(call, Severity::Error,
                    call.name + " wants a number for " + param.name + ", not " + describeLiteral(literal));
            }
        }
    }

    // `key` is the call's argument `index`.
    void checkAsset(const StoryReading::Call& call, StoryCommands::Asset kind, size_t index, const std::string& key) {
        // An empty path means "the last character again" for showChar and plays nothing elsewhere.
        if (key.empty()) return;
        const std::string what = quoted(key);
        if (!_files.has(key)) {
            std::string message = what + " is not among the story's files";
            if (const std::string other = _files.sameButForCase(key); !other.empty()) {
                // Where only the case differs, the right key is known for certain, so it is
                // offered as the new contents of the argument itself.
                return addMendingArgument(call, index, Severity::Error,
                                          message + "; " + quoted(other) + " is, with other upper and lower case",
                                          other);
            }
            if (!key.starts_with(ASSETS_KEY_PREFIX)) message += " (asset paths begin with \"assets/\")";
            return add(call, Severity::Error, message);
        }
        // The name of the file alone decides whether it is loaded as a sound, so this is compared
        // with what the command wants before the contents are looked at.
        const bool sound = GameView::isSoundKey(key);
        if (kind == StoryCommands::Asset::Sound) {
            if (!sound) {
                return add(
                    call, Severity::Error,
                    what +
                        " is not loaded as a sound: only files whose names end in \".mp3\", \".ogg\" or \".opus\", "
                        "in lower case, are");
            }
            // The file's contents are examined last, once its name and kind are known to fit the
            // command.
            if (const std::string& problem = _files.soundProblem(key); !problem.empty())
                add(call, Severity::Error, what + " does not play: " + problem);
            return;
        }
        // Without this test a sound given to a picture command would be reported as a broken
        // picture, which hides the real mistake.
        if (sound) return add(call, Severity::Error, what + " is a sound, not a picture");
        if (const std::string& problem = _files.pictureProblem(key); !problem.empty())
            add(call, Severity::Error, what + " cannot be shown: " + problem);
    }

    // runScript has checks of its own because its first argument names a motion of this story.
    // Targets that are numbers or are computed at run time are not judged here.
    void checkJump(const StoryReading::Call& call) {
        if (call.arguments.size() > 2) {
            return add(call, Severity::Error,
                       "runScript takes at most 2 arguments, " + std::to_string(call.arguments.size()) + " given");
        }
        // A jump into another document is not this story's to judge.
        if (call.arguments.size() == 2) return;
        if (call.arguments.empty() || !call.arguments[0] || !call.arguments[0]->isString()) return;
        const std::string& key = call.arguments[0]->asString();
        const auto found = _keyIndex.find(key);
        // _keyIndex covers the whole story by now, so a jump forward to a key further down is
        // found as well as one backward.
        if (found == _keyIndex.end()) {
            std::string message = "runScript: no motion has the key " + quoted(key);
            // The map hands out its keys in sorted order, so between two equally close keys the
            // suggestion is the same on every run.
            std::vector<std::string> keys;
            for (const auto& [k, index] : _keyIndex) keys.push_back(k);
            if (const std::string close = nearest(key, keys); !close.empty())
                return addMendingArgument(call, 0, Severity::Error, message + "; did you mean " + quoted(close) + "?",
                                          close);
            return add(call, Severity::Error, message);
        }
        // Index 0 is the first motion. MotionGraph draws no edge for such a jump either, so the
        // two agree that the story does not move by it.
        if (found->second == 0) {
            add(call, Severity::Error,
                "runScript: " + quoted(key) + " is the key of the first motion, which a jump cannot reach");
        }
    }

    void checkCase(const StoryReading::CaseLabel& label) {
        // Silent unless every option of the story is a literal, since a computed option might be
        // just the text this case waits for. Labels that are not literal texts are passed over
        // too.
        if (label.subject != "lastSelect" || !_optionsAllLiteral || !label.literal || !label.literal->isString())
            return;
        if (_offered.count(label.literal->asString())) return;
        add(label.line, label.column, Severity::Warning,
            "no choice of the story offers " + quoted(label.literal->asString()) + ", so this case never runs",
            characters("case"));
    }

    void checkLastMotion() {
        const auto& motions = _reading.motions();
        if (motions.empty()) return add(1, 0, Severity::Error, "the story has no <motion> elements");
        const StoryReading::MotionReading& last = motions.back();
        // Its calls cannot be judged, and checkMotion has reported the motion already.
        if (last.compileError) return;
        // One such call anywhere in the motion is enough, even inside a branch: the check looks
        // for a motion with no way out at all, not for branches that lack one.
        const bool moves = std::any_of(last.calls.begin(), last.calls.end(), [](const StoryReading::Call& call) {
            return call.name == "gameOver" || call.name == "runScript";
        });
        if (!moves) {
            add(last.motion.line, last.motion.column, Severity::Warning,
                "the story's last motion neither ends the game (gameOver) nor jumps (runScript): the player is stuck "
                "there");
        }
    }

    // Motions no path from the first motion reaches, unless a jump only a run knows may reach them.
    void checkReachable() {
        const auto& motions = _reading.motions();
        const MotionGraph graph(_reading);
        // A single jump with a computed target may lead to any motion, so one of them silences the
        // whole check.
        if (motions.empty() || !graph.complete()) return;
        const std::vector<bool> reached = graph.reached();
        // Neighbouring unreached motions are joined into one finding. With motions 4, 5 and 6
        // unreached, `i` is 4 and `end` becomes 7, the message says "nor the 2 after it", and the
        // loop goes on at 7.
        for (size_t i = 0; i < motions.size();) {
            if (reached[i]) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < motions.size() && !reached[end]) ++end;
            std::string message = "no path from the first motion reaches this motion";
            if (end - i > 1) message += " nor the " + std::to_string(end - i - 1) + " after it";
            message += ": give it a key and jump to it with runScript, or remove it";
            // Placed on the opening tag, since the fault is the motion's position in the story and
            // not a statement in it.
            add(motions[i].tagLine, motions[i].tagColumn, Severity::Warning, message, characters("<motion"));
            i = end;
        }
    }

    // The options of a literal choice that the motion after it, which tells the options apart
    // with a switch on lastSelect and no default, handles with no case or comparison: choosing
    // one runs none of the branches.
    void checkChoicesHandled() {
        const auto& motions = _reading.motions();
        // Looks at each pair of neighbours. Writing i + 1 < size() rather than i < size() - 1
        // matters for an empty story, where the unsigned subtraction would wrap round.
        for (size_t i = 0; i + 1 < motions.size(); ++i) {
            const StoryReading::MotionReading& after = motions[i + 1];
            if (after.compileError) continue;
            // Gathers the answers the following motion knows about. It stays empty when that
            // motion has no case on lastSelect, and then there is no switch to hold the options
            // against.
            std::unordered_set<std::string> handled;
            for (const StoryReading::CaseLabel& label : after.caseLabels) {
                if (label.subject != "lastSelect") continue;
                if (!label.literal) return;
                handled.insert(label.literal->toString());
            }
            if (handled.empty()) continue;
            // A default branch takes every option that has no case, so nothing can fall through.
            if (std::count(after.defaultSubjects.begin(), after.defaultSubjects.end(), "lastSelect")) continue;
            // An option may be handled outside the switch, as in lastSelect == "No", and then
            // counts as handled. Comparisons alone do not start the check, since the set was
            // tested for emptiness before they are added.
            for (const StoryReading::Comparison& comparison : after.comparisons) {
                if (comparison.subject == "lastSelect") handled.insert(comparison.literal.toString());
            }
            for (const StoryReading::Call& call : motions[i].calls) {
                if (!StoryCommands::takesFirst(call.name, StoryCommands::Kind::Choices) || call.arguments.empty() ||
                    !call.arguments[0] || !call.arguments[0]->isArray())
                    continue;
                for (const Value& option : call.arguments[0]->asArray()->elements) {
                    // Each option is reported by itself: with "Yes", "No" and "Later" offered and
                    // cases for the first two, there is one warning, for "Later".
                    if (!option.isString() || handled.count(option.asString())) continue;
                    add(call, Severity::Warning,
                        "no case of the next motion's switch (line " + std::to_string(after.motion.line) +
                            ") handles the option " + quoted(option.asString()) +
                            ", and it has no default: choosing it runs none of the branches");
                }
            }
        }
    }

    // Values read with getValue under a key that no setValue of the story gives.
    void checkValuesSet() {
        // All the keys set are gathered before any read is judged. A story can jump backward, so a
        // setValue further down the document may well run before the getValue above it.
        std::unordered_set<std::string> set;
        for (const StoryReading::MotionReading& motion : _reading.motions()) {
            for (const StoryReading::Call& call : motion.calls) {
                if (call.name != "setValue" || call.arguments.empty()) continue;
                if (!call.arguments[0]) return;  // a key only a run knows
                // Keys are compared as text, so setValue(1, ...) and getValue("1") are taken for
                // the same key here.
                set.insert(call.arguments[0]->toString());
            }
        }
        // Sorted because an unordered set has no fixed order, and between equally close keys
        // nearest() picks the first.
        std::vector<std::string> keys(set.begin(), set.end());
        std::sort(keys.begin(), keys.end());
        for (const StoryReading::MotionReading& motion : _reading.motions()) {
            for (const StoryReading::Call& call : motion.calls) {
                if (call.name != "getValue" || call.arguments.empty() || !call.arguments[0]) continue;
                const std::string key = call.arguments[0]->toString();
                if (set.count(key)) continue;
                std::string message = "no motion sets " + quoted(key) + " with setValue, so getValue gives null here";
                const std::string close = nearest(key, keys);
                if (close.empty()) {
                    add(call, Severity::Warning, message);
                } else {
                    // The replacement goes into the key inside the call, while the finding itself
                    // stays on the name getValue.
                    addMendingArgument(call, 0, Severity::Warning, message + "; did you mean " + quoted(close) + "?",
                                       close);
                }
            }
        }
    }

    // Names read that nothing defines, and assignments to the runner's own properties.
    void checkNames() {
        // Everything that counts as defined anywhere in the story. A name may be read in one
        // motion and given its value in another, so the set is filled from all motions before the
        // first read is judged.
        std::unordered_set<std::string> defined(_declared.begin(), _declared.end());
        defined.insert(_variables.begin(), _variables.end());
        defined.insert(runnerProperties().begin(), runnerProperties().end());
        defined.insert(runnerMembers().begin(), runnerMembers().end());
        defined.insert("lastSelect");
        for (const StoryReading::MotionReading& motion : _reading.motions()) {
            for (const StoryReading::NameUse& use : motion.names) {
                // Any use other than a read gives the name a value, so it defines it for the
                // reads.
                if (use.kind != StoryReading::NameUse::Kind::Read) defined.insert(use.name);
            }
        }
        // The sorted copy makes suggestions repeatable. Commands and standard globals are not
        // among the candidates; they are asked for separately below and so are not reported as
        // undefined.
        std::vector<std::string> candidates(defined.begin(), defined.end());
        std::sort(candidates.begin(), candidates.end());
        for (const StoryReading::MotionReading& motion : _reading.motions()) {
            for (const StoryReading::NameUse& use : motion.names) {
                if (use.kind != StoryReading::NameUse::Kind::Read) {
                    checkRunnerAssignment(use);
                    continue;
                }
                // The evaluator's table of globals is asked last, after the sets that cost nothing
                // to search.
                if (defined.count(use.name) || StoryCommands::find(use.name) || evaluator().hasGlobal(use.name))
                    continue;
                std::string message = quoted(use.name) + " is defined nowhere in the story, so reading it gives null";
                const std::string close = nearest(use.name, candidates);
                if (close.empty()) {
                    add(use.line, use.column, Severity::Warning, message, characters(use.name));
                } else {
                    // Offers the close name as a replacement for the whole name read, which is why
                    // the finding spans exactly its characters.
                    add(use.line, use.column, Severity::Warning, message + "; did you mean " + quoted(close) + "?",
                        characters(use.name), close);
                }
            }
        }
    }

    // Called for each declaration and assignment; only the names listed in runnerProperties() lead
    // to a finding. The message says what the property holds, so that the author sees what the
    // statement would change.
    void checkRunnerAssignment(const StoryReading::NameUse& use) {
        if (use.insideFunction) return;
        const auto& reserved = runnerProperties();
        if (std::find(reserved.begin(), reserved.end(), use.name) == reserved.end()) return;
        const std::string what = use.name == "count" ? "the number of the motion being run, so the story moves on from "
                                                       "another motion"
                                 : use.name == "xmlName" ? "the name of the story document being played"
                                                         : "part of the story's runner";
        // A declaration suggests the author wanted a variable of their own, and is an error. A
        // plain assignment may be meant to change the runner, so it is a warning.
        const bool declared = use.kind == StoryReading::NameUse::Kind::Declared;
        add(use.line, use.column, declared ? Severity::Error : Severity::Warning,
            std::string(declared ? "var " : "assigning ") + use.name + " changes the runner's " + use.name + ", " +
                what + ": choose another name (such as " + use.name + "1), or setValue for a value that lasts",
            characters(use.name));
    }

    void checkHomeFiles() {
        // The two files are described in a small table so that one loop applies the same tests to
        // both. `sound` selects which examination the file gets.
        struct HomeFile {
            const char* name;
            const char* role;
            bool sound;
        };
        for (const HomeFile& file : {HomeFile{StoryCheck::MENU_PICTURE, "the home screen's picture", false},
                                     HomeFile{StoryCheck::MENU_MUSIC, "the home screen's music", true}}) {
            // The key is how the story's files are looked up, and `shown` is the path as the
            // author reads it in the finding; the two differ when the directory is shown under
            // another name.
            const std::string key = std::string(ASSETS_KEY_PREFIX) + file.name;
            const std::string shown = _shown + "/" + file.name;
            if (!_files.has(key)) {
                std::string message = "missing: " + std::string(file.role);
                // Drops the seven characters of "assets/" from the key, so that the message
                // compares plain file names. This happens only when a file with other upper and
                // lower case was found.
                if (const std::string other = _files.sameButForCase(key); !other.empty())
                    message += " must be named " + std::string(file.name) + ", not " + other.substr(7);
                _findings.push_back(StoryFinding{shown, 0, 0, Severity::Error, message});
                // A missing file has no contents to examine, so the loop goes on to the next one.
                continue;
            }
            const std::string& problem = file.sound ? _files.soundProblem(key) : _files.pictureProblem(key);
            if (!problem.empty())
                _findings.push_back(
                    StoryFinding{shown, 0, 0, Severity::Error, std::string(file.role) + " is broken: " + problem});
        }
    }

    // An evaluator with nothing registered: its global table holds the standard globals only.
    platform::ScriptEngine& evaluator() {
        // Made on the first question and kept for the rest of the run. Registering anything in it
        // would make that name count as a standard global, and misspelt calls or names could then
        // go unreported.
        if (!_evaluator) _evaluator = std::make_unique<platform::ScriptEngine>();
        return *_evaluator;
    }

    // This and _files are references: the reading and the files belong to the caller and must live
    // until run() has returned.
    const StoryReading& _reading;
    StoryFiles& _files;
    std::string _shown;
    // In the order the checks add them until run() sorts them. It is left moved-from once run()
    // has returned.
    std::vector<StoryFinding> _findings;
    std::unique_ptr<platform::ScriptEngine> _evaluator;
    // The functions declared by any motion, and below them the variables. Ordered sets, so that
    // the candidates for a suggestion built from _declared come in the same order each time.
    std::set<std::string> _declared;
    std::set<std::string> _variables;
    std::vector<std::string> _callable;
    // The line of the latest motion seen with each key, wanted for the message about a repeated
    // key.
    std::map<std::string, int> _keyLines;
    // The position of that motion, counted from 0, which is also how checkJump recognises the
    // first motion.
    std::map<std::string, size_t> _keyIndex;
    // The literal texts offered by the choices of the whole story. Complete only while
    // _optionsAllLiteral is true, so the two have to be read together.
    std::unordered_set<std::string> _offered;
    bool _optionsAllLiteral = true;
};

}  // namespace

// Goes from the directory to the document to its text, and the first obstacle is returned as the
// single finding. Only a text that could be read is parsed and given to check().
std::vector<StoryFinding> StoryCheck::checkDirectory(const std::string& assetsDirectory,
                                                     const std::string& shownDirectory) {
    const std::string shownStory = shownDirectory + "/" + STORY;
    const fs::path story = fs::path(assetsDirectory) / STORY;
    // Passing an error code keeps the filesystem queries from throwing; a path that cannot be
    // examined then simply counts as not being there.
    std::error_code error;
    if (!fs::is_directory(assetsDirectory, error)) {
        return {StoryFinding{shownDirectory, 0, 0, Severity::Error, "no such directory"}};
    }
    if (!fs::is_regular_file(story, error)) {
        return {StoryFinding{shownStory, 0, 0, Severity::Error,
                             fs::exists(story, error) ? "not a file" : "missing: the story document"}};
    }
    std::string markup;
    try {
        markup = StoryReading::readDocument(story.string());
    } catch (const platform::FileError& failure) {
        return {StoryFinding{shownStory, 0, 0, Severity::Error, failure.reason()}};
    }
    // Declared before the reading made with it, so it is destroyed after it.
    platform::ScriptEngine evaluator;
    const StoryReading reading = StoryReading::read(shownStory, std::move(markup), evaluator);
    return check(reading, assetsDirectory, shownDirectory);
}

// The part of the check that decides whether a story can be played at all; StoryReloader refuses a
// story when this returns anything. It does not look at the story's files, and its findings are
// worded by the same compileFinding as those of the full check.
std::vector<StoryFinding> StoryCheck::compileErrors(const StoryReading& reading) {
    std::vector<StoryFinding> findings;
    if (reading.unreadable()) findings.push_back(*reading.unreadable());
    for (const StoryReading::MotionReading& motion : reading.motions()) {
        if (motion.compileError) findings.push_back(compileFinding(reading, motion));
    }
    return findings;
}

// Looks through the assets directory afresh for this one check. A caller that already has a
// StoryFiles can pass it to the other overload instead.
std::vector<StoryFinding> StoryCheck::check(const StoryReading& reading, const std::string& assetsDirectory,
                                            const std::string& shownDirectory) {
    StoryFiles files(assetsDirectory);
    return check(reading, files, shownDirectory);
}

std::vector<StoryFinding> StoryCheck::check(const StoryReading& reading, StoryFiles& files,
                                            const std::string& shownDirectory) {
    // The Checker is a temporary that lives to the end of this statement, which is long enough
    // because run() returns the findings by value.
    return Checker(reading, files, shownDirectory).run();
}

}  // namespace engine
