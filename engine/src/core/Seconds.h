#pragma once
// Engine time is kept in double seconds. Durations arrive as floats ("0.7f" is 0.69999998):
// they are rounded back to the decimal value the caller wrote, so a chain of steps ends on
// the frame the written numbers say.

#include <cmath>

namespace engine {

/// Two times closer than this are the same moment.
inline constexpr double kTimeEpsilon = 1e-9;

/// A float duration as the double the caller meant (seven significant digits); negative
/// durations are 0.
inline double toSeconds(float seconds) {
    if (!(seconds > 0.0f)) return 0.0;
    const double d = seconds;
    const double scale = std::pow(10.0, 6 - static_cast<int>(std::floor(std::log10(d))));
    return std::round(d * scale) / scale;
}

/// True when elapsed has reached the end (within kTimeEpsilon).
inline bool reached(double elapsed, double end) {
    return elapsed >= end - kTimeEpsilon;
}

}  // namespace engine
