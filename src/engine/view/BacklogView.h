// The backlog page: an opaque black veil over the play screen and a column of the
// lines shown so far, the newest at the bottom. It shows as many whole entries as fit, ending at
// the entry that the scroll position names; scrolling moves by entries, from the wheel, the keys
// or dragging (one entry per DRAG_STEP pixels).
//
// A click that is not the end of a drag and lands outside the column dispatches CLOSE; the page
// never hides itself, the play screen does.
#pragma once

#include "engine/utils/Backlog.h"
#include "platform/core/Value.h"
#include "ui/components/Label.h"
#include "ui/components/Page.h"

#include <memory>
#include <string>

namespace engine {

class BacklogView : public ui::Page {
public:
    static constexpr const char* CLOSE = "close";
    static constexpr double DRAG_STEP = 40;
    // Pointer travel below which a press and release is a click, not a drag.
    static constexpr double DRAG_SLOP = 8;

    explicit BacklogView(platform::MapPtr dataSource = nullptr);

    // Shows `backlog` (copied) scrolled to its newest entry.
    void show(const Backlog& backlog);
    // Positive: towards the newest entries. Stops at either end.
    void scrollBy(int entries);
    // Whether the newest entry is the lowest one shown (also for an empty backlog).
    bool atBottom() const { return _fromEnd == 0; }
    // The entries as the column shows them, oldest first: {"name", "text"} or {"choice"}.
    platform::ArrayPtr entriesValue() const { return _backlog.toValue(); }

    // The text of one entry in the column.
    static std::string lineOf(const Backlog::Entry& entry);

    const ui::LabelPtr& column() const { return _column; }

    void calcSize() override;

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();

protected:
    void createChildren() override;
    void initialize() override;

private:
    // Fills the column with the entries that fit, ending at the scroll position.
    void refill();
    void onPress(platform::Event& e);
    void onMove(platform::Event& e);
    void onClick(platform::Event& e);

    ui::LabelPtr _column;
    Backlog _backlog;
    // How many entries lie below the lowest one shown.
    int _fromEnd = 0;
    bool _pressed = false;
    bool _dragged = false;
    double _pressY = 0;
    double _dragY = 0;
};

using BacklogViewPtr = std::shared_ptr<BacklogView>;

}  // namespace engine
