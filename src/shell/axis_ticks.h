#pragma once

namespace tolvera {

// A value axis with its ticks at round values: a step of 1, 2 or 5 × 10^n, the
// axis's ends on ticks, the values between first and last.
struct AxisTicks {
    double first = 0;
    double last = 1;
    double step = 1;
    int decimals = 0; // what a tick's label needs: none for a step of 1 or more
};

// About `count` steps over the values from `low` to `high`, with a little room
// around them; `whole` keeps the step at 1 or more (counts, ranks and positions).
// A range of values never below zero keeps its axis from going below zero.
AxisTicks roundTicks(double low, double high, bool whole, int count = 5);

} // namespace tolvera
