/*
 * Builds a modal question page and turns clicks on its two buttons into CONFIRM or CANCEL events
 * for the owner. The constructor makes the label and buttons, createChildren() adds them and hands
 * the buttons to the focus, and initialize() connects the clicks. After that, ask() can be called
 * for each new question: it sets the text, lays the page out again and resets the focus.
 */
#include "engine/view/ConfirmDialog.h"

#include "platform/display/Bitmap.h"
#include "platform/display/PixelData.h"
#include "platform/events/PointerEvent.h"
#include "ui/ZuvelUI.h"

namespace engine {

namespace {

constexpr const char* SKIN = "darkBlueRoundFlatSkin";

}  // namespace

const platform::ClassInfo& ConfirmDialog::staticClassInfo() {
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo i("engine.view::ConfirmDialog", &ui::Page::staticClassInfo());
        platform::ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

ConfirmDialog::ConfirmDialog(platform::MapPtr dataSource)
    : ui::Page(std::move(dataSource)),
      _box(ui::Component::create<ui::Label>()),
      _yes(ui::Component::create<ui::Button>(YES)),
      _no(ui::Component::create<ui::Button>(NO)) {}

void ConfirmDialog::createChildren() {
    _bgSkin = std::make_shared<platform::Bitmap>(platform::PixelData::make(100, 100, 0xFF000000));
    _bgSkin->setAlpha(0.6);
    ui::Page::createChildren();
    _box->setBgSkin(ui::ZuvelUI::getSkin(SKIN));
    _box->setColor(0xFFFFFF);
    _box->setAlign("C");
    _box->setWordWrap(true);
    _box->setMultiline(true);
    // The vector gives the label and the buttons one common pointer type to loop over.
    for (const platform::DisplayNodePtr& child : std::vector<platform::DisplayNodePtr>{_box, _yes, _no})
        addChild(child);
    // The order sets the focus indices: 0 is _yes and 1 is _no, which ask() relies on.
    _focus.setButtons({_yes, _no});
}

void ConfirmDialog::initialize() {
    ui::Page::initialize();
    // The veil takes the clicks beside the box, so nothing beneath sees them.
    setMouseEnabled(true);
    // The listeners capture a bare `this`, so they are tied to the page's lifetime through this
    // weak pointer.
    const std::weak_ptr<void> self = weak_from_this();
    _yes->addEventListener(
        platform::PointerEvent::CLICK,
        [this](platform::Event&) { dispatchEvent(std::make_shared<platform::Event>(CONFIRM)); }, self);
    _no->addEventListener(
        platform::PointerEvent::CLICK,
        [this](platform::Event&) { dispatchEvent(std::make_shared<platform::Event>(CANCEL)); }, self);
}

void ConfirmDialog::ask(const std::string& question) {
    _question = question;
    _box->setText(question);
    calcSize();
    _focus.focus(1);
}

// On a 1000 by 600 page the box is 500 by 150 at (250, 180). The buttons are 200 by 48 at y = 350,
// with x = 290 and x = 510: the 20 between them and the 20 below the box do not scale with the
// page.
void ConfirmDialog::calcSize() {
    ui::Page::calcSize();
    const double w = width(), h = height();
    const double boxW = 0.5 * w, boxH = 0.25 * h;
    const double buttonW = 0.2 * w, buttonH = 0.08 * h;
    _box->setWidth(boxW);
    _box->setHeight(boxH);
    _box->setX((w - boxW) / 2);
    _box->setY(0.3 * h);
    for (const auto& [button, column] : {std::pair{_yes, 0}, std::pair{_no, 1}}) {
        button->setWidth(buttonW);
        button->setHeight(buttonH);
        button->setX(w / 2 + (column == 0 ? -buttonW - 10 : 10));
        button->setY(0.3 * h + boxH + 20);
    }
    // Comes last, once the buttons have their new sizes and positions.
    _focus.refresh();
}

}  // namespace engine
