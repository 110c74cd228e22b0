// A text input of several lines: 300 × 200, top-left aligned, wrapping words and keeping line
// breaks. The dialogue box of the play screen is one, written into character by character.
#pragma once

#include "platform/core/Value.h"
#include "ui/components/TextInput.h"

#include <memory>
#include <string>

namespace ui {

class TextArea : public TextInput {
public:
    explicit TextArea(std::string text = "", platform::MapPtr dataSource = nullptr);

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();

protected:
    void preinitialize() override;
    void initialize() override;
};

using TextAreaPtr = std::shared_ptr<TextArea>;

}  // namespace ui
