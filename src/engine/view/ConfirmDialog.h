// A question before something that cannot be undone (saving over a used slot, loading or leaving
// while playing): a page over a dark veil with the question in a box and two buttons, "确定" and
// "取消". A click on one dispatches CONFIRM or CANCEL; a click beside them on the veil is taken
// by the veil and does nothing. The page never hides itself: its owner does.
#pragma once

#include "engine/view/ButtonFocus.h"
#include "platform/core/Value.h"
#include "ui/components/Button.h"
#include "ui/components/Label.h"
#include "ui/components/Page.h"

#include <memory>
#include <string>

namespace engine {

class ConfirmDialog : public ui::Page {
public:
    static constexpr const char* CONFIRM = "confirm";
    static constexpr const char* CANCEL = "cancel";
    static constexpr const char* YES = "确定";
    static constexpr const char* NO = "取消";

    explicit ConfirmDialog(platform::MapPtr dataSource = nullptr);

    // Shows `question`, the focus on "取消" so that Enter alone never confirms by accident.
    void ask(const std::string& question);
    const std::string& question() const { return _question; }

    const ui::ButtonPtr& yesButton() const { return _yes; }
    const ui::ButtonPtr& noButton() const { return _no; }
    ButtonFocus& focus() { return _focus; }

    void calcSize() override;

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();

protected:
    void createChildren() override;
    void initialize() override;

private:
    ui::LabelPtr _box;
    ui::ButtonPtr _yes;
    ui::ButtonPtr _no;
    ButtonFocus _focus;
    std::string _question;
};

using ConfirmDialogPtr = std::shared_ptr<ConfirmDialog>;

}  // namespace engine
