// The quick menu: a row of small buttons that stands on the dialogue box's bottom edge, one per
// entry the story turned on ("回退", "历史", "自动", "快进", "保存", "读取", "设置"). A click on
// one dispatches a GameEvent SELECT whose data is {"text": its caption, "index": its place}.
#pragma once

#include "engine/view/ButtonFocus.h"
#include "ui/components/Button.h"
#include "ui/components/Container.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class QuickMenu : public ui::Container {
public:
    static constexpr const char* SELECT = "select";
    static constexpr const char* BACK = "回退";
    static constexpr const char* HISTORY = "历史";
    static constexpr const char* AUTO = "自动";
    static constexpr const char* SKIP = "快进";
    static constexpr const char* SAVE = "保存";
    static constexpr const char* LOAD = "读取";
    static constexpr const char* SETTINGS = "设置";
    // A button's height, as a share of the stage's height, and its width, as a share of its height.
    static constexpr double BUTTON_HEIGHT = 0.045;
    static constexpr double BUTTON_ASPECT = 2.2;

    explicit QuickMenu(platform::MapPtr dataSource = nullptr);

    // One button per entry, left to right; the row is as wide as its buttons.
    void setEntries(const std::vector<std::string>& entries);
    const std::vector<ui::ButtonPtr>& buttons() const { return _buttons; }
    // Shows `text`'s button pressed in (auto or skip on) or not.
    void setLit(const std::string& text, bool lit);

    // Sizes the buttons from the stage's height; the row's width and height follow.
    void layoutRow();

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();

protected:
    void initialize() override;

private:
    std::vector<ui::ButtonPtr> _buttons;
};

using QuickMenuPtr = std::shared_ptr<QuickMenu>;

}  // namespace engine
