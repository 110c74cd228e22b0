// Small builders for display tests.
#pragma once

#include "platform/display/DisplayContainer.h"
#include "platform/display/Shape.h"

#include <memory>
#include <string>

namespace displaytest {

// A node that takes pointer hits in its box itself, the way a text field does.
class TextBox : public platform::DisplayNode {
public:
    TextBox(double w, double h) : _w(w), _h(h) {}
    platform::Rect contentBounds() const override { return {0, 0, _w, _h}; }
    bool hitTestContent(double x, double y) const override { return contentBounds().contains(x, y); }
    bool isInteractiveBox() const override { return true; }

private:
    double _w;
    double _h;
};

template <class T>
std::shared_ptr<T> named(std::shared_ptr<T> node, const std::string& name, double x = 0, double y = 0) {
    node->setName(name);
    node->setX(x);
    node->setY(y);
    return node;
}

// A container whose own canvas is a filled w × h rectangle at its origin.
inline std::shared_ptr<platform::DisplayContainer> panel(const std::string& name, double x, double y, double w,
                                                         double h) {
    auto c = named(std::make_shared<platform::DisplayContainer>(), name, x, y);
    c->graphics().beginFill(0x336699);
    c->graphics().drawRect(0, 0, w, h);
    c->graphics().endFill();
    return c;
}

// A shape holding a filled w × h rectangle at its origin.
inline std::shared_ptr<platform::Shape> block(const std::string& name, double x, double y, double w, double h) {
    auto s = named(std::make_shared<platform::Shape>(), name, x, y);
    s->graphics().beginFill(0x993366);
    s->graphics().drawRect(0, 0, w, h);
    s->graphics().endFill();
    return s;
}

}  // namespace displaytest
