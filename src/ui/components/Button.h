// A container with a skin per visual state and a centred, auto-sized caption label. It follows
// the pointer through "normal", "hover" and "mouseDown", can be selected (and toggled by clicks),
// and shows the pressed and selected looks with their own skins when it has them, else by
// darkening the normal skin through a colour transform.
//
// Children, bottom to top: the normal skin, the caption, then an icon and a border when present.
// A caption wider than the button is drawn smaller until it fits with CAPTION_MARGIN to spare on
// each side, never below half its size; one that still does not fit then wraps, at half its
// size, in that width. A caption that fits keeps its size and place, and so does the button.
//
// The children pointer setting is off, so the button is the target of every pointer event over
// it. A disabled button keeps its state and is greyed by the component base.
#pragma once

#include "platform/core/Value.h"
#include "platform/display/ColorTransform.h"
#include "platform/display/DisplayNode.h"
#include "platform/events/Event.h"
#include "ui/ZuvelUI.h"
#include "ui/components/Container.h"
#include "ui/components/Label.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class Button : public Container {
public:
    static constexpr const char* NORMAL = "normal";
    static constexpr const char* HOVER = "hover";
    static constexpr const char* MOUSE_DOWN = "mouseDown";
    static constexpr const char* SELECTED = "selected";
    // Named for completeness; the state never takes it.
    static constexpr const char* DISABLED = "disabled";

    // `text` is assigned after the lifecycle and the dataSource record. Use Component::create.
    explicit Button(std::string text = "", platform::MapPtr dataSource = nullptr);

    // The caption's text. Assigning also requests resize(), which re-centres the caption.
    std::string text() const;
    virtual void setText(const std::string& text);

    // Whether a click flips `selected`.
    bool toggle() const { return _toggle; }
    void setToggle(bool v) { _toggle = v; }
    // A different value sets the state "selected" (true) or "normal" (false) and requests redraw().
    bool selected() const { return _selected; }
    virtual void setSelected(bool v);
    const std::string& state() const { return _state; }

    // Assigning only replaces the reference; the new label is not added to the button.
    const LabelPtr& label() const { return _label; }
    void setLabel(LabelPtr label) {
        _label = std::move(label);
        _captionStageSized = false;
    }

    // The caption's font, size, bold and letter spacing; each assignment also requests
    // changeLabelSize().
    std::string labelFont() const;
    void setLabelFont(const std::string& font);
    double labelSize() const;
    void setLabelSize(double size);
    bool labelBold() const;
    void setLabelBold(bool v);
    double letterSpacing() const;
    void setLetterSpacing(double v);

    // Takes the old normal skin's place among the children and requests redraw(). Throws
    // std::invalid_argument for null.
    const platform::DisplayNodePtr& normalSkin() const { return _normalSkin; }
    virtual void setNormalSkin(platform::DisplayNodePtr skin);
    // Only recorded: the caller makes them children of the button, which then shows, hides and
    // sizes them.
    const platform::DisplayNodePtr& downSkin() const { return _downSkin; }
    void setDownSkin(platform::DisplayNodePtr skin) { _downSkin = std::move(skin); }
    const platform::DisplayNodePtr& selectedSkin() const { return _selectedSkin; }
    void setSelectedSkin(platform::DisplayNodePtr skin) { _selectedSkin = std::move(skin); }
    // Removes the previous icon, then appends the new one on top (null only removes). The button
    // neither places nor sizes it.
    const platform::DisplayNodePtr& iconSkin() const { return _iconSkin; }
    virtual void setIconSkin(platform::DisplayNodePtr icon);

    // Also requests changeLabelSize().
    void setHeight(double v) override;

    // An outline of (0, 0, width, height) in `color`; the caption shows its own border in
    // `contentColor` when that is above 0.
    void showBorder(uint32_t color = 0xFF0000, int64_t contentColor = -1) override;

    // Shows the skin of the current state, then lays the button out.
    void redraw() override;
    // The base resize, then the normal, down and selected skins take the logical size.
    void resize() override;
    // Where derived buttons adapt to a new caption size; nothing here.
    virtual void changeLabelSize() {}

    // Pixels kept free between a caption that had to be fitted and the button's sides.
    static constexpr double CAPTION_MARGIN = 4;

    // Darkens the normal skin for the pressed and selected looks.
    platform::ColorTransform darkColorTrans = ZuvelUI::darkColorTrans();

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();

protected:
    void preinitialize() override;
    void createChildren() override;
    void initialize() override;
    void constructed() override;

    // Stores the state and requests redraw().
    virtual void setState(const std::string& state);

    virtual void onEnter(platform::Event& e);
    virtual void onLeave(platform::Event& e);
    virtual void onPress(platform::Event& e);
    virtual void onRelease(platform::Event& e);
    virtual void onClick(platform::Event& e);

    LabelPtr _label;
    platform::DisplayNodePtr _normalSkin;
    platform::DisplayNodePtr _downSkin;
    platform::DisplayNodePtr _selectedSkin;
    platform::DisplayNodePtr _hoverSkin;
    platform::DisplayNodePtr _iconSkin;
    // Called on an accepted click.
    std::function<void()> _handler;
    std::string _state = NORMAL;
    bool _toggle = false;
    bool _selected = false;
    platform::ColorTransform _normalColorTrans;

private:
    // Sizes the caption to the button's width (see above); run by resize().
    void fitCaption();
    void restoreCaption(double size);
    void followTextSize();
    // The width of the caption's text as drawn at `size`.
    double captionWidthAt(double size) const;

    std::string _initialText;
    // The caption's own size while fitCaption has made it smaller; NaN while it is not fitted.
    double _captionSize = UNSET;
    // The caption this button made takes the toolkit's text size and follows it, until one is given.
    bool _captionStageSized = false;
    bool _captionWrapped = false;
    // The caption's alignment code and its lines' alignment before it wrapped, given back when it fits.
    std::string _captionAlign;
    std::optional<std::string> _captionLineAlign;
};

using ButtonPtr = std::shared_ptr<Button>;

}  // namespace ui
