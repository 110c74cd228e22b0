// A rectangle as a reflected object ("platform.geom::Rectangle"): x, y, width and height are
// read-write properties, so scripts, records and the object utilities can handle rectangles by
// name. The class registers itself with the ClassRegistry at start-up of any program that uses
// it (its destructor is out of line so that every user links RectObject.cpp); code that only
// looks it up by name calls RectObject::staticClassInfo() once first.
#pragma once

#include "platform/core/Object.h"
#include "platform/display/Rect.h"

#include <memory>

namespace platform {

class RectObject : public Object {
public:
    static constexpr const char* QUALIFIED_NAME = "platform.geom::Rectangle";

    RectObject() = default;
    explicit RectObject(const Rect& r) : _rect(r) {}
    ~RectObject() override;
    static std::shared_ptr<RectObject> make(const Rect& r = {}) { return std::make_shared<RectObject>(r); }

    const Rect& rect() const { return _rect; }
    void setRect(const Rect& r) { _rect = r; }

    double x() const { return _rect.x; }
    void setX(double v) { _rect.x = v; }
    double y() const { return _rect.y; }
    void setY(double v) { _rect.y = v; }
    double width() const { return _rect.width; }
    void setWidth(double v) { _rect.width = v; }
    double height() const { return _rect.height; }
    void setHeight(double v) { _rect.height = v; }

    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const ClassInfo& staticClassInfo();

private:
    Rect _rect;
};

}  // namespace platform
