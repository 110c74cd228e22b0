#include "platform/core/XmlDocument.h"

#include <pugixml.hpp>

#include <stdexcept>
#include <string>

namespace platform {

XmlDocumentPtr XmlDocument::parse(std::string markup) {
    auto document = make(std::move(markup));
    document->document();
    return document;
}

const pugi::xml_document& XmlDocument::document() const {
    if (!_document || _parsedMarkup != markup) {
        auto parsed = std::make_shared<pugi::xml_document>();
        const pugi::xml_parse_result result = parsed->load_buffer(markup.data(), markup.size(), pugi::parse_default, pugi::encoding_utf8);
        if (!result) {
            throw std::runtime_error("XML parse error at offset " + std::to_string(result.offset) + ": " +
                                     result.description());
        }
        _document = std::move(parsed);
        _parsedMarkup = markup;
    }
    return *_document;
}

}  // namespace platform
