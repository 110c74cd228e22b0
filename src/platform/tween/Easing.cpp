/*
 * Computes polynomial easing curves without clamping t; each in-out curve joins two halves at 0.5.
 */
#include "platform/tween/Easing.h"

namespace platform {

double Easing::linear(double t) { return t; }

double Easing::quadIn(double t) { return t * t; }

double Easing::quadOut(double t) { return t * (2 - t); }

double Easing::quadInOut(double t) {
    if (t < 0.5) return 2 * t * t;
    // At t = 0.75, u is 0.5 and the result is 1 - 0.125 = 0.875.
    const double u = 2 - 2 * t;
    return 1 - u * u / 2;
}

double Easing::cubicIn(double t) { return t * t * t; }

double Easing::cubicOut(double t) {
    const double u = 1 - t;
    return 1 - u * u * u;
}

double Easing::cubicInOut(double t) {
    if (t < 0.5) return 4 * t * t * t;
    const double u = 2 - 2 * t;
    return 1 - u * u * u / 2;
}

}  // namespace platform
