/*
 * Shows a copied backlog as bottom-aligned text in one label, scrolled by whole entries. Showing,
 * scrolling and layout all end in refill(), which rebuilds the text from the copy and the count of
 * entries hidden below. Presses and moves of the pointer become scroll steps, and the click that
 * follows is judged by whether the pointer was dragged. The label is made in createChildren(),
 * which must have run before show() is called.
 */
#include "engine/view/BacklogView.h"

#include "platform/display/Bitmap.h"
#include "platform/display/PixelData.h"
#include "platform/events/PointerEvent.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The column's share of the page's width and height, in its middle.
constexpr double COLUMN_SHARE = 0.8;

}  // namespace

const platform::ClassInfo& BacklogView::staticClassInfo() {
    // The initializer runs once, on the first call, so the class is registered a single time; the
    // inner static keeps the registered object alive.
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo i("engine.view::BacklogView", &ui::Page::staticClassInfo());
        platform::ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

BacklogView::BacklogView(platform::MapPtr dataSource) : ui::Page(std::move(dataSource)) {}

std::string BacklogView::lineOf(const Backlog::Entry& entry) {
    if (entry.choice) return "→ " + entry.text;
    return entry.name.empty() ? entry.text : entry.name + "：" + entry.text;
}

void BacklogView::createChildren() {
    // Opaque: the dialogue and the choices beneath would show through the lines.
    _bgSkin = std::make_shared<platform::Bitmap>(platform::PixelData::make(100, 100, 0xFF000000));
    ui::Page::createChildren();

    _column = ui::Component::create<ui::Label>();
    _column->setCenterX(0);
    _column->setCenterY(0);
    _column->setPercentWidth(COLUMN_SHARE);
    _column->setPercentHeight(COLUMN_SHARE);
    _column->setMultiline(true);
    _column->setWordWrap(true);
    _column->setSelectable(false);
    _column->setAlign("BL");
    _column->setColor(0xFFFFFF);
    addChild(_column);
}

void BacklogView::initialize() {
    ui::Page::initialize();
    setMouseEnabled(true);
    const std::weak_ptr<void> self = weak_from_this();
    addEventListener(
        platform::PointerEvent::PRESS, [this](platform::Event& e) { onPress(e); }, self);
    addEventListener(
        platform::PointerEvent::MOVE, [this](platform::Event& e) { onMove(e); }, self);
    addEventListener(
        platform::PointerEvent::CLICK, [this](platform::Event& e) { onClick(e); }, self);
    addEventListener(
        platform::PointerEvent::RELEASE_OUTSIDE, [this](platform::Event&) { _pressed = false; }, self);
}

void BacklogView::show(const Backlog& backlog) {
    _backlog = backlog;
    _fromEnd = 0;
    _pressed = false;
    refill();
}

void BacklogView::scrollBy(int entries) {
    // One entry must remain as the lowest shown: 10 entries allow 9 below it, and an empty backlog
    // allows 0.
    const int most = std::max(0, static_cast<int>(_backlog.size()) - 1);
    // _fromEnd counts away from the newest entry, so a positive step lowers it.
    const int next = std::clamp(_fromEnd - entries, 0, most);
    if (next == _fromEnd) return;
    _fromEnd = next;
    refill();
}

void BacklogView::calcSize() {
    ui::Page::calcSize();
    _column->calcSize();
    // How many entries fit depends on the column's height, so a new layout needs a new fill.
    refill();
}

void BacklogView::refill() {
    platform::TextField& field = *_column->textField;
    // The column's own format on the field, so the measures below are the ones it shows.
    _column->redraw();
    const double room = _column->height();
    const auto& entries = _backlog.entries();
    std::string shown;
    // With 10 entries and 3 hidden below, this starts at index 6. An empty backlog gives -1, which
    // skips the loop and leaves the text empty.
    const int lowest = static_cast<int>(entries.size()) - 1 - _fromEnd;
    for (int i = lowest; i >= 0; --i) {
        std::string candidate = lineOf(entries[static_cast<size_t>(i)]);
        if (!shown.empty()) candidate += "\n" + shown;
        // The candidate is measured in the real field, because long lines wrap and the number of
        // entries does not tell the height.
        field.setText(candidate);
        // The lowest entry is shown even when it alone is taller than the column.
        if (!shown.empty() && field.textHeight() + 2 * platform::TextField::GUTTER > room) break;
        shown = std::move(candidate);
    }
    // After a break the field still holds the candidate that was too tall, so the accepted text is
    // put back.
    field.setText(shown);
    _column->redraw();
}

void BacklogView::onPress(platform::Event& e) {
    const auto& pointer = static_cast<const platform::PointerEvent&>(e);
    _pressed = true;
    _dragged = false;
    _pressY = _dragY = pointer.stageY();
}

void BacklogView::onMove(platform::Event& e) {
    if (!_pressed) return;
    const auto& pointer = static_cast<const platform::PointerEvent&>(e);
    // Once set, the flag stays until the next press or click, so returning to the starting point
    // does not turn a drag into a click.
    if (std::abs(pointer.stageY() - _pressY) >= DRAG_SLOP) _dragged = true;
    // Dragging down brings older entries into view, as pulling a page down does.
    const double travel = pointer.stageY() - _dragY;
    // The cast cuts toward zero: a travel of 95 gives 2 steps and _dragY advances by 80, so the
    // other 15 count towards the next step.
    const int steps = static_cast<int>(travel / DRAG_STEP);
    if (steps == 0) return;
    _dragY += steps * DRAG_STEP;
    scrollBy(-steps);
}

void BacklogView::onClick(platform::Event& e) {
    // Read before the reset below, which must happen on every path so that the next gesture starts
    // fresh.
    const bool dragged = _dragged;
    _pressed = false;
    _dragged = false;
    if (dragged) return;
    const auto& pointer = static_cast<const platform::PointerEvent&>(e);
    // In the column's own coordinates its bounds are simply 0 to its width and height, wherever
    // the layout put it.
    const platform::Point local = _column->globalToLocal({pointer.stageX(), pointer.stageY()});
    if (local.x >= 0 && local.y >= 0 && local.x < _column->width() && local.y < _column->height()) return;
    dispatchEvent(std::make_shared<platform::Event>(CLOSE));
}

}  // namespace engine
