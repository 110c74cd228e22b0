/*
 * Turns the single-line text input into a larger, wrapping one by overriding its defaults after
 * the base steps.
 */
#include "ui/components/TextArea.h"

namespace ui {

const platform::ClassInfo& TextArea::staticClassInfo() {
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo i("ui.components::TextArea", &TextInput::staticClassInfo());
        platform::ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

TextArea::TextArea(std::string text, platform::MapPtr dataSource) : TextInput(std::move(text), std::move(dataSource)) {}

void TextArea::preinitialize() {
    TextInput::preinitialize();
    _width = 300;
    _height = 200;
}

void TextArea::initialize() {
    TextInput::initialize();
    // Has to follow the base step, which sets "L". Unlike setContentAlign(), setAlign() also makes
    // the paragraphs left-aligned.
    setAlign("TL");
    setAutoSize(false);
    setWordWrap(true);
    setMultiline(true);
}

}  // namespace ui
