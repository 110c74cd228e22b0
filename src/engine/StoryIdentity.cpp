/*
 * Reads the game-wide attributes off a story document's root element and judges the form of its
 * id. The lookup by path reads the text, wraps it in a document and hands it to the lookup by
 * document, so both follow one set of rules. A failure at any stage yields an empty identity
 * instead of an exception.
 */
#include "engine/StoryIdentity.h"

#include "engine/check/StoryReading.h"
#include "platform/core/LineIndex.h"
#include "platform/core/XmlDocument.h"
#include "platform/fs/FileSystem.h"

#include <pugixml.hpp>

namespace engine {

bool StoryIdentity::isValidId(std::string_view id) {
    if (id.empty() || id.size() > MAX_ID_LENGTH) return false;
    // Plain ranges rather than std::isalnum, so the answer does not depend on the locale and bytes
    // of accented letters are refused.
    auto alphanumeric = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    if (!alphanumeric(id.front())) return false;
    for (const char c : id)
        if (!alphanumeric(c) && c != '.' && c != '-' && c != '_') return false;
    return true;
}

StoryIdentity StoryIdentity::of(const platform::XmlDocument& document) {
    StoryIdentity identity;
    const pugi::xml_document* tree = nullptr;
    try {
        tree = &document.document();
    } catch (const std::exception&) {
        return identity;
    }
    const pugi::xml_node root = tree->document_element();
    if (std::string_view(root.name()) != "data") return identity;
    identity.title = root.attribute("title").value();
    identity.id = root.attribute("id").value();
    identity.version = root.attribute("version").value();
    identity.icon = root.attribute("icon").value();
    // A negative offset counts as 0 before the cast, which would otherwise turn it into a huge
    // position.
    identity.line =
        platform::LineIndex(document.markup).lineOf(static_cast<size_t>(std::max<ptrdiff_t>(root.offset_debug(), 0)));
    return identity;
}

StoryIdentity StoryIdentity::ofFile(const std::string& path) {
    std::string markup;
    try {
        markup = StoryReading::readDocument(path);
    } catch (const platform::FileError&) {
        return {};  // whoever reads the story next says why it cannot be read
    }
    return of(*platform::XmlDocument::make(std::move(markup)));
}

}  // namespace engine
