// A container that fits one content display object (a picture, a text field, anything) into its
// own logical box by a scale mode (ScaleMode) and an alignment code (Align). The content is a
// child above the background skin; it is not clipped.
//
// The content is fitted when resize() runs: at each layout, after a change of width, height or
// alignment, and once a loading picture has completed.
#pragma once

#include "platform/core/Value.h"
#include "platform/display/DisplayNode.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/ScopedListener.h"
#include "ui/components/Container.h"

#include <memory>
#include <string>

namespace ui {

class DisplayResizer : public Container {
public:
    // `content`, when given, is assigned after the lifecycle and the dataSource record.
    explicit DisplayResizer(platform::DisplayNodePtr content = nullptr, platform::MapPtr dataSource = nullptr);

    const platform::DisplayNodePtr& content() const { return _content; }
    // Puts the new content in the old one's place among the children and requests redraw().
    // Null removes the old content and leaves the resizer empty.
    virtual void setContent(platform::DisplayNodePtr content);
    const std::string& contentScaleMode() const { return _contentScaleMode; }
    // A different mode requests a full layout (calcSize).
    virtual void setContentScaleMode(const std::string& mode);
    const std::string& contentAlign() const { return _contentAlign; }
    // A different code requests resize().
    virtual void setContentAlign(const std::string& code);

    // Follows a loading content's completion, makes sure the content is a child, then lays out.
    void redraw() override;
    // Scales and places the content, then sizes the skin and sends "resize". Does nothing at all
    // without content, for a box that is not a positive finite size, or for an empty content.
    void resize() override;

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();

protected:
    // A logical size of 100 × 100.
    void preinitialize() override;
    // A single child placed by a derived class becomes the content; otherwise an empty container.
    void createChildren() override;
    void constructed() override;

    platform::DisplayNodePtr _content;
    std::string _contentScaleMode = "showAll";
    std::string _contentAlign = "C";

private:
    void watchLoader(const platform::DisplayNodePtr& loader);

    platform::DisplayNodePtr _initialContent;
    std::weak_ptr<platform::DisplayNode> _watchedLoader;
    platform::ScopedListener _loaderListener;
};

using DisplayResizerPtr = std::shared_ptr<DisplayResizer>;

}  // namespace ui
