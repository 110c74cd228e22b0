// One text field shown inside a content resizer: the field is the resizer's content, never
// scaled, placed in the label's logical box by the alignment code, over an optional background
// skin. The label carries its own text format, applied to all of its text at each redraw.
//
// Layout. A label of fixed size shows its field across its whole width (less the horizontal
// margins), as high as its text plus 4 pixels, placed vertically by the code. An auto-sized label
// is as large as its text plus 4 pixels each way (plus the margins), and lays itself out again
// in its parent when that size changed, so that its anchors see the new size.
//
// Margins. `margin` reads and takes four numbers joined by ",": top, right, bottom, left, in
// pixels. They keep the text field that far inside the label's box. A text that is not four
// finite numbers of at least 0 is ignored.
#pragma once

#include "platform/core/Value.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFormat.h"
#include "ui/components/DisplayResizer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace ui {

class Label : public DisplayResizer {
public:
    // `text` is assigned after the lifecycle and the dataSource record. Use Component::create.
    explicit Label(std::string text = "", platform::MapPtr dataSource = nullptr);

    // The text field shown; also the resizer's content. Made in createChildren.
    platform::TextFieldPtr textField;

    // ---- text ----

    // "" when there is no text field.
    std::string text() const;
    // A different text is set on the field, requests redraw() and sends "change" at once (only
    // when something listens); the current text changes nothing.
    virtual void setText(const std::string& text);
    void appendText(const std::string& newText);

    // ---- format ----

    // The label's own format object. Assigning stores the object itself, not a copy, so later
    // format properties of the label change the caller's object too. Throws
    // std::invalid_argument for null.
    const platform::TextFormatPtr& format() const { return _format; }
    virtual void setFormat(platform::TextFormatPtr format);

    // Each reads and writes the label's format and requests redraw(). Values the text field
    // refuses (a size of 0, a NaN spacing, ...) are kept in the format but not applied.
    uint32_t color() const;
    void setColor(uint32_t rgb);
    std::string font() const;
    void setFont(const std::string& font);
    bool bold() const;
    void setBold(bool v);
    double leading() const;
    void setLeading(double v);
    double indent() const;
    void setIndent(double v);
    // The font size in pixels; setSize(width, height) of the component stays reachable.
    double size() const;
    void setSize(double v);
    using DisplayResizer::setSize;
    bool underline() const;
    void setUnderline(bool v);
    double letterSpacing() const;
    void setLetterSpacing(double v);

    // The alignment code (Align). Assigning sets the code, the format's paragraph alignment
    // ("L", "TL", "BL": left; "T", "C", "B": center; "R", "TR", "BR": right; any other code
    // leaves it) and requests redraw().
    const std::string& align() const { return contentAlign(); }
    virtual void setAlign(const std::string& code);

    // ---- text field flags, read and written at once ----

    bool multiline() const;
    void setMultiline(bool v);
    bool asPassword() const;
    void setAsPassword(bool v);
    bool wordWrap() const;
    void setWordWrap(bool v);
    bool background() const;
    void setBackground(bool v);
    uint32_t backgroundColor() const;
    void setBackgroundColor(uint32_t rgb);
    bool selectable() const;
    // Also sets the label's own pointer setting to the same value (recorded).
    void setSelectable(bool v);

    // "top,right,bottom,left"; "0,0,0,0" by default.
    std::string margin() const;
    void setMargin(const std::string& margins);

    // The base height when the logical height is set or there is text; 0 for an unsized label
    // without text.
    double height() const override;

    // The base border; then, unless `contentColor` is 0, a 1-pixel 0x00FF00 box around the text
    // field.
    void showBorder(uint32_t color = 0xFF0000, int64_t contentColor = -1) override;

    // Applies the format to the field and its whole text, then lays the label out.
    void redraw() override;
    // Sizes the field (or, auto-sized, the label from the field) and places it by the code.
    void resize() override;

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();

protected:
    void preinitialize() override;
    void createChildren() override;
    void initialize() override;
    void constructed() override;

    platform::TextFormatPtr _format;
    // Top, right, bottom, left.
    std::array<double, 4> _margin{0, 0, 0, 0};

    // The text field; throws std::logic_error when it has been taken away.
    platform::TextField& field() const;

private:
    // Gives the field the format's attributes; attributes that the field refuses are left out.
    void applyFormat();
    // The text field from the content's place, moved into the box less the margins.
    void applyMargins();
    void followTextSize();

    std::string _initialText;
    // The size is the toolkit's (ZuvelUI::textSize) and follows it, until one is given.
    bool _stageSized = false;
    double _lastAutoWidth = UNSET;
    double _lastAutoHeight = UNSET;
};

using LabelPtr = std::shared_ptr<Label>;

}  // namespace ui
