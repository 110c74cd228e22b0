/*
 * Stateless number and geometry helpers; each result depends on its arguments and, for the random
 * ones, on the next draw from platform::SystemInfo. The two angle steppers share stepAngle, which
 * reduces the difference to the short way round with reduceAngle and then clamps it through
 * getRangedNumber. minOf and maxOf carry NaN through the clamping and cycling code, so a bad
 * number stays visible in the result. Loops that could run long on far-off values first cover most
 * of the distance in one computed jump.
 */
#include "util/math/MathCore.h"

#include "platform/system/SystemInfo.h"
#include "util/ObjectCore.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace util {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Nearest integer, a value exactly halfway going toward positive infinity.
double roundHalfUp(double x) {
    double r = std::round(x);  // halfway goes away from zero, so only negative halves need a fix
    // For -2.5 std::round gives -3 and x - r is 0.5, so r becomes -2; for 2.5 it gives 3 and the
    // difference is -0.5, which is left alone.
    if (x - r == 0.5) r += 1;
    return r;
}

// The smaller and greater of two numbers, NaN when either is NaN.
double minOf(double a, double b) { return std::isnan(a) || std::isnan(b) ? NaN : (a < b ? a : b); }
double maxOf(double a, double b) { return std::isnan(a) || std::isnan(b) ? NaN : (a > b ? a : b); }

// Reduces an angle difference into (-half, half]. Far-off differences first lose their whole
// turns at once: subtracting one turn at a time would take ages, and would never end once a turn
// is below the difference's precision.
double reduceAngle(double d, double half, double full) {
    // fmod keeps the sign and leaves less than one turn, so the loops below have little left to
    // do: 1000 degrees becomes 280, then -80.
    if (std::fabs(d) > 2 * full) d = std::fmod(d, full);
    while (d >= half) d -= full;
    while (d <= -half) d += full;
    // An exact half turn ends positive: 180 degrees goes to -180 in the first loop and back to 180
    // in the second, and -180 also ends as 180.
    return d;
}

double stepAngle(double target, double current, double step, bool absolute, double half, double full) {
    double d = target - current;
    // An infinite difference has no direction the short way round.
    if (std::isinf(d)) return NaN;
    d = reduceAngle(d, half, full);
    // getRangedNumber swaps reversed bounds, so a negative absolute step acts like its magnitude.
    // As a fraction, a step of 0.5 covers half of the remaining way.
    d = absolute ? MathCore::getRangedNumber(d, -step, step) : step * d;
    // The sum is not wrapped into one turn: from 359 toward 10 degrees with a step of 5 the
    // difference is 11, and the result is 364.
    return current + d;
}

}  // namespace

double MathCore::getRandomNumber(double min, double max) { return platform::SystemInfo::random() * (max - min) + min; }

// For 7 and an interval of 5 the quotient 1.4 rounds to 1, giving 5. An interval of 0 gives NaN,
// because the infinite or NaN quotient is multiplied by 0.
double MathCore::round(double nNumber, double nRoundToInterval) {
    return roundHalfUp(nNumber / nRoundToInterval) * nRoundToInterval;
}

double MathCore::floor(double nNumber, double nRoundToInterval) {
    return std::floor(nNumber / nRoundToInterval) * nRoundToInterval;
}

double MathCore::ceil(double nNumber, double nRoundToInterval) {
    return std::ceil(nNumber / nRoundToInterval) * nRoundToInterval;
}

int32_t MathCore::getRandomInt(int32_t min, int32_t max) {
    // The span is computed in double because max - min + 1 can overflow int32_t. For 1 to 6 it is
    // 6, and a draw of 0.5 gives 4.
    double span = static_cast<double>(max) - static_cast<double>(min) + 1;
    return platform::Value(std::floor(platform::SystemInfo::random() * span + min)).toInt32();
}

std::vector<int32_t> MathCore::getIntVector(int32_t startInt, int32_t endInt) {
    std::vector<int32_t> result;
    int64_t step = startInt < endInt ? 1 : -1;
    // The subtraction is done in 64 bits so that distant ends cannot overflow. From 5 down to 2 it
    // is -3 * -1 + 1 = 4 elements.
    result.reserve(static_cast<size_t>((endInt - static_cast<int64_t>(startInt)) * step + 1));
    for (int64_t i = startInt;; i += step) {
        result.push_back(static_cast<int32_t>(i));
        // Testing after the push includes endInt and gives a single element when both ends are
        // equal.
        if (i == endInt) break;
    }
    return result;
}

double MathCore::getRangedNumber(double number, double min, double max) {
    if (min > max) std::swap(min, max);
    // Comparisons with NaN are false, so the swap above leaves a NaN bound in place and it is
    // opened here. Otherwise minOf or maxOf would turn the result into NaN.
    if (std::isnan(min)) min = -INF;
    if (std::isnan(max)) max = INF;
    return maxOf(min, minOf(number, max));
}

double MathCore::getCycledNumber(double number, double a, double b) {
    double min = minOf(a, b);
    double max = maxOf(a, b);
    double distance = max - min;
    // The remainder lies strictly within one distance of zero, on the side of `number`. A distance
    // of 0 makes it NaN, which fails the comparisons below and is returned.
    double value = std::fmod(number, distance);
    // All cycles but the last are added in one step: one at a time would take ages for a range
    // far from zero, and would never end once the distance is below the value's precision.
    if (value < min) {
        // For 5 in the range 100 to 110, cycles is 10: nine are added here, giving 95, and the
        // loop adds the last to reach 105.
        double cycles = std::ceil((min - value) / distance);
        if (cycles > 1) value += (cycles - 1) * distance;
    }
    while (value < min && value + distance != value) value += distance;
    if (value > max) {
        double cycles = std::ceil((value - max) / distance);
        if (cycles > 1) value -= (cycles - 1) * distance;
    }
    while (value > max && value - distance != value) value -= distance;
    return value;
}

double MathCore::stepRadian(double targetRadian, double currentRadian, double step, bool absolute) {
    return stepAngle(targetRadian, currentRadian, step, absolute, std::numbers::pi, 2 * std::numbers::pi);
}

double MathCore::stepDegree(double tagertDegree, double currentDegree, double step, bool absolute) {
    return stepAngle(tagertDegree, currentDegree, step, absolute, 180, 360);
}

double MathCore::stepNumber(double target, double current, double stepValue, double stepPercent, double minDis) {
    double dis = target - current;
    double signedStep = dis > 0 ? stepValue : -stepValue;
    double step = dis * stepPercent + signedStep;
    // `rest` is what would remain after the step, so the snap looks one step ahead. With target
    // 10, current 0, stepValue 1 and stepPercent 0.5 the step is 6 and 6 is returned; the next
    // call would leave 1 and returns 10.
    double rest = dis - step;
    if (rest >= -minDis && rest <= minDis) return target;
    return current + step;
}

double MathCore::smartAtan2(double y, double x) {
    if (x == 0) x = 0.0001;
    return std::atan2(y, x);
}

std::shared_ptr<platform::RectObject> MathCore::setRect(const std::shared_ptr<platform::RectObject>& rect,
                                                        const platform::Value& paramObj) {
    ObjectCore::setData(platform::Value(rect), paramObj);
    return rect;
}

double MathCore::getPointRadians(const std::optional<platform::Point>& objTarget,
                                 const std::optional<platform::Point>& objOrigin) {
    platform::Point target = objTarget.value_or(platform::Point{});
    platform::Point origin = objOrigin.value_or(platform::Point{});
    double dx = target.x - origin.x;
    double dy = target.y - origin.y;
    // A vertical line is answered directly, and two equal points give 0.
    if (dx == 0) {
        if (dy > 0) return std::numbers::pi / 2;
        if (dy == 0) return 0;
        return -1.5707963267948966;
    }
    return std::atan2(dy, dx);
}

double MathCore::radiansToDegree(double radians) { return radians / std::numbers::pi * 180; }

double MathCore::degreeToRadians(double degree) { return degree * std::numbers::pi / 180; }

platform::Value MathCore::randomSelect(const platform::Value& aov) {
    if (!aov.isArray()) {
        throw std::invalid_argument(std::string("MathCore.randomSelect: expected an array, got ") + aov.typeOf());
    }
    const platform::ArrayPtr& array = aov.asArray();
    if (array->length() == 0) return platform::Value();
    return array->at(randomIndex(array->length()));
}

// `size` must not be 0, since size - 1 would wrap to a huge index; both randomSelect forms return
// early for an empty list.
size_t MathCore::randomIndex(size_t size) {
    // A random value just below 1 may round up to `size` in the product.
    auto index = static_cast<size_t>(platform::SystemInfo::random() * static_cast<double>(size));
    return index < size ? index : size - 1;
}

// 2.9 becomes 2 and is even; -3 has bit 0 set and is odd.
bool MathCore::isEven(double number) { return (platform::Value(number).toInt32() & 1) == 0; }

std::optional<platform::Point> MathCore::averagePoint(const std::vector<platform::Point>& points) {
    if (points.empty()) return std::nullopt;
    platform::Point sum;
    for (const platform::Point& p : points) {
        sum.x += p.x;
        sum.y += p.y;
    }
    auto count = static_cast<double>(points.size());
    return platform::Point{sum.x / count, sum.y / count};
}

double MathCore::pointToPixel(uint32_t point, uint32_t dpi) {
    return std::floor(static_cast<double>(point) / 72 * dpi);
}

// Both conversions round down, so a round trip can lose a point: at 96 dpi 10 points give 13
// pixels, and 13 pixels give 9 points.
double MathCore::pixelToPoint(uint32_t pixel, uint32_t dpi) {
    return std::floor(static_cast<double>(pixel) / dpi * 72);
}

bool MathCore::rectHitTest(const std::optional<platform::Rect>& rect1, const std::optional<platform::Rect>& rect2) {
    if (!rect1 || !rect2) return false;
    auto rangesMeet = [](double start1, double size1, double start2, double size2) {
        double dist = start2 - start1;
        // The range that starts first must reach the start of the other. Equality counts, so 0
        // with size 10 meets a range starting at 10.
        return (start1 <= start2 && dist <= size1) || (start1 > start2 && -dist <= size2);
    };
    return rangesMeet(rect1->x, rect1->width, rect2->x, rect2->width) &&
           rangesMeet(rect1->y, rect1->height, rect2->y, rect2->height);
}

uint32_t MathCore::nextPowerOfTwo(uint32_t v) {
    // Subtracting first keeps an exact power unchanged: 8 becomes 7 and returns to 8, while 9
    // becomes 8, is filled to 15 and gives 16. For 0 the subtraction wraps to all ones, and the
    // final + 1 wraps back to 0.
    v -= 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

}  // namespace util
