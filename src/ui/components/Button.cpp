/*
 * Turns pointer events into a visual state and keeps the caption fitted to the button's width.
 * Handlers and setters mostly just record a value and request redraw(), resize() or
 * changeLabelSize() by name through callLater(); redraw() then picks the skin for the state, and
 * resize() sizes the skins and fits the caption. While a caption is fitted, _captionSize holds the
 * size it was given and the label holds the reduced one; otherwise _captionSize is NaN and the
 * label's size is the real one. Most caption setters use the label unchecked, so createChildren()
 * has to run before them.
 */
#include "ui/components/Button.h"

#include "platform/events/Event.h"
#include "platform/events/PointerEvent.h"
#include "platform/text/TextField.h"
#include "ui/components/ReflectedProperty.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ui {

const platform::ClassInfo& Button::staticClassInfo() {
    // The lambda runs once, so the members are registered once; later calls only return the
    // reference.
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo i("ui.components::Button", &Container::staticClassInfo());
        using B = Button;
        using platform::DisplayNode;
        ReflectedProperty::text<B>(i, "text", &B::text, &B::setText);
        ReflectedProperty::boolean<B>(i, "toggle", &B::toggle, &B::setToggle);
        ReflectedProperty::boolean<B>(i, "selected", &B::selected, &B::setSelected);
        ReflectedProperty::text<B>(i, "labelFont", &B::labelFont, &B::setLabelFont);
        ReflectedProperty::number<B>(i, "labelSize", &B::labelSize, &B::setLabelSize);
        ReflectedProperty::boolean<B>(i, "labelBold", &B::labelBold, &B::setLabelBold);
        ReflectedProperty::number<B>(i, "letterSpacing", &B::letterSpacing, &B::setLetterSpacing);
        ReflectedProperty::object<B, Label>(i, "label", &B::label, &B::setLabel, false);
        ReflectedProperty::object<B, DisplayNode>(i, "normalSkin", &B::normalSkin, &B::setNormalSkin, false);
        ReflectedProperty::object<B, DisplayNode>(i, "downSkin", &B::downSkin, &B::setDownSkin, true);
        ReflectedProperty::object<B, DisplayNode>(i, "selectedSkin", &B::selectedSkin, &B::setSelectedSkin, true);
        ReflectedProperty::object<B, DisplayNode>(i, "iconSkin", &B::iconSkin, &B::setIconSkin, true);
        i.property<B>("state", [](const B& b) { return platform::Value(b.state()); });
        i.method<B>("changeLabelSize", 0, 0, [](B& b, const platform::ValueList&) {
            b.changeLabelSize();
            return platform::Value();
        });
        platform::ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

// The text waits in _initialText because there is no label to take it until createChildren() has
// run.
Button::Button(std::string text, platform::MapPtr dataSource)
    : Container(std::move(dataSource)), _initialText(std::move(text)) {}

// ---- lifecycle ----

void Button::preinitialize() {
    // Replaces the container's step.
    setHandCursor(true);
    setMouseChildren(false);
    setMouseEnabled(true);
    // Kept so that redraw() can undo the darkening of the normal skin when the state returns to
    // "normal".
    _normalColorTrans = colorTransform();
    _width = 200;
    _height = 60;
}

void Button::createChildren() {
    // Replaces the base's: a button has no background skin unless one is assigned.
    if (!_normalSkin) {
        // A single child already present is taken as the skin and gives the button its size. With
        // no child, or several, the toolkit's skin is used and the size stays at 200 by 60 from
        // preinitialize().
        if (numChildren() == 1) {
            _normalSkin = getChildAt(0);
            _width = _normalSkin->width();
            _height = _normalSkin->height();
        } else {
            _normalSkin = ZuvelUI::getSkin("buttonNormal");
        }
    } else {
        _width = _normalSkin->width();
        _height = _normalSkin->height();
    }
    addChild(_normalSkin);
    if (_downSkin) _downSkin->setVisible(false);
    if (_selectedSkin) _selectedSkin->setVisible(false);
    if (!_label) {
        LabelPtr caption = Component::create<Label>();
        caption->setCenterX(0);
        caption->setCenterY(0);
        caption->setAutoSize(true);
        caption->setFormat(ZuvelUI::getTextFormat("button"));
        addChild(caption);
        _label = std::move(caption);
        _captionStageSized = true;
    }
}

void Button::initialize() {
    Container::initialize();
    using platform::PointerEvent;
    addEventListener(PointerEvent::ENTER, [this](platform::Event& e) { onEnter(e); });
    addEventListener(PointerEvent::LEAVE, [this](platform::Event& e) { onLeave(e); });
    addEventListener(PointerEvent::PRESS, [this](platform::Event& e) { onPress(e); });
    addEventListener(PointerEvent::RELEASE, [this](platform::Event& e) { onRelease(e); });
    addEventListener(PointerEvent::RELEASE_OUTSIDE, [this](platform::Event& e) { onRelease(e); });
    addEventListener(PointerEvent::CLICK, [this](platform::Event& e) { onClick(e); });
    callLater("redraw");
    // The stage can outlive the button and the lambda holds a bare this, so the listener is
    // registered with a weak reference, which does not keep the button alive. A button initialized
    // while there is no stage gets no listener.
    if (const auto& stage = ZuvelUI::stage())
        stage->addEventListener(
            platform::Event::RESIZE, [this](platform::Event&) { followTextSize(); }, weak_from_this());
}

void Button::followTextSize() {
    if (!_captionStageSized || !_label) return;
    const double size = ZuvelUI::textSize();
    // Compares the size before fitting: a caption of 36 drawn at 24 is left alone while the
    // toolkit's size is still 36.
    if (labelSize() == size) return;
    // A fitted caption is fitted again from the new size.
    if (std::isnan(_captionSize))
        _label->setSize(size);
    else
        _captionSize = size;
    callLater("resize");
    callLater("changeLabelSize");
}

void Button::constructed() {
    Container::constructed();
    setText(_initialText);
    _initialText.clear();
}

// ---- caption ----

std::string Button::text() const { return _label ? _label->text() : std::string(); }

void Button::setText(const std::string& text) {
    _label->setText(text);
    callLater("resize");
}

std::string Button::labelFont() const { return _label->font(); }

void Button::setLabelFont(const std::string& font) {
    _label->setFont(font);
    // The caption's width changes: fit it again.
    callLater("resize");
    callLater("changeLabelSize");
}

double Button::labelSize() const { return std::isnan(_captionSize) ? _label->size() : _captionSize; }

void Button::setLabelSize(double size) {
    _captionStageSized = false;
    // A fitted caption is fitted again from its new size.
    if (!std::isnan(_captionSize)) {
        // fitCaption() starts from this value, so without the assignment the next fit would go
        // back to the old size.
        _captionSize = size;
        callLater("resize");
    }
    _label->setSize(size);
    callLater("changeLabelSize");
}

bool Button::labelBold() const { return _label->bold(); }

void Button::setLabelBold(bool v) {
    _label->setBold(v);
    // The caption's width changes: fit it again.
    callLater("resize");
    callLater("changeLabelSize");
}

double Button::letterSpacing() const { return _label->letterSpacing(); }

void Button::setLetterSpacing(double v) {
    _label->setLetterSpacing(v);
    // The caption's width changes: fit it again.
    callLater("resize");
    callLater("changeLabelSize");
}

void Button::setHeight(double v) {
    Container::setHeight(v);
    callLater("changeLabelSize");
}

// ---- state ----

void Button::setSelected(bool v) {
    // An unchanged value must not touch the state: setSelected(false) on a hovered, unselected
    // button leaves it in "hover".
    if (v == _selected) return;
    _selected = v;
    setState(v ? SELECTED : NORMAL);
}

void Button::setState(const std::string& state) {
    _state = state;
    callLater("redraw");
}

void Button::onEnter(platform::Event&) {
    // "selected" outlasts pointer events: this handler and the three below leave it alone, and
    // setSelected(false) ends it.
    if (_state != SELECTED) setState(HOVER);
}

void Button::onLeave(platform::Event&) {
    if (_state != SELECTED) setState(NORMAL);
}

void Button::onPress(platform::Event&) {
    if (_state != SELECTED) setState(MOUSE_DOWN);
}

void Button::onRelease(platform::Event&) {
    if (_state != SELECTED) setState(NORMAL);
}

void Button::onClick(platform::Event&) {
    // A selected button that does not toggle ignores further clicks. With toggling on, the
    // selection flips before the handler runs, so the handler reads the new value.
    if ((!_toggle && _selected) || _disabled) return;
    if (_toggle) setSelected(!_selected);
    if (_handler) _handler();
}

// ---- skins ----

void Button::setNormalSkin(platform::DisplayNodePtr skin) {
    if (!skin) throw std::invalid_argument("Button::setNormalSkin: the skin must be a display object, not null");
    if (skin == _normalSkin) return;
    swapContent(_normalSkin, skin);
    _normalSkin = std::move(skin);
    callLater("redraw");
}

void Button::setIconSkin(platform::DisplayNodePtr icon) {
    // An icon that has since been moved to another parent is left there.
    if (_iconSkin && _iconSkin->parent() == this) removeChild(_iconSkin.get());
    _iconSkin = std::move(icon);
    if (_iconSkin) addChild(_iconSkin);
}

void Button::showBorder(uint32_t color, int64_t contentColor) {
    platform::Graphics& g = _border->graphics();
    g.clear();
    g.lineStyle(1, color);
    g.drawRect(0, 0, width(), height());
    // The signed 64-bit type lets -1 mean no caption border; 0 means the same, so black cannot be
    // chosen.
    if (contentColor > 0 && _label) _label->showBorder(static_cast<uint32_t>(contentColor));
    addChild(_border);
}

// ---- drawing ----

void Button::redraw() {
    for (const auto* skin : {&_normalSkin, &_downSkin, &_selectedSkin, &_hoverSkin}) {
        if (*skin) (*skin)->setVisible(false);
    }
    // A null transform leaves the one the skin already has; "hover" uses this when there is no
    // hover skin.
    auto showNormal = [this](const platform::ColorTransform* ct) {
        if (!_normalSkin) return;
        _normalSkin->setVisible(true);
        if (ct) _normalSkin->setColorTransform(*ct);
    };
    if (_state == MOUSE_DOWN) {
        if (_downSkin)
            _downSkin->setVisible(true);
        else
            showNormal(&darkColorTrans);
    } else if (_state == NORMAL) {
        showNormal(&_normalColorTrans);
    } else if (_state == HOVER) {
        if (_hoverSkin)
            _hoverSkin->setVisible(true);
        else
            showNormal(nullptr);
    } else if (_state == SELECTED) {
        if (_selectedSkin)
            _selectedSkin->setVisible(true);
        else
            showNormal(&darkColorTrans);
    }
    Container::redraw();
}

void Button::resize() {
    Container::resize();
    for (const auto* skin : {&_normalSkin, &_downSkin, &_selectedSkin}) {
        if (!*skin) continue;
        // NaN marks a dimension that is not set; the skin then keeps its own.
        if (!std::isnan(_width)) (*skin)->setWidth(_width);
        if (!std::isnan(_height)) (*skin)->setHeight(_height);
    }
    fitCaption();
}

// ---- fitting the caption ----

double Button::captionWidthAt(double size) const {
    // Measures on a separate field, so trying sizes never disturbs the visible label. The copied
    // format keeps the font and the other text settings, and the label's word wrap is not carried
    // over, so the result is the width on unwrapped lines.
    platform::TextField probe;
    platform::TextFormat format = _label->textField->defaultTextFormat();
    format.size = size;
    probe.setDefaultTextFormat(format);
    probe.setText(_label->text());
    return probe.textWidth();
}

// Example: width 200 leaves a room of 192. A caption of size 36 that measures 288 gets floor(36 *
// 192 / 288) = 24, above the smallest size of 18, and stays unwrapped if it then measures at most
// 192. One that measures 480 would need 14, so it is drawn at 18 and wrapped.
void Button::fitCaption() {
    if (!_label || !_label->textField || std::isnan(_width) || _width <= 0) return;
    // Starting from the size before fitting keeps repeated calls from shrinking the caption
    // further and lets it grow back when the button widens.
    const double size = std::isnan(_captionSize) ? _label->size() : _captionSize;
    if (!std::isfinite(size) || size <= 0) return;
    const double natural = captionWidthAt(size);
    // The test uses the full width, not the room: a caption of 196 in a button of 200 is left as
    // it is. Past this point natural is greater than _width and so above zero, as the division
    // below needs.
    if (_label->text().empty() || natural <= _width) {
        restoreCaption(size);
        return;
    }
    // A caption that has to be made smaller keeps clear of the edges.
    const double room = _width - 2 * CAPTION_MARGIN;
    _captionSize = size;
    // Rounded up so as not to go below half: 25 gives 13.
    const double smallest = std::ceil(size / 2);
    // Text width grows about linearly with the size; the loop corrects what shaping adds.
    double fitted = std::floor(size * std::max(0.0, room) / natural);
    while (fitted >= smallest && captionWidthAt(fitted) > room) fitted -= 1;
    // True when the estimate was already too small or when the loop stepped below the limit
    // without finding a fit.
    const bool wrap = fitted < smallest;
    if (wrap) fitted = smallest;

    // Saves the alignments only on the change to wrapping. A later fit of a wrapped caption would
    // otherwise save the "C" set here and lose the original.
    if (wrap && !_captionWrapped) {
        _captionWrapped = true;
        _captionAlign = _label->align();
        _captionLineAlign = _label->format()->align;
        _label->setAutoSize(false);
        _label->setWordWrap(true);
        _label->setAlign("C");
    } else if (!wrap && _captionWrapped) {
        // The caption is still reduced but fits without wrapping again, for instance after its
        // text was shortened. restoreCaption() undoes the same settings, so a setting added for
        // wrapping has to be undone in both places.
        _captionWrapped = false;
        _label->setWordWrap(false);
        _label->setAutoSize(true);
        _label->setAlign(_captionAlign);
        _label->format()->align = _captionLineAlign;
    }
    if (_captionWrapped) {
        // The wrapped label is as wide as the room and as high as the button; values that already
        // match are not assigned again.
        if (_label->width() != room) _label->setWidth(room);
        if (_label->height() != _height) _label->setHeight(_height);
    }
    if (_label->size() != fitted) _label->setSize(fitted);
}

void Button::restoreCaption(double size) {
    // NaN means the caption was not reduced, so there is nothing to give back.
    if (std::isnan(_captionSize)) return;
    // From here labelSize() reads the label again, so the label has to get its full size back
    // below.
    _captionSize = UNSET;
    if (_captionWrapped) {
        _captionWrapped = false;
        _label->setWordWrap(false);
        _label->setAutoSize(true);
        _label->setAlign(_captionAlign);
        _label->format()->align = _captionLineAlign;
    }
    if (_label->size() != size) _label->setSize(size);
}

}  // namespace ui
