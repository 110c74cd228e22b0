#include "engine/view/ErrorPanel.h"

#include "platform/core/Value.h"
#include "platform/display/Bitmap.h"
#include "platform/display/PixelData.h"

#include <filesystem>

namespace engine {

namespace {

// Line `line` (1-based) of `text`, without its end and the indent; "" past the end.
std::string lineOf(const std::string& text, int line) {
    size_t start = 0;
    for (int i = 1; i < line && start != std::string::npos; ++i) {
        start = text.find('\n', start);
        if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos || start >= text.size()) return {};
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
    while (end > start && (text[end - 1] == '\r' || text[end - 1] == ' ')) --end;
    return text.substr(start, end - start);
}

}  // namespace

const platform::ClassInfo& ErrorPanel::staticClassInfo() {
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo i("engine.view::ErrorPanel", &ui::Page::staticClassInfo());
        platform::ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

ErrorPanel::ErrorPanel(platform::MapPtr dataSource) : ui::Page(std::move(dataSource)) {
    // Taken off when its fault is over and put up again for the next one, so never emptied.
    destroyOnRemove = false;
}

void ErrorPanel::createChildren() {
    // A dark veil, stretched over the whole page. Only the buttons take clicks: a click anywhere
    // else reaches the story beneath, which moves on as it would without the panel.
    _bgSkin = std::make_shared<platform::Bitmap>(platform::PixelData::make(100, 100, 0xFF200000));
    _bgSkin->setAlpha(0.8);
    ui::Page::createChildren();
    setMouseEnabled(false);

    _body = ui::Component::create<ui::TextArea>();
    _body->setPercentLeft(0.05);
    _body->setPercentRight(0.05);
    _body->setPercentTop(0.05);
    _body->setPercentHeight(0.3);
    _body->setSelectable(false);
    _body->setType("dynamic");
    _body->setColor(0xFFFFFF);
    _body->setMouseEnabled(false);
    _body->setMouseChildren(false);
    addChild(_body);

    // At the left, clear of the places a player clicks to move the story on.
    _buttons = ui::Component::create<OptionsPanel>();
    _buttons->setPercentLeft(0.05);
    _buttons->setPercentTop(0.37);
    _buttons->setPercentHeight(0.3);
    _buttons->setPercentWidth(0.3);
    addChild(_buttons);
}

void ErrorPanel::initialize() {
    ui::Page::initialize();
    _buttons->addEventListener(
        OptionsPanel::SELECT, [this](platform::Event& e) { dispatchEvent(e.shared_from_this()); }, weak_from_this());
}

void ErrorPanel::show(const Fault& fault, bool canReload) {
    std::string place = std::filesystem::path(fault.file).filename().string();
    // Appended piece by piece: a ":" + number temporary trips a false -Wrestrict of GCC 12 in Release.
    if (fault.line > 0) place.append(":").append(std::to_string(fault.line));
    if (fault.line > 0 && fault.column > 0) place.append(":").append(std::to_string(fault.column));
    std::string text = place;
    if (!fault.source.empty()) text.append("    ").append(fault.source);
    text += "\n" + fault.message;
    _body->setText(text);
    _buttons->showOptions(canReload ? platform::Array::make({GO_ON, RELOAD}) : platform::Array::make({GO_ON}));
    setVisible(true);
}

ErrorPanel::Fault ErrorPanel::Fault::of(const platform::Value& fields) {
    return Fault{fields.get("file").toString(), static_cast<int>(fields.get("line").toNumber()),
                 static_cast<int>(fields.get("col").toNumber()), fields.get("message").toString(),
                 fields.get("source").toString()};
}

std::string ErrorPanel::sourceOf(const std::string& markup, int line) {
    std::string source;
    // A motion's first line may hold its start tag alone; its statements follow. A motion on one
    // line is its own source.
    for (int at = line; at > 0 && at < line + 3 && source.empty(); ++at) {
        source = lineOf(markup, at);
        if (source.starts_with('<') && source.find('>') + 1 == source.size()) source.clear();
    }
    return source;
}

std::string ErrorPanel::text() const { return _body->text(); }

}  // namespace engine
