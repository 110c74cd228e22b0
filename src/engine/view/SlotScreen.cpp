/*
 * Shows save slots in a grid, a page at a time, and reports the chosen one with SELECT.
 * createChildren() makes a fixed set of cells once; show() and turnPage() set the page and have
 * fill() put its slots into those cells. slotInCell() maps a cell to its slot for both fill() and
 * choose(), so a click reports the slot that the cell displays. fill() ends in calcSize() because
 * the scale of a picture depends on the pixels just set.
 */
#include "engine/view/SlotScreen.h"

#include "app/events/GameEvent.h"
#include "platform/display/PixelData.h"
#include "platform/events/PointerEvent.h"

#include <algorithm>

namespace engine {

namespace {

constexpr uint32_t VEIL = 0xFF101828;

}  // namespace

const platform::ClassInfo& SlotScreen::staticClassInfo() {
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo i("engine.view::SlotScreen", &ui::Page::staticClassInfo());
        platform::ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

SlotScreen::SlotScreen(platform::MapPtr dataSource)
    : ui::Page(std::move(dataSource)),
      _title(ui::Component::create<ui::Label>()),
      _pageLabel(ui::Component::create<ui::Label>()),
      _previous(ui::Component::create<ui::Button>(PREVIOUS)),
      _next(ui::Component::create<ui::Button>(NEXT)),
      _back(ui::Component::create<ui::Button>(BACK)) {}

std::string SlotScreen::captionOf(const SaveSlots::Slot& slot) {
    const std::string number = SaveSlots::label(slot.number) + "  ";
    if (!slot.used) return number + EMPTY;
    std::string date = SaveSlots::dateText(slot.savedAt);
    return number + (date.empty() ? "" : date) + "\n" + slot.line;
}

void SlotScreen::createChildren() {
    _bgSkin = std::make_shared<platform::Bitmap>(platform::PixelData::make(100, 100, VEIL));
    ui::Page::createChildren();
    for (const ui::LabelPtr& label : {_title, _pageLabel}) {
        label->setColor(0xFFFFFF);
        label->setAlign("C");
        addChild(label);
    }
    std::vector<ui::ButtonPtr> order;
    for (int i = 0; i < SLOTS_PER_PAGE; ++i) {
        ui::ButtonPtr cell = ui::Component::create<ui::Button>();
        auto picture = std::make_shared<platform::Bitmap>(nullptr, true);
        // Keeps the picture from taking the clicks meant for the cell under it.
        picture->setMouseEnabled(false);
        cell->addChild(picture);
        addChild(cell);
        _cells.push_back(cell);
        _pictures.push_back(std::move(picture));
        order.push_back(std::move(cell));
    }
    for (const ui::ButtonPtr& button : {_previous, _next, _back}) {
        addChild(button);
        order.push_back(button);
    }
    _focus.setButtons(std::move(order));
}

void SlotScreen::initialize() {
    ui::Page::initialize();
    // The veil takes the clicks beside the buttons.
    setMouseEnabled(true);
    const std::weak_ptr<void> self = weak_from_this();
    // The handler holds the cell's place, not a slot, so it stays right when the page or the list
    // changes: choose() looks the slot up at the click.
    for (size_t i = 0; i < _cells.size(); ++i)
        _cells[i]->addEventListener(
            platform::PointerEvent::CLICK, [this, i](platform::Event&) { choose(static_cast<int>(i)); }, self);
    _previous->addEventListener(
        platform::PointerEvent::CLICK, [this](platform::Event&) { turnPage(-1); }, self);
    _next->addEventListener(
        platform::PointerEvent::CLICK, [this](platform::Event&) { turnPage(1); }, self);
    _back->addEventListener(
        platform::PointerEvent::CLICK,
        [this](platform::Event&) { dispatchEvent(std::make_shared<platform::Event>(CLOSE)); }, self);
}

void SlotScreen::show(Mode mode, std::vector<SaveSlots::Slot> slots, int page) {
    _mode = mode;
    _slots = std::move(slots);
    // Needs the new _slots in place, as pageCount() counts them. Pages count from 0, so page 5 of
    // a list that fills 3 pages becomes 2.
    _page = std::clamp(page, 0, pageCount() - 1);
    _title->setText(mode == Mode::SAVE ? "保存" : "读取");
    _focus.clear();
    fill();
}

int SlotScreen::pageCount() const {
    // Rounds up: if a page held 6, 13 slots would give (13 + 5) / 6 = 3. An empty list still
    // counts as one page, which keeps the upper bound of the clamps at 0 and the label at "1 / 1".
    return std::max(1, static_cast<int>((_slots.size() + SLOTS_PER_PAGE - 1) / SLOTS_PER_PAGE));
}

void SlotScreen::turnPage(int delta) {
    const int next = std::clamp(_page + delta, 0, pageCount() - 1);
    if (next == _page) return;
    _page = next;
    fill();
}

const SaveSlots::Slot* SlotScreen::slotInCell(int cell) const {
    const size_t at = static_cast<size_t>(_page * SLOTS_PER_PAGE + cell);
    // The range checks come first, so a negative cell never reaches _slots. The pointer holds only
    // until show() replaces the list.
    return cell >= 0 && cell < SLOTS_PER_PAGE && at < _slots.size() ? &_slots[at] : nullptr;
}

void SlotScreen::choose(int cell) {
    const SaveSlots::Slot* slot = slotInCell(cell);
    // fill() disables empty cells when loading too, but this test also covers calls that do not
    // come from a button. When saving, an empty slot is a valid choice.
    if (!slot || (_mode == Mode::LOAD && !slot->used)) return;
    dispatchEvent(
        std::make_shared<app::GameEvent>(SELECT, platform::Value(platform::Map::make({{"slot", slot->number}}))));
}

void SlotScreen::fill() {
    for (int i = 0; i < SLOTS_PER_PAGE; ++i) {
        const SaveSlots::Slot* slot = slotInCell(i);
        const ui::ButtonPtr& cell = _cells[static_cast<size_t>(i)];
        cell->setVisible(slot != nullptr);
        if (!slot) continue;
        cell->setText(captionOf(*slot));
        cell->setDisabled(_mode == Mode::LOAD && !slot->used);
        _pictures[static_cast<size_t>(i)]->setPixelData(slot->thumbnail);
    }
    _pageLabel->setText(std::to_string(_page + 1) + " / " + std::to_string(pageCount()));
    _previous->setDisabled(_page == 0);
    _next->setDisabled(_page + 1 >= pageCount());
    calcSize();
}

void SlotScreen::calcSize() {
    ui::Page::calcSize();
    const double w = width(), h = height();
    _title->setWidth(w);
    _title->setHeight(0.1 * h);
    _title->setX(0);
    _title->setY(0.02 * h);
    // The grid between the title and the row of buttons below it.
    const double gap = 0.02 * w;
    const double gridTop = 0.13 * h, gridBottom = 0.84 * h;
    // The cells and the gaps between them fill 0.9 * w, so after the left margin of 0.05 * w the
    // last column ends at 0.95 * w, in line with _back.
    const double cellW = (0.9 * w - (COLUMNS - 1) * gap) / COLUMNS;
    const double cellH = (gridBottom - gridTop - (ROWS - 1) * gap) / ROWS;
    for (int i = 0; i < SLOTS_PER_PAGE; ++i) {
        const ui::ButtonPtr& cell = _cells[static_cast<size_t>(i)];
        const int column = i % COLUMNS, row = i / COLUMNS;
        cell->setWidth(cellW);
        cell->setHeight(cellH);
        cell->setX(0.05 * w + column * (cellW + gap));
        cell->setY(gridTop + row * (cellH + gap));
        // The picture fills the cell's upper part, the caption stays below it.
        const auto& picture = _pictures[static_cast<size_t>(i)];
        const double pictureH = 0.55 * cellH;
        // The width follows from the height by the thumbnail's proportions, capped so that at
        // least 4 stays free on either side.
        const double pictureW =
            std::min(cellW - 8, pictureH * SaveSlots::THUMBNAIL_WIDTH / SaveSlots::THUMBNAIL_HEIGHT);
        // Without pixels there is nothing to scale, and a width of 0 would be a division by zero.
        // The two scales are set apart, so pixels of any size fill the same box.
        if (const auto& pixels = picture->pixelData(); pixels && pixels->width() > 0) {
            picture->setScaleX(pictureW / pixels->width());
            picture->setScaleY(pictureH / pixels->height());
        }
        picture->setX((cellW - pictureW) / 2);
        picture->setY(4);
        if (cell->label()) cell->label()->setCenterY(0.28 * cellH);
    }
    const double buttonW = 0.16 * w, buttonH = 0.08 * h, buttonY = 0.88 * h;
    // With w = 1000 the gap is 20 and a button 160 wide: _previous starts at 50, _next at 230, the
    // page label at 410 and _back at 790.
    for (const auto& [button, x] : {std::pair{_previous, 0.05 * w}, std::pair{_next, 0.05 * w + buttonW + gap},
                                    std::pair{_back, 0.95 * w - buttonW}}) {
        button->setWidth(buttonW);
        button->setHeight(buttonH);
        button->setX(x);
        button->setY(buttonY);
    }
    _pageLabel->setWidth(buttonW);
    _pageLabel->setHeight(buttonH);
    _pageLabel->setX(0.05 * w + 2 * (buttonW + gap));
    _pageLabel->setY(buttonY);
    _focus.refresh();
}

}  // namespace engine
