// Easing curves as small pure functions of normalised time t in [0, 1].
// Each maps 0 to 0 and 1 to exactly 1, so an eased action ends on its target.
#pragma once

#include <cmath>

namespace engine::easing {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kBackOvershoot = 1.70158;

inline double clamp01(double t) {
    return t < 0 ? 0 : (t > 1 ? 1 : t);
}

inline double sineOut(double t) {
    if (t >= 1)
        return 1;
    return std::sin(clamp01(t) * kPi * 0.5);
}

inline double backOut(double t) {
    if (t >= 1)
        return 1;
    const double o = kBackOvershoot;
    t = clamp01(t) - 1;
    return t * t * ((o + 1) * t + o) + 1;
}

inline double backInOut(double t) {
    if (t >= 1)
        return 1;
    const double o = kBackOvershoot * 1.525;
    t = clamp01(t) * 2;
    if (t < 1)
        return (t * t * ((o + 1) * t - o)) / 2;
    t -= 2;
    return (t * t * ((o + 1) * t + o)) / 2 + 1;
}

inline double bounceOut(double t) {
    if (t >= 1)
        return 1;
    t = clamp01(t);
    if (t < 1 / 2.75)
        return 7.5625 * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}

}  // namespace engine::easing
