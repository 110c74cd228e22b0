/*
 * Makes a label's field editable and passes the field's events on as the input's own. initialize()
 * switches the field to input and listens to it; typed changes then request a redraw and go out as
 * "change", while pending text input is dispatched again from here so that listeners can refuse
 * it. The remaining properties live in the field, and reading or writing them throws once it is
 * gone.
 */
#include "ui/components/TextInput.h"

#include "platform/events/TextInputEvent.h"
#include "platform/text/TextField.h"
#include "ui/ZuvelUI.h"
#include "ui/components/ReflectedProperty.h"

namespace ui {

const platform::ClassInfo& TextInput::staticClassInfo() {
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo i("ui.components::TextInput", &Label::staticClassInfo());
        using T = TextInput;
        ReflectedProperty::text<T>(i, "type", &T::type, &T::setType);
        ReflectedProperty::boolean<T>(i, "editable", &T::editable, &T::setEditable);
        i.property<T>(
            "restrict",
            [](const T& t) { return t.restrict() ? platform::Value(*t.restrict()) : platform::Value::null(); },
            [](T& t, const platform::Value& v) {
                if (v.isNullish()) {
                    t.setRestrict(std::nullopt);
                    return;
                }
                if (!v.isString()) ReflectedProperty::refuse("TextInput", "restrict", "a text or null", v);
                t.setRestrict(v.asString());
            });
        i.property<T>(
            "maxChars", [](const T& t) { return platform::Value(t.maxChars()); },
            [](T& t, const platform::Value& v) {
                if (!v.isNumber()) ReflectedProperty::refuse("TextInput", "maxChars", "a number", v);
                t.setMaxChars(v.toInt32());
            });
        platform::ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

TextInput::TextInput(std::string text, platform::MapPtr dataSource) : Label(std::move(text), std::move(dataSource)) {}

void TextInput::preinitialize() {
    Label::preinitialize();
    _autoSize = false;
}

void TextInput::createChildren() {
    // A skin that is already set is kept; the theme's skin is just the default.
    if (!_bgSkin) _bgSkin = ZuvelUI::getSkin("textInput");
    Label::createChildren();
    redraw();
}

void TextInput::initialize() {
    Label::initialize();
    // Must follow Label::initialize(), which makes the field unselectable. The label's version is
    // used so that the input itself takes the pointer too.
    setSelectable(true);
    setType(platform::TextField::INPUT);
    setContentAlign("L");
    setAutoSize(false);
    // The lambda holds a bare `this`, and the weak pointer adds no ownership. A strong one would
    // let the input and its child field keep each other alive.
    textField->addEventListener(
        platform::TextField::CHANGE, [this](platform::Event& e) { onChange(e); }, weak_from_this());
    textField->addEventListener(
        platform::TextInputEvent::TEXT_INPUT, [this](platform::Event& e) { onTextInput(e); }, weak_from_this());
}

void TextInput::onChange(platform::Event& e) {
    // Events that come from another object are left to travel on untouched.
    if (e.target() != textField.get()) return;
    // The field's own event ends here and the input's "change" replaces it, so ancestors do not
    // meet both.
    e.stopPropagation();
    callLater("redraw");
    sendEvent("change");
}

void TextInput::onTextInput(platform::Event& e) {
    if (e.target() != textField.get()) return;
    // Listeners of this input and its ancestors meet the notification once, coming from here.
    e.stopPropagation();
    // A listener may drop the last reference to this input, so it is kept alive until the dispatch
    // has returned.
    auto keepAlive = sharedNode();
    // A false result means that a listener cancelled the event; preventDefault() carries the
    // refusal back to the field's event.
    if (!dispatchEvent(e.shared_from_this())) e.preventDefault();
}

const std::string& TextInput::type() const { return field().type(); }
void TextInput::setType(const std::string& type) { field().setType(type); }
// Derived from the field's type, with no flag of its own, so setType() and setEditable() cannot
// disagree.
bool TextInput::editable() const { return field().type() == platform::TextField::INPUT; }

void TextInput::setEditable(bool v) { field().setType(v ? platform::TextField::INPUT : platform::TextField::DYNAMIC); }

const std::optional<std::string>& TextInput::restrict() const { return field().restrict(); }
void TextInput::setRestrict(std::optional<std::string> pattern) { field().setRestrict(std::move(pattern)); }
int TextInput::maxChars() const { return field().maxChars(); }
void TextInput::setMaxChars(int n) { field().setMaxChars(n); }

}  // namespace ui
