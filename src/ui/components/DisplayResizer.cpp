/*
 * Fits one content node into the resizer's own box by scaling it according to a mode and then
 * aligning it. The setters store their value and queue work that ends in resize(), where the
 * fitting is done from the content's currently displayed size. New content goes through redraw(),
 * which also watches a picture loader so that the fit is repeated once the picture has loaded. The
 * content may be null, and then redraw() adds nothing and resize() returns at once.
 */
#include "ui/components/DisplayResizer.h"

#include "platform/assets/PictureLoader.h"
#include "platform/display/DisplayContainer.h"
#include "ui/components/ReflectedProperty.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The content's size times its scale: what a component shows its parent, or the display tree's
// box of anything else in the resizer's space.
// (A text field's own width and height are its unscaled box, so the tree's bounds are asked.)
double displayedWidth(const platform::DisplayNode& node) {
    if (auto* component = dynamic_cast<const Component*>(&node)) return component->displayWidth();
    return node.getBounds(node.parent()).width;
}

double displayedHeight(const platform::DisplayNode& node) {
    if (auto* component = dynamic_cast<const Component*>(&node)) return component->displayHeight();
    return node.getBounds(node.parent()).height;
}

// Also rejects NaN, since every comparison with NaN is false.
bool isUsableSize(double v) { return std::isfinite(v) && v > 0; }

bool isOneOf(const std::string& code, std::initializer_list<const char*> codes) {
    return std::any_of(codes.begin(), codes.end(), [&](const char* c) { return code == c; });
}

}  // namespace

const platform::ClassInfo& DisplayResizer::staticClassInfo() {
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo i("ui.components::DisplayResizer", &Container::staticClassInfo());
        using R = DisplayResizer;
        ReflectedProperty::object<R, platform::DisplayNode>(i, "content", &R::content, &R::setContent, true);
        ReflectedProperty::text<R>(i, "contentScaleMode", &R::contentScaleMode, &R::setContentScaleMode);
        ReflectedProperty::text<R>(i, "contentAlign", &R::contentAlign, &R::setContentAlign);
        platform::ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

// The content is only kept here; constructed() installs it once the lifecycle has built the
// children.
DisplayResizer::DisplayResizer(platform::DisplayNodePtr content, platform::MapPtr dataSource)
    : Container(std::move(dataSource)), _initialContent(std::move(content)) {}

void DisplayResizer::preinitialize() {
    Container::preinitialize();
    // Written straight to the field, so no resize is requested. A width in the data record is
    // assigned later and replaces this default.
    _width = 100;
    _height = 100;
}

void DisplayResizer::createChildren() {
    // A content that is already set wins, then a single existing child, and otherwise an empty
    // container stands in.
    if (!_content) {
        if (numChildren() == 1)
            _content = getChildAt(0);
        else
            _content = std::make_shared<platform::DisplayContainer>();
    }
    if (!_content->parent()) addChild(_content);
    // Comes after the content is added, so the base puts the skin at index 0, beneath it.
    Container::createChildren();
}

void DisplayResizer::constructed() {
    Container::constructed();
    // The data record has been assigned by now, so a constructor content replaces one named there.
    if (_initialContent) setContent(std::move(_initialContent));
}

void DisplayResizer::setContent(platform::DisplayNodePtr content) {
    // Only a content that is still here has a place to take over.
    platform::DisplayNodePtr old = _content && _content->parent() == this ? _content : nullptr;
    if (!content) {
        if (old) removeChild(old.get());
        _content = nullptr;
        return;
    }
    // old is either a child of this container or null, so swapContent() cannot refuse it as held
    // elsewhere; with null the content is appended.
    swapContent(old, content);
    _content = std::move(content);
    // redraw() rather than resize(), because only redraw() starts watching a loader.
    callLater("redraw");
}

void DisplayResizer::setContentScaleMode(const std::string& mode) {
    if (mode == _contentScaleMode) return;
    _contentScaleMode = mode;
    // calcSize() does nothing without a parent; a mode set earlier is applied by the layout that
    // follows the addition.
    callLater("calcSize");
}

void DisplayResizer::setContentAlign(const std::string& code) {
    if (code == _contentAlign) return;
    _contentAlign = code;
    callLater("resize");
}

void DisplayResizer::watchLoader(const platform::DisplayNodePtr& loader) {
    // redraw() can run many times for one loader, and this keeps it from subscribing again each
    // time.
    if (_watchedLoader.lock() == loader) return;
    _watchedLoader = loader;
    _loaderListener = platform::ScopedListener(
        loader, platform::PictureLoader::COMPLETE,
        [this](platform::Event&) {
            // Listens for one completion only. Clearing both fields lets a later redraw() watch
            // the same loader again.
            _loaderListener.reset();
            _watchedLoader.reset();
            callLater("resize");
        },
        weak_from_this());
}

void DisplayResizer::redraw() {
    if (_content && std::dynamic_pointer_cast<platform::PictureLoader>(_content)) watchLoader(_content);
    // Must precede the base redraw, whose layout measures the content in its parent's space.
    // Content held by another parent is left there.
    if (_content && !_content->parent()) addChild(_content);
    Container::redraw();
}

void DisplayResizer::resize() {
    if (!_content) return;
    const double w = width();
    const double h = height();
    const double cw = displayedWidth(*_content);
    const double ch = displayedHeight(*_content);
    // Protects the divisions below; a picture that is not loaded yet may have no size. Returning
    // here also skips the base resize().
    if (!isUsableSize(w) || !isUsableSize(h) || !isUsableSize(cw) || !isUsableSize(ch)) return;

    // The displayed size already includes the current scale, so the ratio is multiplied by it to
    // get an absolute scale. Content shown 50 wide at scale 0.5 in a box of 100 gets 100 / 50 *
    // 0.5 = 1, and a second run gives 1 again.
    const double sx = w / cw * _content->scaleX();
    const double sy = h / ch * _content->scaleY();
    const double minScale = std::min(sx, sy);
    const double maxScale = std::max(sx, sy);
    auto scaleBoth = [this](double x, double y) {
        _content->setScaleX(x);
        _content->setScaleY(y);
    };
    // In a 100 by 100 box, content of 200 by 50 at scale 1 has sx 0.5 and sy 2: showAll gives 100
    // by 25, fullFill 400 by 100. An unlisted mode keeps the current scales.
    const std::string& mode = _contentScaleMode;
    if (mode == "exactFit")
        scaleBoth(sx, sy);
    else if (mode == "fullFill")
        scaleBoth(maxScale, maxScale);
    else if (mode == "heightOnly")
        scaleBoth(sy, sy);
    else if (mode == "widthOnly")
        scaleBoth(sx, sx);
    else if (mode == "showAll")
        scaleBoth(minScale, minScale);

    const std::string& code = _contentAlign;
    // Measured again because the scaling above changed it. A single letter such as T fixes one
    // edge and centres the other axis; an unlisted code leaves the position alone.
    const double scaledHeight = displayedHeight(*_content);
    if (isOneOf(code, {"B", "BL", "BR"}))
        _content->setY(h - scaledHeight);
    else if (isOneOf(code, {"T", "TL", "TR"}))
        _content->setY(0);
    else if (isOneOf(code, {"C", "L", "R"}))
        _content->setY((h - scaledHeight) * 0.5);

    // Content wider than the box gets a negative x when centred: (100 - 400) * 0.5 = -150, so it
    // overhangs both sides equally.
    const double scaledWidth = displayedWidth(*_content);
    if (isOneOf(code, {"TL", "L", "BL"}))
        _content->setX(0);
    else if (isOneOf(code, {"C", "T", "B"}))
        _content->setX((w - scaledWidth) * 0.5);
    else if (isOneOf(code, {"TR", "R", "BR"}))
        _content->setX(w - scaledWidth);

    // Last, so that a shown border is drawn around the fitted content and "resize" listeners find
    // it in place.
    Container::resize();
}

}  // namespace ui
