#pragma once

#include <string>

// The default text form of a number on every screen: at most 15 significant digits, '.' as the
// decimal separator, no thousands separator and no trailing zeros (1.5, 12, -3, 1E+30).
std::string NumberText(double value);
