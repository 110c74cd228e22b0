/*
 * Describes Shape to the class registry on the first staticClassInfo call, naming DisplayNode as
 * its base and making it constructible.
 */
#include "platform/display/Shape.h"

namespace platform {

const ClassInfo& Shape::staticClassInfo() {
    static const ClassInfo& info = []() -> const ClassInfo& {
        static ClassInfo i("platform.display::Shape", &DisplayNode::staticClassInfo());
        i.constructible<Shape>();
        ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

}  // namespace platform
