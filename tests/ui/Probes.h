// Components for the toolkit's tests that count their layouts and expose their logical size.
#pragma once

#include "platform/events/Event.h"
#include "ui/components/Component.h"
#include "ui/components/Container.h"

#include <memory>
#include <string>

namespace uitest {

// Counts the layout operations a container runs.
class ProbeContainer : public ui::Container {
public:
    using ui::Container::Container;

    int calcSizeRuns = 0;
    int resizeRuns = 0;

    void calcSize() override {
        ++calcSizeRuns;
        ui::Container::calcSize();
    }
    void resize() override {
        ++resizeRuns;
        ui::Container::resize();
    }
    // The stored logical size (NaN when unset), which width() and height() hide behind the
    // content's size.
    double logicalWidth() const { return _width; }
    double logicalHeight() const { return _height; }
    // Stores `v` in every anchor at once, past the setters' clearing.
    void storeAllAnchors(double v) {
        _percentWidth = _percentHeight = _left = _percentLeft = _right = _percentRight = v;
        _top = _percentTop = _bottom = _percentBottom = _centerX = _percentCenterX = _centerY = _percentCenterY = v;
    }
};

// Counts the notifications of one type that a dispatcher sends.
inline std::shared_ptr<int> countEvents(platform::EventDispatcher& target, const std::string& type) {
    auto count = std::make_shared<int>(0);
    target.addEventListener(type, [count](platform::Event&) { ++*count; });
    return count;
}

}  // namespace uitest
