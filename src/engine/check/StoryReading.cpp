#include "engine/check/StoryReading.h"

#include "platform/core/LineIndex.h"

#include <pugixml.hpp>

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace engine {

namespace {

// A position inside a motion's text as a position in the document.
struct Placement {
    const ScriptManager::Motion& motion;
    int line(int inside) const { return motion.line + std::max(inside, 1) - 1; }
    int column(int inside, int column) const { return inside <= 1 ? motion.column + column - 1 : column; }
};

}  // namespace

StoryReading StoryReading::read(std::string path, std::string markup, platform::ScriptEngine& evaluator) {
    StoryReading reading;
    reading._path = std::move(path);
    auto unreadable = [&](int line, int column, std::string message) {
        reading._unreadable =
            StoryFinding{reading._path, line, column, StoryFinding::Severity::Error, std::move(message)};
        return reading;
    };

    const platform::XmlDocumentPtr document = platform::XmlDocument::make(std::move(markup));
    const pugi::xml_document* tree = nullptr;
    try {
        tree = &document->document();
    } catch (const platform::XmlParseError& error) {
        return unreadable(error.line(), error.column(), "the story is not well-formed XML: " + error.description());
    }
    const pugi::xml_node root = tree->document_element();
    const platform::LineIndex lines(document->markup);
    const auto lineOf = [&lines](ptrdiff_t offset) {
        return lines.lineOf(static_cast<size_t>(std::max<ptrdiff_t>(offset, 0)));
    };
    if (std::string_view(root.name()) != "data") {
        return unreadable(lineOf(root.offset_debug()), 0,
                          std::string("the root element is <") + root.name() + ">; a story's root element is <data>");
    }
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
    for (size_t index = 0; index < motions->size(); ++index) {
        MotionReading read{(*motions)[index], std::nullopt, std::nullopt, {}, {}, {}, {}};
        const Placement at{read.motion};
        try {
            platform::ScriptPrepass::Result prepared =
                evaluator.compile(read.motion.text, platform::ScriptSource{reading._path, static_cast<int>(index)});
            for (platform::ScriptPrepass::CallSite& call : prepared.calls) {
                read.calls.push_back(Call{std::move(call.name), at.line(call.line), at.column(call.line, call.column),
                                          std::move(call.arguments)});
            }
            for (platform::ScriptPrepass::CaseLabel& label : prepared.caseLabels) {
                read.caseLabels.push_back(CaseLabel{std::move(label.subject), at.line(label.line),
                                                    at.column(label.line, label.column), std::move(label.literal)});
            }
            read.declaredFunctions = std::move(prepared.hoistedNames);
            read.variableNames = std::move(prepared.variableNames);
        } catch (const platform::ScriptError& error) {
            read.compileError = error.placedAt(read.motion.line);
            if (auto unsupported = platform::ScriptPrepass::findUnsupportedSyntax(read.motion.text)) {
                unsupported->column = at.column(unsupported->line, unsupported->column);
                unsupported->line = at.line(unsupported->line);
                read.unsupported = std::move(unsupported);
            }
        }
        reading._motions.push_back(std::move(read));
    }
    return reading;
}

std::vector<std::string> StoryReading::literalAssets(size_t from, size_t count, StoryCommands::Asset kind) const {
    std::vector<std::string> paths;
    std::unordered_set<std::string> seen;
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
