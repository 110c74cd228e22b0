// The pause menu: a page over a dark veil (black at opacity 0.4) holding an OptionsPanel with
// "继续", "保存", "读取", "退出", 60 % of the page wide and 40 % high, its top at 15 % of the
// height. Each "select" of the panel is dispatched again from the menu with the same data.
#pragma once

#include "engine/view/OptionsPanel.h"
#include "platform/core/Value.h"
#include "ui/components/Page.h"

#include <memory>

namespace engine {

class PauseMenuView : public ui::Page {
public:
    static constexpr const char* SELECT = OptionsPanel::SELECT;

    explicit PauseMenuView(platform::MapPtr dataSource = nullptr);

    const OptionsPanelPtr& optionsPanel() const { return _optionsPanel; }

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();

protected:
    void createChildren() override;
    void initialize() override;

private:
    OptionsPanelPtr _optionsPanel;
};

using PauseMenuViewPtr = std::shared_ptr<PauseMenuView>;

}  // namespace engine
