// The settings screen: a page over an opaque veil with one row per setting (its name, its value,
// and "<" and ">" to step through the values) and "返回" below. Each step changes the settings at
// once and dispatches CHANGE; "返回" dispatches CLOSE. The owner applies, keeps and hides.
//
// Rows, top to bottom: text speed (characters a second, or instant), auto speed (the share of
// auto's usual wait), music volume, sound volume, window or whole screen, and what skip passes.
#pragma once

#include "engine/utils/GameSettings.h"
#include "engine/view/ButtonFocus.h"
#include "ui/components/Button.h"
#include "ui/components/Label.h"
#include "ui/components/Page.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SettingsScreen : public ui::Page {
public:
    static constexpr const char* CHANGE = "change";
    static constexpr const char* CLOSE = "close";
    static constexpr const char* BACK = "返回";
    static constexpr int ROW_COUNT = 6;
    enum Row { TEXT_SPEED, AUTO_SPEED, MUSIC_VOLUME, SOUND_VOLUME, DISPLAY, SKIP };

    explicit SettingsScreen(platform::MapPtr dataSource = nullptr);
    // A screen over its whole parent, kept when taken off it, that calls `onChange` and `onClose`
    // for as long as `owner` lives.
    static std::shared_ptr<SettingsScreen> createFor(std::function<void()> onChange, std::function<void()> onClose,
                                                     const std::weak_ptr<void>& owner);

    void show(const GameSettings& settings);
    const GameSettings& settings() const { return _settings; }
    // Moves row `row`'s value one step (negative: back), within its values; CHANGE when it moved.
    void step(int row, int delta);
    // The row's name and value as shown.
    static std::string nameOf(int row);
    static std::string valueOf(int row, const GameSettings& settings);

    // "<" and ">" of each row, then "返回", for the keys.
    ButtonFocus& focus() { return _focus; }
    const ui::ButtonPtr& stepButton(int row, int delta) const;
    const ui::ButtonPtr& backButton() const { return _back; }

    void calcSize() override;

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();

protected:
    void createChildren() override;
    void initialize() override;

private:
    void refresh();
    // While open: the display row takes the display state it was switched to from elsewhere.
    void followDisplay();

    GameSettings _settings;
    ui::LabelPtr _title;
    std::vector<ui::LabelPtr> _names;
    std::vector<ui::LabelPtr> _values;
    std::vector<ui::ButtonPtr> _lower;
    std::vector<ui::ButtonPtr> _higher;
    ui::ButtonPtr _back;
    ButtonFocus _focus;
};

using SettingsScreenPtr = std::shared_ptr<SettingsScreen>;

}  // namespace engine
