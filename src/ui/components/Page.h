// A container that fills its parent: its width and height are the whole parent's, so on the stage
// it follows every stage resize. Every screen derives from it.
#pragma once

#include "platform/core/Value.h"
#include "ui/components/Container.h"

#include <memory>

namespace ui {

class Page : public Container {
public:
    explicit Page(platform::MapPtr dataSource = nullptr);

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();

protected:
    void preinitialize() override;
};

using PagePtr = std::shared_ptr<Page>;

}  // namespace ui
