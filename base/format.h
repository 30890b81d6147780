// Number formatting shared by the tools' reports.
#pragma once

#include <string>

namespace base {

// printf's %g: the shortest general form with six significant digits.
std::string fmt_g(double value);
// Fixed-point with the given number of decimals (printf's %.Nf).
std::string fmt_fixed(double value, int decimals);
// printf-style formatting into a std::string.
std::string sprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace base
