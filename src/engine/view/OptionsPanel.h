// A column of up to eight choice buttons. The eight buttons are made with the panel and laid out
// with it, and again when the stage resizes: as wide as the panel, 0.08 of the stage height high, button i at y = i × height +
// 10 × (i − 1) (so the first one stands 10 pixels above the panel's top). showOptions() puts one
// button per entry on the panel and takes the others off without destroying them.
//
// A click on button i dispatches a non-bubbling GameEvent "select" whose data is a map
// {"text": the button's caption, "index": i}.
#pragma once

#include "platform/core/Value.h"
#include "ui/components/Button.h"
#include "ui/components/Container.h"

#include <memory>
#include <vector>

namespace engine {

class OptionsPanel : public ui::Container {
public:
    static constexpr int BUTTON_COUNT = 8;
    static constexpr const char* SELECT = "select";

    explicit OptionsPanel(platform::MapPtr dataSource = nullptr);

    // One button per entry of `list` (an array; each entry shown as text), the first
    // BUTTON_COUNT only. Throws std::invalid_argument, before any button changes, when `list` is
    // not an array.
    void showOptions(const platform::Value& list);

    const std::vector<ui::ButtonPtr>& btns() const { return _btns; }

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();

protected:
    void createChildren() override;
    void initialize() override;

private:
    // Each button 0.08 of the stage's height, 10 pixels apart, the first 10 above the top edge;
    // again after every resize of the stage.
    void placeButtons();
    void onButtonClick(int index);

    std::vector<ui::ButtonPtr> _btns;
};

using OptionsPanelPtr = std::shared_ptr<OptionsPanel>;

}  // namespace engine
