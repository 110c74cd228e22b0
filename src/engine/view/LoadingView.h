// The loading screen: "loading..." centred on a page while the boot view loads the assets. It
// shows no progress.
#pragma once

#include "platform/core/Value.h"
#include "ui/components/Label.h"
#include "ui/components/Page.h"

#include <memory>

namespace engine {

class LoadingView : public ui::Page {
public:
    static constexpr const char* TITLE = "loading...";

    // Use Component::create.
    explicit LoadingView(platform::MapPtr dataSource = nullptr);

    // Made in createChildren.
    ui::LabelPtr title;

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();

protected:
    void createChildren() override;
};

using LoadingViewPtr = std::shared_ptr<LoadingView>;

}  // namespace engine
