// A vector drawing: a list of fill, outline and path commands that the renderer draws and that
// hit testing and bounds read. Every change marks its owner dirty. Commands with a NaN or
// infinite coordinate are ignored, so one bad value cannot spoil the bounds of a whole drawing.
#pragma once

#include "platform/display/GraphicsCommand.h"
#include "platform/display/Rect.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace platform {

class DisplayNode;

class Graphics {
public:
    explicit Graphics(DisplayNode& owner) : _owner(&owner) {}
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // Removes every command and resets the fill, the outline and the pen.
    void clear();
    void beginFill(uint32_t rgb, double alpha = 1);
    void endFill();
    // A NaN thickness turns the outline off.
    void lineStyle(double thickness, uint32_t rgb = 0, double alpha = 1);
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void drawRect(double x, double y, double width, double height);
    // A NaN `ellipseHeight` takes `ellipseWidth`.
    void drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                       double ellipseHeight = std::numeric_limits<double>::quiet_NaN());
    void drawEllipse(double x, double y, double width, double height);
    void drawCircle(double x, double y, double radius);

    const std::vector<GraphicsCommand>& commands() const { return _commands; }
    bool empty() const { return _commands.empty(); }

    // The box of everything drawn, outlines included (half the line width beyond the path);
    // {} when nothing is drawn. Paths drawn with neither a fill nor an outline do not count.
    Rect bounds() const;
    // Whether (x, y) lies inside a filled path, by the even-odd rule of each fill. Outlines
    // do not take hits; a fill of alpha 0 does.
    bool hitTest(double x, double y) const;

private:
    void push(const GraphicsCommand& c);

    DisplayNode* _owner;
    std::vector<GraphicsCommand> _commands;
};

}  // namespace platform
