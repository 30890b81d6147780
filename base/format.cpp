/*
 * Turns numbers into text through one vsnprintf wrapper, except that fmt_shortest goes to to_chars
 * for fractions and very large values.
 */
#include "base/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace base {

std::string sprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The measuring pass uses up its argument list, so the writing pass needs one of its own.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, args);
    va_end(args);
    return out;
}

std::string clock_text(double seconds) {
    // Rounding comes before the split into fields, so 59.6 gives 1:00 and not 0:60.
    const long long s = std::llround(std::max(0.0, seconds));
    if (s >= 3600) return sprintf("%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return sprintf("%lld:%02lld", s / 60, s % 60);
}

std::string fmt_g(double value) {
    return sprintf("%g", value);
}

std::string fmt_shortest(double value) {
    // Whole numbers as written ("100000", not "1e+05") while every digit is exact.
    if (std::abs(value) < 1e15 && value == std::trunc(value)) return sprintf("%.0f", value);
    char text[64];
    // NaN and the infinities also arrive here, since they fail the size test above.
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : fmt_g(value);
}

std::string fmt_fixed(double value, int decimals) {
    return sprintf("%.*f", decimals, value);
}

}  // namespace base
