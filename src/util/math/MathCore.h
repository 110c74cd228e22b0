// Numeric helpers: rounding to an interval, clamping, cycling, random values, angle stepping and
// conversion, point and rectangle geometry, and unit conversion.
//
// Rounding to nearest sends a value exactly halfway toward positive infinity (2.5 gives 3, -2.5
// gives -2), as the story's language rounds. Random values come from the run-wide generator of
// platform::SystemInfo, so a test that seeds it gets repeatable results.
#pragma once

#include "platform/core/Value.h"
#include "platform/display/Point.h"
#include "platform/display/Rect.h"
#include "platform/display/RectObject.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace util {

class MathCore final {
public:
    MathCore() = delete;

    static constexpr double DEGREE_RADIAN_RATIO = 57.29577951308232;
    static constexpr double RADIAN_DEGREE_RATIO = 0.017453292519943295;

    // random × (max − min) + min.
    static double getRandomNumber(double min, double max);
    // The nearest, lower or upper multiple of the interval.
    static double round(double nNumber, double nRoundToInterval = 1);
    static double floor(double nNumber, double nRoundToInterval = 1);
    static double ceil(double nNumber, double nRoundToInterval = 1);
    // floor(random × (max − min + 1) + min): an integer from min to max, both included.
    static int32_t getRandomInt(int32_t min, int32_t max);
    // The integers from startInt to endInt, both included, counting down when startInt > endInt.
    static std::vector<int32_t> getIntVector(int32_t startInt = 0, int32_t endInt = 99);

    // `number` clamped into [min, max]; the bounds are swapped when min > max and a NaN bound is
    // open. A NaN `number` stays NaN.
    static double getRangedNumber(double number, double min, double max = std::numeric_limits<double>::infinity());
    // `number` brought into the range between a and b by whole cycles of their distance; NaN when
    // a equals b.
    static double getCycledNumber(double number, double a, double b = 0);

    // The next angle from `currentRadian` toward `targetRadian` the short way round: at most
    // `step` when `absolute`, else the fraction `step` of the remaining way.
    static double stepRadian(double targetRadian, double currentRadian, double step = 0.017453292519943295,
                             bool absolute = true);
    static double stepDegree(double tagertDegree, double currentDegree, double step = 1, bool absolute = true);
    // The next value from `current` toward `target`; it snaps onto the target once within minDis.
    static double stepNumber(double target, double current, double stepValue = 1, double stepPercent = 0,
                             double minDis = 1);

    // atan2(y, x), with an x of 0 replaced by 0.0001.
    static double smartAtan2(double y, double x);
    // Copies onto `rect` the members of `paramObj` that a rectangle has, and returns `rect`.
    static std::shared_ptr<platform::RectObject> setRect(const std::shared_ptr<platform::RectObject>& rect,
                                                         const platform::Value& paramObj = platform::Value::null());
    // The angle of the line from origin to target; a missing point is (0, 0).
    static double getPointRadians(const std::optional<platform::Point>& objTarget,
                                  const std::optional<platform::Point>& objOrigin = std::nullopt);
    static double radiansToDegree(double radians);
    static double degreeToRadians(double degree);

    // A random element of an array value; undefined for an empty array. Throws
    // std::invalid_argument for a value that is not an array.
    static platform::Value randomSelect(const platform::Value& aov);
    template <class T>
    static std::optional<T> randomSelect(const std::vector<T>& aov) {
        if (aov.empty()) return std::nullopt;
        return aov[randomIndex(aov.size())];
    }

    // Whether bit 0 of the number's 32-bit integer form (fraction dropped, wrapped) is 0.
    static bool isEven(double number);
    // The mean of the points; nothing for an empty list.
    static std::optional<platform::Point> averagePoint(const std::vector<platform::Point>& points);
    // Typographic points to pixels and back at the given resolution, rounded down.
    static double pointToPixel(uint32_t point, uint32_t dpi = 96);
    static double pixelToPoint(uint32_t pixel, uint32_t dpi = 96);
    // Whether the rectangles touch or overlap; false when either is missing.
    static bool rectHitTest(const std::optional<platform::Rect>& rect1, const std::optional<platform::Rect>& rect2);
    // The smallest power of two not below v; 0 for 0 and for anything above 2^31.
    static uint32_t nextPowerOfTwo(uint32_t v);

private:
    // trunc(random × size), kept below size.
    static size_t randomIndex(size_t size);
};

}  // namespace util
