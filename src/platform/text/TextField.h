// A box of text on screen: the text, its formats, how it is laid out and shown, and editing by
// the user.
//
// Text is UTF-8 at the interface; indices, lengths and ranges count UTF-16 code units, as the
// story's language does. "\r", "\n" and "\r\n" (one break) each break a line, whatever
// `multiline` says; `multiline` decides whether the user may enter line breaks. Text given by the
// program is kept exactly as given.
//
// The box. width() and height() are the field's box in its own space (scale not included), and
// setting them sets the box. The text is drawn GUTTER (2) pixels inside the box on every side,
// plus the left and right margins of the format; the text outside the box is clipped. With an
// auto-size mode other than "none" the box follows the text: its width becomes textWidth() plus
// the gutters and margins (unless the field wraps, which keeps the width), its height
// textHeight() plus the gutters, and "center" / "right" keep the box's centre / right edge in
// place by moving x. Assigning a size to an auto-sized field is overridden at once.
//
// Formats. defaultTextFormat() is complete (every attribute set); setting it changes only the
// attributes the given format sets. New text, from the program or the user, takes the default
// format. setTextFormat sets attributes on a range of characters; getTextFormat gives the
// attributes common to a range. The paragraph attributes (alignment, leading, indent, margins)
// apply to the whole field and are taken from the first character (the default format when the
// text is empty), because the field is one layout.
//
// Editing, when the type is "input". A press focuses the field (and, when it is selectable,
// puts the caret at the pointer; shift extends the selection). Keys: left/right step by
// character, up/down by line, home/end to the line's ends; shift (key 16 down, up) extends the
// selection; backspace and delete remove the selection or one character; enter inserts "\r"
// when multiline. Text from the host's input method ("textInput" from the stage) replaces the
// selection. Before any insertion the field dispatches its own cancelable, bubbling "textInput"
// (TextInputEvent) with the text as typed; a listener that prevents its default stops the
// insertion. The raw host event is consumed by the field so that listeners see one notification.
// What is then inserted: line breaks only when multiline (they are not subject to `restrict`),
// no other control characters, the characters that `restrict` allows, cut to `maxChars`.
// After each change by the user the field dispatches "change" (bubbling); program changes send
// nothing. A key-down whose default was prevented before the field's own listener runs (the
// field listens at the lowest priority) is not handled.
//
// A field whose text is wider than its box and does not wrap scrolls sideways so that the caret
// stays in view. The caret is drawn steadily (no blinking) while an input field has the focus;
// the selection is shown while the field has the focus.
#pragma once

#include "platform/display/DisplayNode.h"
#include "platform/text/FormatRuns.h"
#include "platform/text/TextFormat.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextRestriction.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class KeyEvent;
class PointerEvent;

class TextField : public DisplayNode {
public:
    static constexpr const char* INPUT = "input";
    static constexpr const char* DYNAMIC = "dynamic";
    static constexpr const char* AUTO_SIZE_NONE = "none";
    static constexpr const char* AUTO_SIZE_LEFT = "left";
    static constexpr const char* AUTO_SIZE_CENTER = "center";
    static constexpr const char* AUTO_SIZE_RIGHT = "right";
    static constexpr const char* CHANGE = "change";
    // Pixels between the box and the text on each side.
    static constexpr double GUTTER = 2;
    // The default text format's values.
    static constexpr const char* DEFAULT_FONT = "sans-serif";
    static constexpr double DEFAULT_SIZE = 12;

    static std::shared_ptr<TextField> make() { return std::make_shared<TextField>(); }
    TextField();
    ~TextField() override;

    // ---- text ----
    const std::string& text() const;
    void setText(std::string_view utf8);
    void appendText(std::string_view utf8);
    // Replaces the code units [begin, end); std::out_of_range unless 0 <= begin <= end <= length().
    void replaceText(int begin, int end, std::string_view utf8);
    int length() const { return static_cast<int>(_text.size()); }

    // ---- formats ----
    // A size must be finite and in (0, 10000] pixels, alignment one of "left", "center",
    // "right", margins in [0, 10000], leading, indent and letter spacing finite and within
    // ±10000; otherwise std::invalid_argument.
    const TextFormat& defaultTextFormat() const { return _defaultFormat; }
    void setDefaultTextFormat(const TextFormat& format);
    // The range: both -1 for the whole text, `end` -1 for the one character at `begin`, else
    // [begin, end) with 0 <= begin < end <= length(); std::out_of_range otherwise. Setting the
    // format of the whole of an empty text does nothing; getting it gives the default format.
    void setTextFormat(const TextFormat& format, int begin = -1, int end = -1);
    TextFormat getTextFormat(int begin = -1, int end = -1) const;

    // ---- box and measures ----
    double width() const override { return _boxWidth; }
    double height() const override { return _boxHeight; }
    // Non-finite and negative sizes are ignored.
    void setWidth(double v) override;
    void setHeight(double v) override;
    Rect contentBounds() const override { return {0, 0, _boxWidth, _boxHeight}; }
    bool hitTestContent(double localX, double localY) const override;
    bool isInteractiveBox() const override { return true; }

    // The laid-out text in whole pixels; an empty text is one line high and 0 wide.
    double textWidth() const;
    double textHeight() const;
    int numLines() const;

    // "none", "left", "center" or "right" (std::invalid_argument otherwise).
    const std::string& autoSize() const { return _autoSize; }
    void setAutoSize(const std::string& mode);

    // ---- flags ----
    bool wordWrap() const { return _wordWrap; }
    void setWordWrap(bool v);
    bool multiline() const { return _multiline; }
    void setMultiline(bool v) { _multiline = v; }
    bool displayAsPassword() const { return _displayAsPassword; }
    void setDisplayAsPassword(bool v);
    bool background() const { return _background; }
    void setBackground(bool v);
    uint32_t backgroundColor() const { return _backgroundColor; }
    void setBackgroundColor(uint32_t rgb);
    bool border() const { return _border; }
    void setBorder(bool v);
    uint32_t borderColor() const { return _borderColor; }
    void setBorderColor(uint32_t rgb);
    // "input" or "dynamic" (std::invalid_argument otherwise).
    const std::string& type() const { return _type; }
    void setType(const std::string& type);
    bool selectable() const { return _selectable; }
    void setSelectable(bool v) { _selectable = v; }

    // ---- what the user may enter ----
    // None: any character. A pattern (see TextRestriction): the characters it allows; so the
    // empty pattern allows none.
    const std::optional<std::string>& restrict() const { return _restrict; }
    void setRestrict(std::optional<std::string> pattern);
    // At most this many code units may result from the user's input; 0 is no limit. A negative
    // value is refused (std::invalid_argument). Text that the program set is never cut.
    int maxChars() const { return _maxChars; }
    void setMaxChars(int n);

    // ---- selection ----
    int selectionBeginIndex() const { return static_cast<int>(std::min(_anchor, _caret)); }
    int selectionEndIndex() const { return static_cast<int>(std::max(_anchor, _caret)); }
    int caretIndex() const { return static_cast<int>(_caret); }
    // Selects [begin, end) with the caret at `end`; both are clamped to [0, length()], and
    // begin > end selects the same range with the caret at its start.
    void setSelection(int begin, int end);

    // ---- for painting ----
    // The layout, up to date.
    const TextLayout& layout() const;
    // Where the layout's top-left corner lies in the field's own space (gutter, margin,
    // alignment of unwrapped text and sideways scrolling included).
    Point textOrigin() const;
    // Whether the field is its stage's focus.
    bool hasFocus() const;

    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const ClassInfo& staticClassInfo();

private:
    // Replaces code units, formats the new ones with the default format and moves the selection
    // along; sends nothing.
    void replaceUnits(size_t begin, size_t end, const std::u16string& units);
    // Something that changes the layout's content (text, formats, password display) changed.
    void contentChanged();
    void boxOrWrapChanged();
    void applyAutoSize();
    const TextFormat& paragraphFormat() const;
    double availableWidth() const;
    std::optional<double> wrapWidth() const;
    // How far unwrapped text is scrolled left, within what the text allows.
    double effectiveScroll() const;

    // ---- editing by the user ----
    void onKeyDown(KeyEvent& e);
    void onKeyUp(KeyEvent& e);
    void onTextInput(Event& e);
    void onPress(PointerEvent& e);
    void onFocusChange(Event& e);
    // The before-input notification, then the filtered, cut insertion and "change".
    void insertFromUser(const std::string& typed);
    std::u16string filterInput(const std::string& typed) const;
    void removeFromUser(size_t begin, size_t end);
    void moveCaret(size_t index);
    void revealCaret();
    void sendChange();

    std::u16string _text;
    mutable std::string _utf8;
    mutable bool _utf8Valid = true;
    FormatRuns _runs;
    TextFormat _defaultFormat;

    double _boxWidth = 100;
    double _boxHeight = 100;
    std::string _autoSize = AUTO_SIZE_NONE;
    bool _wordWrap = false;
    bool _multiline = false;
    bool _displayAsPassword = false;
    bool _background = false;
    uint32_t _backgroundColor = 0xFFFFFF;
    bool _border = false;
    uint32_t _borderColor = 0x000000;
    std::string _type = DYNAMIC;
    bool _selectable = true;
    std::optional<std::string> _restrict;
    std::optional<TextRestriction> _restriction;
    int _maxChars = 0;

    size_t _anchor = 0;
    size_t _caret = 0;
    double _scroll = 0;
    bool _shiftDown = false;
    // The before-input notification being dispatched, which the field's own listener lets pass.
    const Event* _ownInput = nullptr;

    mutable std::unique_ptr<TextLayout> _layout;
    mutable bool _layoutStale = true;
};

using TextFieldPtr = std::shared_ptr<TextField>;

}  // namespace platform
