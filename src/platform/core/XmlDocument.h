#pragma once

#include "platform/core/Value.h"
#include "platform/core/XmlParseError.h"

#include <memory>
#include <string>

namespace pugi {
class xml_document;
}

namespace platform {

// An XML document, kept as its markup text. parse() checks the text and keeps the parsed tree,
// so the story runner and the loader read elements without parsing twice.
class XmlDocument {
public:
    static XmlDocumentPtr make(std::string markup) { return std::make_shared<XmlDocument>(std::move(markup)); }
    // Throws XmlParseError ("XML parse error at line L, column C: <description>") for text that
    // is not well-formed XML.
    static XmlDocumentPtr parse(std::string markup);
    explicit XmlDocument(std::string m) : markup(std::move(m)) {}
    std::string markup;

    // The tree of `markup`, parsed on first use and again after `markup` changed; throws as
    // parse() does.
    const pugi::xml_document& document() const;

private:
    mutable std::shared_ptr<pugi::xml_document> _document;
    mutable std::string _parsedMarkup;  // the text _document was parsed from
};

}  // namespace platform
