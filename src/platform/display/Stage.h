// The root of the display tree that a host shows: its size, display state, activation, the
// per-frame tick and render pass, keyboard focus, and the entry points for the host's pointer
// and keyboard input.
//
// Pointer input goes to the node that pointer targeting finds under the point
// (pointerTargetAt); a point over nothing reaches no node, not even the stage. Key and text input
// go to the focus, or to the stage when nothing has focus, and bubble to the stage.
#pragma once

#include "platform/display/DisplayContainer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Stage : public DisplayContainer {
public:
    static constexpr const char* NORMAL = "normal";
    static constexpr const char* FULL_SCREEN = "fullScreen";
    static constexpr const char* FULL_SCREEN_INTERACTIVE = "fullScreenInteractive";

    // Throws std::invalid_argument for a negative size.
    static std::shared_ptr<Stage> make(int width, int height);
    Stage(int width, int height);

    int stageWidth() const { return _width; }
    int stageHeight() const { return _height; }
    // Sets the size and, when it changed, dispatches "resize" on the stage. Throws
    // std::invalid_argument for a negative size.
    void resize(int width, int height);

    // One of NORMAL, FULL_SCREEN, FULL_SCREEN_INTERACTIVE (std::invalid_argument otherwise). A
    // change dispatches "fullScreen" on the stage; the host listens to it to switch its window.
    const std::string& displayState() const { return _displayState; }
    void setDisplayState(const std::string& state);

    // The application gained or lost the foreground: "activate" / "deactivate" on the stage.
    void activate();
    void deactivate();

    // Whether the device reports orientation changes; false unless the host says so.
    bool supportsOrientationChange() const { return _supportsOrientationChange; }
    void setSupportsOrientationChange(bool v) { _supportsOrientationChange = v; }
    // The device is about to turn to `orientation`: "orientationChange" is dispatched on the stage
    // while orientation() still gives the old value, then it is updated. Throws std::logic_error
    // when orientation changes are not supported.
    const std::string& orientation() const { return _orientation; }
    void orientationChange(const std::string& orientation);

    // Requests a "render" notification at the end of the next frame.
    void invalidate() { _renderRequested = true; }
    bool renderRequested() const { return _renderRequested; }
    // One frame: "enterFrame" on the stage, then, if a render was requested, the request is
    // cleared and "render" is dispatched on the stage.
    void advanceFrame();

    // Whether anything visible changed since the last drawn frame (true for a new stage).
    bool changed() const { return _changed; }
    // Forgets the change and the damage below: the renderer calls it once a frame is drawn.
    void clearChanged();
    // How often clearChanged() ran, so a renderer can tell whether another one took damage
    // since its own last frame.
    uint64_t damageTaken() const { return _damageTaken; }

    // Stage rectangles to repaint besides the dirty nodes' own: what removed nodes covered. A
    // resize or a new colour damages the whole stage.
    void addDamage(const Rect& stageRect);
    const std::vector<Rect>& damage() const { return _damage; }
    bool wholeStageDamaged() const { return _wholeStageDamaged; }

    // Stored for the host and the toolkit; the stage does not act on them.
    const std::string& scaleMode() const { return _scaleMode; }
    void setScaleMode(std::string mode) { _scaleMode = std::move(mode); }
    const std::string& align() const { return _align; }
    void setAlign(std::string align) { _align = std::move(align); }
    // What the host clears the window with before drawing the tree (0xRRGGBB).
    uint32_t color() const { return _color; }
    void setColor(uint32_t rgb);

    // Keyboard focus: a node on this stage, or null. Changing it sends "focusOut" (bubbling) on
    // the previous focus and then "focusIn" (bubbling) on the new one. A focused node that leaves
    // the stage loses the focus first. Throws std::invalid_argument for a node on another stage or
    // on none.
    DisplayNode* focus() const;
    void setFocus(DisplayNode* node);

    // Host input, in stage coordinates. Each first sends "leave"/"enter" for the nodes the pointer
    // left and entered, then the pointer event itself.
    // Press: "press" on the target; a press over nothing forgets any earlier press.
    void pointerDown(double x, double y);
    // Release: "release" on the target; then "click" when it is the target of the press, or
    // "releaseOutside" on the press target when the pointer is neither over it nor over one of its
    // descendants.
    void pointerUp(double x, double y);
    // Move: "pointerMove" on the target.
    void pointerMove(double x, double y);
    // The wheel turned by `deltaY` notches (negative up) with the pointer at the point: a
    // bubbling "wheel" on the target, or on the stage when the point is over nothing.
    void wheel(double x, double y, double deltaY);
    // The right or the middle button clicked with the pointer at the point: a bubbling
    // PointerEvent::RIGHT_CLICK or MIDDLE_CLICK on the target, or on the stage when the point is
    // over nothing.
    enum class Button { Right, Middle };
    void otherClick(double x, double y, Button button);

    // Whether the host shows a hand cursor: the pointer's target or one of its ancestors asks for one.
    bool showsHandCursor() const;

    // Key and text input to the focus (or the stage), bubbling.
    void keyDown(uint32_t keyCode, bool repeat = false, uint32_t charCode = 0);
    void keyUp(uint32_t keyCode, uint32_t charCode = 0);
    void textInput(const std::string& utf8);

    // The node that takes a pointer hit at the stage point, or null; see the rule in Stage.cpp.
    DisplayNode* pointerTargetAt(double x, double y) const;

    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const ClassInfo& staticClassInfo();

private:
    friend class DisplayNode;
    friend class DisplayContainer;

    // Sends "leave" to the nodes of the old hover chain that the new one lacks (innermost first)
    // and "enter" to the new ones (outermost first).
    void updateHover(DisplayNode* target, double x, double y);
    // The pointer targeting rule, over `container`'s subtree (see Stage.cpp).
    static DisplayNode* findPointerTarget(DisplayContainer& container, Point p, bool containerMayTake);
    void sendPointer(DisplayNode& target, const char* type, double x, double y);
    // Called when `node`'s subtree leaves this stage, while it is still attached.
    void subtreeLeaving(const DisplayNode& node);
    EventDispatcher& keyTarget();

    int _width;
    int _height;
    std::string _displayState = NORMAL;
    bool _supportsOrientationChange = false;
    std::string _orientation = "default";
    bool _renderRequested = false;
    bool _changed = true;
    std::vector<Rect> _damage;
    bool _wholeStageDamaged = true;
    uint64_t _damageTaken = 0;
    std::string _scaleMode = "showAll";
    std::string _align;
    uint32_t _color = 0xFFFFFF;
    std::weak_ptr<DisplayNode> _focus;
    std::weak_ptr<DisplayNode> _pressTarget;
    std::vector<std::weak_ptr<DisplayNode>> _hoverChain;  // target first, then its ancestors
};

using StagePtr = std::shared_ptr<Stage>;

}  // namespace platform
