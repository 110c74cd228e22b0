/*
 * Turns the attributes of a story's root element into settled option values and collects
 * complaints beside them. Reading does not fail on a bad value: the field keeps its default and a
 * sentence goes into the problems, so a caller can use the options and report the complaints
 * separately. The list of known root attributes is built from the list of options, and names
 * outside it are collected as unknown.
 */
#include "engine/StoryOptions.h"

#include "platform/core/XmlDocument.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <string_view>

namespace engine {

const std::vector<std::string>& StoryOptions::ATTRIBUTES() {
    static const std::vector<std::string> names = {"slots", "autosave", "rollback", "settings", "quickmenu"};
    return names;
}

const std::vector<std::string>& StoryOptions::ROOT_ATTRIBUTES() {
    // Built once, on the first call, with the four identity attributes ahead of the option names.
    // A new option added to ATTRIBUTES() is thereby known here too.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all = {"title", "id", "version", "icon"};
        all.insert(all.end(), ATTRIBUTES().begin(), ATTRIBUTES().end());
        return all;
    }();
    return names;
}

namespace {

// "true" or "false"; anything else is a problem and reads as false.
bool flag(const pugi::xml_node& root, const char* name, std::vector<std::string>& problems) {
    const pugi::xml_attribute attribute = root.attribute(name);
    // An absent attribute is the ordinary case, so it gives false without a complaint.
    if (!attribute) return false;
    const std::string_view value = attribute.value();
    if (value == "true") return true;
    if (value != "false")
        problems.push_back(std::string(name) + "=\"" + std::string(value) +
                           "\" is neither \"true\" nor \"false\"; the story plays without it");
    return false;
}

}  // namespace

StoryOptions StoryOptions::of(const platform::XmlDocument& document) {
    StoryOptions options;
    const pugi::xml_document* tree = nullptr;
    try {
        tree = &document.document();
    } catch (const std::exception&) {
        return options;
    }
    const pugi::xml_node root = tree->document_element();
    if (std::string_view(root.name()) != "data") return options;

    if (const pugi::xml_attribute slots = root.attribute("slots")) {
        const std::string_view text = slots.value();
        int n = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
        // The whole text has to be the number: "12" is accepted, while "12 slots" stops early and
        // "" fails to parse. The range test then refuses "1" and "100". Whatever is refused leaves
        // slots at 1.
        if (error == std::errc() && end == text.data() + text.size() && n >= MIN_SLOTS && n <= MAX_SLOTS)
            options.slots = n;
        else
            options.problems.push_back("slots=\"" + std::string(text) + "\" is not a number of slots from " +
                                       std::to_string(MIN_SLOTS) + " to " + std::to_string(MAX_SLOTS) +
                                       "; the story keeps one saved game");
    }
    options.autosave = flag(root, "autosave", options.problems);
    options.rollback = flag(root, "rollback", options.problems);
    options.settings = flag(root, "settings", options.problems);
    options.quickMenu = flag(root, "quickmenu", options.problems);
    for (const pugi::xml_attribute& attribute : root.attributes()) {
        const std::vector<std::string>& known = ROOT_ATTRIBUTES();
        if (std::find(known.begin(), known.end(), attribute.name()) == known.end())
            options.unknownAttributes.emplace_back(attribute.name());
    }
    return options;
}

}  // namespace engine
