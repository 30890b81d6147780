#include "base/range.h"

#include <cmath>

#include "base/errors.h"
#include "base/format.h"

namespace base {

std::string describe(const Range& range) {
    const std::string unit = *range.unit ? std::string(" ") + range.unit : "";
    return fmt_g(range.lo) + " to " + fmt_g(range.hi) + unit + (range.or_zero ? ", or 0" : "");
}

std::string range_problem(double value, const Range& range) {
    if (!std::isfinite(value)) return fmt_shortest(value) + " is not a finite number";
    if ((value < range.lo || value > range.hi) && !(range.or_zero && value == 0))
        return fmt_shortest(value) + " is out of range (" + describe(range) + ")";
    return "";
}

double checked(double value, const Range& range, std::string_view source) {
    const std::string problem = range_problem(value, range);
    if (!problem.empty()) throw ValueError(std::string(source) + ": " + problem);
    return value;
}

}  // namespace base
