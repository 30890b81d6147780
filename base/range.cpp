/*
 * Tests a number against a Range and words the refusal: checked throws the problem range_problem
 * finds, which quotes describe for the allowed values.
 */
#include "base/range.h"

#include <cmath>

#include "base/errors.h"
#include "base/format.h"

namespace base {

std::string describe(const Range& range) {
    const std::string unit = *range.unit ? std::string(" ") + range.unit : "";
    // Negating swaps the ends, so -hi comes first.
    const std::string negative =
        range.either_sign ? fmt_g(-range.hi) + " to " + fmt_g(-range.lo) + " or " : "";
    return negative + fmt_g(range.lo) + " to " + fmt_g(range.hi) + unit +
           (range.or_zero ? ", or 0" : "");
}

std::string range_problem(double value, const Range& range) {
    // Must come first: NaN compares false with both bounds and would pass the test below.
    if (!std::isfinite(value)) return fmt_shortest(value) + " is not a finite number";
    // With either_sign and 50 to 600, -70 is tested as 70 and passes.
    const double size = range.either_sign ? std::abs(value) : value;
    if ((size < range.lo || size > range.hi) && !(range.or_zero && value == 0))
        return fmt_shortest(value) + " is out of range (" + describe(range) + ")";
    return "";
}

double checked(double value, const Range& range, std::string_view source) {
    const std::string problem = range_problem(value, range);
    if (!problem.empty()) throw ValueError(std::string(source) + ": " + problem);
    return value;
}

}  // namespace base
