/*
 * Reads a story document into a StoryReading without running it. read() first lets
 * unreadableDocument() rule on encoding, well-formedness and root, and stops there if it finds
 * something. Otherwise it notes the elements that are not motions, then compiles motion after
 * motion and converts positions in the motion's text to positions in the document. A motion that
 * does not compile keeps its error, and the reading goes on with the next.
 */
#include "engine/check/StoryReading.h"

#include "platform/core/LineIndex.h"
#include "platform/fs/FileSystem.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace engine {

namespace {

// A position inside a motion's text as a position in the document.
struct Placement {
    const ScriptManager::Motion& motion;
    int line(int inside) const { return motion.line + std::max(inside, 1) - 1; }
    // Only the motion's first line shares its document line with what stands before the text, so
    // only there does the start column count: start 9 and column 4 give 12.
    int column(int inside, int column) const { return inside <= 1 ? motion.column + column - 1 : column; }
};

// The offset of the first byte that does not belong to a UTF-8 character; none when all do.
std::optional<size_t> firstInvalidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the length: 0xE4 is 1110 0100, so three bytes. A
        // continuation byte in lead position matches no pattern and gives 0.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // 0xC0 and 0xC1 could only start overlong forms, leads above 0xF4 lie beyond U+10FFFF, and
        // a character cut off by the end of the text is invalid too. The last test also bounds the
        // reads of the loop below.
        if (length == 0 || c == 0xC0 || c == 0xC1 || c > 0xF4 || i + length > text.size()) return i;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return i;
        }
        i += length;
    }
    return std::nullopt;
}

// The encoding a text that is not UTF-8 most likely has, as an author knows it.
std::string encodingGuess(std::string_view text) {
    // Without a byte order mark, more than a quarter of zero bytes decides: Latin letters in
    // UTF-16 have one in every second byte, so 5 in 10, and 5 * 4 > 10.
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") ||
        std::count(text.begin(), text.end(), '\0') * 4 > static_cast<std::ptrdiff_t>(text.size())) {
        return "UTF-16 (Unicode)";
    }
    // GBK and GB18030 write each Chinese character as a lead byte 0x81..0xFE and a trail byte
    // 0x40..0xFE other than 0x7F.
    size_t pairs = 0;
    size_t strays = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) continue;
        const auto trail = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c >= 0x81 && c <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F) {
            ++pairs;
            ++i;
        } else {
            ++strays;
        }
    }
    // Up to one stray for ten pairs is tolerated: 20 pairs with 2 strays still pass, with 3 they
    // do not.
    if (pairs > 0 && strays * 10 <= pairs) return "GBK or GB18030, the Chinese encoding of Windows";
    return "an 8-bit encoding such as Windows-1252 or Latin-1";
}

struct OpenTag {
    std::string name;
    size_t offset;  // of its "<"
};

// The element left open that makes the markup up to `errorOffset` fail: the open element that an
// end tag of another name meets, or the innermost one still open at the end. Comments, CDATA
// sections, declarations and empty-element tags are passed over.
std::optional<OpenTag> unclosedTag(std::string_view markup, size_t errorOffset) {
    // A stack of the start tags not yet closed. With data and motion open, an end tag for data
    // meets motion on top, so motion is returned.
    std::vector<OpenTag> open;
    const auto nameAt = [&](size_t from) {
        size_t end = from;
        while (end < markup.size() && !std::isspace(static_cast<unsigned char>(markup[end])) && markup[end] != '>' &&
               markup[end] != '/')
            ++end;
        return std::string(markup.substr(from, end - from));
    };
    // Only tags that begin at or before the error offset count; the + 1 keeps a "<" that stands
    // exactly there.
    const size_t stop = std::min(markup.size(), errorOffset + 1);
    for (size_t i = markup.find('<'); i != std::string_view::npos && i < stop; i = markup.find('<', i + 1)) {
        const std::string_view rest = markup.substr(i);
        const auto skipTo = [&](std::string_view end) {
            const size_t found = markup.find(end, i);
            return found == std::string_view::npos ? markup.size() : found;
        };
        if (rest.starts_with("<!--")) {
            i = skipTo("-->");
        } else if (rest.starts_with("<![CDATA[")) {
            i = skipTo("]]>");
        } else if (rest.starts_with("<?") || rest.starts_with("<!")) {
            i = skipTo(">");
        } else if (rest.starts_with("</")) {
            const std::string name = nameAt(i + 2);
            // An end tag with nothing open is a different mistake, one that no start tag explains.
            if (open.empty()) return std::nullopt;
            if (open.back().name != name) return open.back();
            open.pop_back();
        } else {
            const size_t end = skipTo(">");
            if (end == markup.size()) return std::nullopt;
            const std::string name = nameAt(i + 1);
            if (name.empty()) return std::nullopt;  // a bare "<": not an element
            if (markup[end - 1] != '/') open.push_back({name, i});
            i = end;
        }
    }
    // An element still open is to blame only if the error lies at the end of the text. After an
    // error further up, elements may be open simply because their end tags come later.
    if (errorOffset + 1 >= markup.size() && !open.empty()) return open.back();
    return std::nullopt;
}

// Places the start tag of a motion whose name begins at `nameOffset`, and its attributes.
void placeTag(platform::LineIndex& lines, std::string_view markup, size_t nameOffset,
              StoryReading::MotionReading& read) {
    read.tagLine = lines.lineOf(nameOffset - 1);
    read.tagColumn = lines.columnOf(nameOffset - 1);
    size_t i = nameOffset;
    const auto space = [&] { return i < markup.size() && std::isspace(static_cast<unsigned char>(markup[i])); };
    while (i < markup.size() && !space() && markup[i] != '>' && markup[i] != '/') ++i;
    while (i < markup.size()) {
        while (space()) ++i;
        if (i >= markup.size() || markup[i] == '>' || markup[i] == '/') return;
        const size_t begin = i;
        while (i < markup.size() && !space() && markup[i] != '=' && markup[i] != '>') ++i;
        read.attributes.push_back(
            {std::string(markup.substr(begin, i - begin)), lines.lineOf(begin), lines.columnOf(begin)});
        while (space()) ++i;
        if (i < markup.size() && markup[i] == '=') ++i;
        while (space()) ++i;
        // A quoted value is skipped as a whole, so that a blank, "/" or ">" inside it neither ends
        // the tag nor starts another attribute.
        if (i < markup.size() && (markup[i] == '"' || markup[i] == '\'')) {
            const size_t close = markup.find(markup[i], i + 1);
            if (close == std::string_view::npos) return;
            i = close + 1;
        }
    }
}

}  // namespace

std::string StoryReading::readDocument(const std::string& path) {
    const std::vector<uint8_t> bytes = platform::FileSystem::readWholeFile(path, MAX_DOCUMENT_BYTES);
    return std::string(bytes.begin(), bytes.end());
}

StoryFinding StoryReading::unreadableFile(const std::string& shownPath, const std::string& path,
                                          const platform::FileError& error) {
    std::error_code failed;
    std::string why = error.reason();
    if (!std::filesystem::exists(path, failed))
        why = "missing: the story document";
    else if (!std::filesystem::is_regular_file(path, failed))
        why = "not a file";
    return StoryFinding{shownPath, 0, 0, StoryFinding::Severity::Error, why.empty() ? error.what() : why};
}

std::optional<StoryFinding> StoryReading::unreadableDocument(const std::string& path,
                                                             const platform::XmlDocument& document) {
    auto unreadable = [&](int line, int column, std::string message) {
        return StoryFinding{path, line, column, StoryFinding::Severity::Error, std::move(message)};
    };
    const std::string& markup = document.markup;
    // Encoding comes before the parse, so that a file in another encoding is reported as such and
    // not as whatever syntax error its bytes lead to.
    if (const std::optional<size_t> bad = firstInvalidUtf8(markup)) {
        platform::LineIndex lines(markup);
        return unreadable(lines.lineOf(*bad), lines.columnOf(*bad),
                          "the story is not saved in UTF-8 (it looks like " + encodingGuess(markup) +
                              "): open Main.xml in a text editor and save it again with the encoding UTF-8");
    }
    const pugi::xml_document* tree = nullptr;
    try {
        tree = &document.document();
    } catch (const platform::XmlParseError& error) {
        platform::LineIndex lines(markup);
        const size_t offset = lines.offsetOf(error.line(), error.column());
        // Tried first because it points at what to mend: the start tag left open, which may lie
        // far above the place where the parser gave up.
        if (const std::optional<OpenTag> open = unclosedTag(markup, offset)) {
            return unreadable(lines.lineOf(open->offset), lines.columnOf(open->offset),
                              "<" + open->name + "> is never closed: add </" + open->name + "> where it ends");
        }
        std::string message = "the story is not well-formed XML: " + error.description();
        // For empty markup size() - 1 wraps to the largest value, min picks the offset, and rfind
        // finds nothing.
        const size_t lessThan = markup.rfind('<', std::min(offset, markup.size() - 1));
        // A bare "<" is suspected only when one stands on the line of the error and the parser
        // complained of a tag. A mismatch is left out, as it concerns a start and an end tag that
        // were both read as tags.
        const bool bareLessThan = lessThan != std::string::npos && lines.lineOf(lessThan) == error.line() &&
                                  error.description().find("tag") != std::string::npos &&
                                  error.description().find("mismatch") == std::string::npos;
        if (bareLessThan) {
            return unreadable(lines.lineOf(lessThan), lines.columnOf(lessThan),
                              message +
                                  "; a < in a motion is written &lt; (if (a &lt; b)), or the motion's text is "
                                  "wrapped in <![CDATA[ ... ]]>");
        }
        return unreadable(error.line(), lines.columnOf(offset), message);
    }
    const pugi::xml_node root = tree->document_element();
    if (std::string_view(root.name()) != "data") {
        platform::LineIndex lines(markup);
        return unreadable(lines.lineOf(static_cast<size_t>(std::max<ptrdiff_t>(root.offset_debug(), 0))), 0,
                          std::string("the root element is <") + root.name() + ">; a story's root element is <data>");
    }
    return std::nullopt;
}

StoryReading StoryReading::read(std::string path, std::string markup, platform::ScriptEngine& evaluator) {
    StoryReading reading;
    reading._path = std::move(path);
    const platform::XmlDocumentPtr document = platform::XmlDocument::make(std::move(markup));
    reading._unreadable = unreadableDocument(reading._path, *document);
    // Leaves with _document null and no motions. Past this point the root is known to be the data
    // element, which the loops below rely on.
    if (reading._unreadable) return reading;
    const pugi::xml_node root = document->document().document_element();
    platform::LineIndex lines(document->markup);
    const auto lineOf = [&lines](ptrdiff_t offset) {
        return lines.lineOf(static_cast<size_t>(std::max<ptrdiff_t>(offset, 0)));
    };
    reading._document = document;
    reading._identity = StoryIdentity::of(*document);
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || std::string_view(child.name()) == "motion") continue;
        reading._ignored.push_back(
            StoryFinding{reading._path, lineOf(child.offset_debug()), 0, StoryFinding::Severity::Warning,
                         std::string("<") + child.name() +
                             "> is not a motion: the runner reads only the <motion> elements of <data>"});
    }

    const std::shared_ptr<const ScriptManager::MotionList> motions =
        ScriptManager::readMotions(reading._path, *document);
    reading._motions.reserve(motions->size());
    // The elements are walked in step with the motion list to pair each motion with its start tag,
    // which relies on both being in document order. Should the elements run out, the tag's line
    // and column stay 0.
    pugi::xml_node element = root.child("motion");
    for (size_t index = 0; index < motions->size(); ++index) {
        MotionReading read{(*motions)[index], 0, 0, {}, std::nullopt, std::nullopt, {}, {}, {}, {}, {}, {}, {}};
        if (element) {
            // pugixml's offset_debug() of an element points at its name; the floor of 1 keeps
            // placeTag's step back to the "<" from wrapping below 0.
            placeTag(lines, document->markup, static_cast<size_t>(std::max<ptrdiff_t>(element.offset_debug(), 1)),
                     read);
            element = element.next_sibling("motion");
        }
        // Refers to the motion inside read, so read may be moved into the list only after the last
        // position is converted.
        const Placement at{read.motion};
        try {
            // A ScriptError from here leaves the motion without calls, names or labels, since they
            // are taken over only after compile() has returned.
            platform::ScriptPrepass::Result prepared =
                evaluator.compile(read.motion.text, platform::ScriptSource{reading._path, static_cast<int>(index)});
            for (platform::ScriptPrepass::CallSite& call : prepared.calls) {
                for (std::optional<TextPlace>& place : call.textPlaces) {
                    if (!place) continue;
                    place->column = at.column(place->line, place->column);
                    place->line = at.line(place->line);
                }
                read.calls.push_back(Call{std::move(call.name), at.line(call.line), at.column(call.line, call.column),
                                          std::move(call.arguments), call.unconditional, call.insideFunction,
                                          std::move(call.textPlaces)});
            }
            for (platform::ScriptPrepass::CaseLabel& label : prepared.caseLabels) {
                read.caseLabels.push_back(CaseLabel{std::move(label.subject), at.line(label.line),
                                                    at.column(label.line, label.column), std::move(label.literal)});
            }
            for (NameUse& use : prepared.names) {
                use.column = at.column(use.line, use.column);
                use.line = at.line(use.line);
            }
            for (Comparison& comparison : prepared.comparisons) {
                comparison.column = at.column(comparison.line, comparison.column);
                comparison.line = at.line(comparison.line);
            }
            read.names = std::move(prepared.names);
            read.comparisons = std::move(prepared.comparisons);
            read.defaultSubjects = std::move(prepared.defaultSubjects);
            read.declaredFunctions = std::move(prepared.hoistedNames);
            read.variableNames = std::move(prepared.variableNames);
        } catch (const platform::ScriptError& error) {
            read.compileError = error.placedAt(read.motion.line);
            if (auto hint = platform::ScriptPrepass::findSyntaxHint(read.motion.text)) {
                hint->column = at.column(hint->line, hint->column);
                hint->line = at.line(hint->line);
                read.syntaxHint = std::move(hint);
            }
        }
        reading._motions.push_back(std::move(read));
    }
    return reading;
}

std::vector<std::string> StoryReading::literalAssets(size_t from, size_t count, StoryCommands::Asset kind) const {
    std::vector<std::string> paths;
    std::unordered_set<std::string> seen;
    // count is capped before the addition, so the largest size_t can mean "to the end" without
    // wrapping: with 5 motions and from 3, min(5, 3 + 5) is 5. A from past the last motion gives
    // an empty range.
    const size_t end = std::min(_motions.size(), from + std::min(count, _motions.size()));
    for (size_t index = from; index < end; ++index) {
        for (const Call& call : _motions[index].calls) {
            std::optional<std::string> path = StoryCommands::literalAsset(call.name, call.arguments, kind);
            if (path && seen.insert(*path).second) paths.push_back(std::move(*path));
        }
    }
    return paths;
}

}  // namespace engine
