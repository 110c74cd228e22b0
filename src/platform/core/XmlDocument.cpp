/*
 * Parses markup with pugixml and caches the tree next to the text it came from, reparsing when the
 * two differ.
 */
#include "platform/core/XmlDocument.h"

#include "platform/core/LineIndex.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace platform {

XmlDocumentPtr XmlDocument::parse(std::string markup) {
    auto document = make(std::move(markup));
    // Called for its check: malformed text throws before the caller gets a document.
    document->document();
    return document;
}

const pugi::xml_document& XmlDocument::document() const {
    if (!_document || _parsedMarkup != markup) {
        auto parsed = std::make_shared<pugi::xml_document>();
        const pugi::xml_parse_result result =
            parsed->load_buffer(markup.data(), markup.size(), pugi::parse_default, pugi::encoding_utf8);
        if (!result) {
            const LineIndex lines(markup);
            const auto offset = static_cast<size_t>(std::max<ptrdiff_t>(result.offset, 0));
            throw XmlParseError(lines.lineOf(offset), lines.byteColumnOf(offset), result.description());
        }
        // Reached only on success, so a failed parse leaves the cache untouched. Replacing the
        // tree can invalidate references returned earlier.
        _document = std::move(parsed);
        _parsedMarkup = markup;
    }
    return *_document;
}

}  // namespace platform
