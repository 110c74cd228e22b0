// The author's error panel over the play screen: a dark veil, the place of the fault
// ("Main.xml:LINE:COL"), its message and the motion's source line, and the buttons GO_ON (run the
// next motion, as a player would want) and, where the story can be read again, RELOAD. Each
// button's "select" is dispatched from the panel with the caption as its "text", as the pause
// menu does. Only the buttons take clicks; the rest lets them through to the story.
#pragma once

#include "engine/view/OptionsPanel.h"
#include "ui/components/Page.h"
#include "ui/components/TextArea.h"

#include <memory>
#include <string>

namespace engine {

class ErrorPanel : public ui::Page {
public:
    static constexpr const char* SELECT = OptionsPanel::SELECT;
    static constexpr const char* GO_ON = "跳过，继续下一段";
    static constexpr const char* RELOAD = "重新载入故事";

    struct Fault {
        std::string file;
        int line = 0;
        int column = 0;
        std::string message;
        std::string source;  // the line of the document where it stands; "" when not known

        // From a map of "file", "line", "col", "message" and "source", as a refused reload sends it.
        static Fault of(const platform::Value& fields);
    };

    explicit ErrorPanel(platform::MapPtr dataSource = nullptr);

    // Shows `fault`, offering RELOAD when `canReload`.
    void show(const Fault& fault, bool canReload);
    // The line of `markup` to show for a fault at `line`: the statements of a motion whose start
    // tag stands alone on it, without the indent; "" when there is none.
    static std::string sourceOf(const std::string& markup, int line);
    // The panel's text as shown: the place, the message and the source line.
    std::string text() const;
    const OptionsPanelPtr& buttons() const { return _buttons; }

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();

protected:
    void createChildren() override;
    void initialize() override;

private:
    std::shared_ptr<ui::TextArea> _body;
    OptionsPanelPtr _buttons;
};

using ErrorPanelPtr = std::shared_ptr<ErrorPanel>;

}  // namespace engine
