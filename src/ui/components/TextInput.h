// A label whose text the user can edit, over the theme's text input skin.
//
// After every edit by the user the text input sends "change" (and redraws at the next flush); the
// text field's own "change" goes no further than the text input. The field's cancelable
// before-input notification ("textInput") is sent on from the text input itself, unchanged; a
// listener that prevents its default there stops the insertion.
#pragma once

#include "platform/core/Value.h"
#include "platform/events/Event.h"
#include "ui/components/Label.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

class TextInput : public Label {
public:
    explicit TextInput(std::string text = "", platform::MapPtr dataSource = nullptr);

    // The text field's input type: "input" (the user edits it) or "dynamic" (only the program).
    // Throws std::invalid_argument for any other value.
    const std::string& type() const;
    void setType(const std::string& type);
    bool editable() const;
    // True sets the type "input", false "dynamic".
    void setEditable(bool v);
    // The characters the user may type, as a restriction pattern (see platform::TextRestriction);
    // none allows every character.
    const std::optional<std::string>& restrict() const;
    void setRestrict(std::optional<std::string> pattern);
    // At most this many characters from the user's input; 0 is no limit. Throws
    // std::invalid_argument for a negative value.
    int maxChars() const;
    void setMaxChars(int n);

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();

protected:
    void preinitialize() override;
    void createChildren() override;
    void initialize() override;

    virtual void onChange(platform::Event& e);
    virtual void onTextInput(platform::Event& e);
};

using TextInputPtr = std::shared_ptr<TextInput>;

}  // namespace ui
