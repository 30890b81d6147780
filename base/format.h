// Number formatting shared by the tools' reports.
#pragma once

#include <string>

namespace base {

// printf's %g: the shortest general form with six significant digits.
std::string fmt_g(double value);
// A number as a value in a message, close to how it was written: a whole
// number below 1e15 in full ("2147483648", "100000"), anything else as the
// shortest text that reads back as the same number ("1e-20", "0.1", "1e+20",
// "nan").
std::string fmt_shortest(double value);
// Fixed-point with the given number of decimals (printf's %.Nf).
std::string fmt_fixed(double value, int decimals);
// A length as a clock shows it, to the nearest second: "0:07", "5:12" (minutes
// and seconds), "1:02:03" from an hour on. Below 0 counts as 0. Every length
// and position the programs show goes through this one rule.
std::string clock_text(double seconds);
// printf-style formatting into a std::string.
std::string sprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace base
