// The slot screen that "保存" and "读取" open in a story with several slots: a page over an opaque
// veil with a title, a grid of SLOTS_PER_PAGE slots (each its number, its thumbnail, the date and
// time of saving and the start of its line, or "空" when unused), and buttons for the previous and
// the next page and to go back.
//
// A click on a slot dispatches a GameEvent SELECT whose data is {"slot": its number}; "返回"
// dispatches CLOSE. In LOAD mode an unused slot cannot be chosen. The page never hides itself and
// asks nothing: its owner does both.
#pragma once

#include "engine/utils/SaveSlots.h"
#include "engine/view/ButtonFocus.h"
#include "platform/display/Bitmap.h"
#include "ui/components/Button.h"
#include "ui/components/Label.h"
#include "ui/components/Page.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class SlotScreen : public ui::Page {
public:
    static constexpr const char* SELECT = "select";
    static constexpr const char* CLOSE = "close";
    static constexpr int COLUMNS = 3;
    static constexpr int ROWS = 2;
    static constexpr int SLOTS_PER_PAGE = COLUMNS * ROWS;
    static constexpr const char* BACK = "返回";
    static constexpr const char* PREVIOUS = "上一页";
    static constexpr const char* NEXT = "下一页";
    static constexpr const char* EMPTY = "空";

    enum class Mode { SAVE, LOAD };

    explicit SlotScreen(platform::MapPtr dataSource = nullptr);

    // Shows `slots` (numbers 1 to N, in order) for saving or loading, at the page of `page`.
    void show(Mode mode, std::vector<SaveSlots::Slot> slots, int page = 0);
    Mode mode() const { return _mode; }
    int page() const { return _page; }
    int pageCount() const;
    void turnPage(int delta);
    // The slot shown in cell `cell` of the page; nothing for an empty cell.
    const SaveSlots::Slot* slotInCell(int cell) const;
    // What the cell's button says: "3  2027-01-02 00:35\n林夏：…", or "3  空".
    static std::string captionOf(const SaveSlots::Slot& slot);

    const std::vector<ui::ButtonPtr>& cells() const { return _cells; }
    // The cells, then the page buttons and "返回", for the keys.
    ButtonFocus& focus() { return _focus; }

    void calcSize() override;

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();

protected:
    void createChildren() override;
    void initialize() override;

private:
    void fill();
    void choose(int cell);

    Mode _mode = Mode::LOAD;
    std::vector<SaveSlots::Slot> _slots;
    int _page = 0;
    ui::LabelPtr _title;
    ui::LabelPtr _pageLabel;
    std::vector<ui::ButtonPtr> _cells;
    std::vector<std::shared_ptr<platform::Bitmap>> _pictures;
    ui::ButtonPtr _previous;
    ui::ButtonPtr _next;
    ui::ButtonPtr _back;
    ButtonFocus _focus;
};

using SlotScreenPtr = std::shared_ptr<SlotScreen>;

}  // namespace engine
