#include "shell/axis_ticks.h"

#include <algorithm>
#include <cmath>

namespace tolvera {

namespace {

// The round step nearest above `raw`: 1, 2 or 5 times a power of ten.
double roundStep(double raw) {
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double scaled = raw / power;
    for (const double factor : {1.0, 2.0, 5.0})
        if (scaled <= factor * (1 + 1e-9))
            return factor * power;
    return 10 * power;
}

int decimalsOf(double step) {
    if (step >= 1)
        return 0;
    return static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
}

} // namespace

AxisTicks roundTicks(double low, double high, bool whole, int count) {
    if (high < low)
        std::swap(low, high);
    const bool neverNegative = low >= 0;
    // One value, or many alike: a range around it; else a little room on each side.
    const bool flat = high <= low;
    const double span = flat ? std::max(std::abs(high) * 0.1, whole ? 4.0 : 0.2) : high - low;
    const double room = flat ? span / 2 : span * 0.04;
    low -= room;
    high += room;
    if (neverNegative)
        low = std::max(low, 0.0);
    double step = roundStep((high - low) / std::max(1, count));
    if (whole)
        step = std::max(step, 1.0);
    // Ends on whole multiples of the step; the small slack keeps a value that is
    // itself a tick from being pushed a step out by the division's rounding.
    const double first = std::floor(low / step + 1e-9) * step;
    const double last = std::ceil(high / step - 1e-9) * step;
    return {first, last > first ? last : first + step, step, decimalsOf(step)};
}

} // namespace tolvera
