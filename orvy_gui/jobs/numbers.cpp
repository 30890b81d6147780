/*
 * Turns typed texts into numbers or throws a ValueError that names the field. The overloads with a
 * range call the plain ones first, so unreadable text is reported as such before any range is
 * considered.
 */
#include "orvy_gui/jobs/numbers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/errors.h"
#include "base/options.h"
#include "base/text.h"

namespace gui {

namespace {

// Never returns, so callers may dereference their optional right after the check.
[[noreturn]] void refuse(std::string_view what, std::string_view text, const char* kind) {
    throw base::ValueError(std::string(what) + ": " + base::quote(text) + " is not " + kind);
}

}  // namespace

// The tools' own reading of numbers (base::parse_number), finite only, with
// a decimal comma read as the decimal point.
double decimal_number(std::string_view what, std::string_view text) {
    std::string number(text);
    // Only a lone comma without a point is a decimal mark: "1,5" becomes "1.5", while "1,234.5"
    // reaches the parser unchanged.
    if (std::count(number.begin(), number.end(), ',') == 1 && number.find('.') == std::string::npos)
        number[number.find(',')] = '.';
    const auto value = base::parse_number(number);
    if (!value || !std::isfinite(*value)) refuse(what, text, "a number");
    return *value;
}

long long whole_number(std::string_view what, std::string_view text) {
    const auto value = base::parse_integer(std::string(text));
    if (!value) refuse(what, text, "a whole number");
    return *value;
}

double decimal_number(std::string_view what, std::string_view text, const base::Range& range) {
    return base::checked(decimal_number(what, text), range, what);
}

long long whole_number(std::string_view what, std::string_view text, const base::Range& range) {
    const long long value = whole_number(what, text);
    // Called only for its throw; returning the integer itself avoids a round trip through double.
    base::checked(static_cast<double>(value), range, what);
    return value;
}

}  // namespace gui
