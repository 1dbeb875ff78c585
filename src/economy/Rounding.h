#pragma once

#include <climits>
#include <cmath>

// Rounding rules shared by every formula and display: halves go to the even neighbour, and a
// double becomes an int by truncation toward zero, clamped to the int range. Written without the
// floating-point environment so that a changed rounding mode cannot alter a price.

// Nearest whole number, an exact half to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
inline double RoundEven(double x) {
    double rounded = std::round(x);
    if (std::fabs(x - std::trunc(x)) == 0.5) {
        rounded = 2.0 * std::round(x / 2.0);
    }
    return rounded;
}

// RoundEven at one decimal place.
inline double RoundEven1(double x) {
    return RoundEven(x * 10.0) / 10.0;
}

// RoundEven at two decimal places.
inline double RoundEven2(double x) {
    return RoundEven(x * 100.0) / 100.0;
}

// Truncation toward zero; values beyond the int range become the nearest limit, NaN becomes 0.
inline int TruncToInt(double x) {
    if (std::isnan(x)) {
        return 0;
    }
    if (x >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (x <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(x);
}
