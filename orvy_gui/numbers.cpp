/*
 * Turns typed text into numbers and throws base::ValueError, naming the field and quoting the
 * text, when it cannot. Both parsers trim the text, accept one leading "+" and insist that
 * std::from_chars uses up everything that is left. Decimals first pass a check of their written
 * form. The overloads with a range parse first and then hand the value to base::checked.
 */
#include "orvy_gui/numbers.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "base/errors.h"
#include "base/text.h"

namespace gui {

namespace {

bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

// The index after the run of digits that starts at `i`; `i` itself when there is none, which is
// how callers detect missing digits.
size_t digits_from(std::string_view s, size_t i) {
    while (i < s.size() && is_ascii_digit(s[i]))
        ++i;
    return i;
}

// True when `s` is exactly: sign? digits ("." digits?)? | sign? "." digits, then (e sign? digits)?
bool decimal_form(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const size_t int_end = digits_from(s, i);
    bool digits = int_end > i;
    i = int_end;
    if (i < s.size() && s[i] == '.') {
        const size_t frac_end = digits_from(s, i + 1);
        // Digits on either side of the point are enough: "5." and ".5" pass, "." alone does not.
        digits = digits || frac_end > i + 1;
        i = frac_end;
    }
    if (!digits) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        const size_t exp_end = digits_from(s, j);
        // An "e" must have digits after it, so "1e" and "1e+" are refused.
        if (exp_end == j) return false;
        i = exp_end;
    }
    return i == s.size();
}

[[noreturn]] void refuse(std::string_view what, std::string_view text, const char* kind) {
    throw base::ValueError(std::string(what) + ": " + base::quote(text) + " is not " + kind);
}

}  // namespace

double decimal_number(std::string_view what, std::string_view text) {
    const std::string s = base::trim(text);
    // Keeps out the "inf" and "nan" that from_chars would read, and guarantees that `s` is not
    // empty for s.front() below.
    if (!decimal_form(s)) refuse(what, text, "a number");
    // from_chars takes no leading "+".
    const size_t skip = s.front() == '+' ? 1 : 0;
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data() + skip, s.data() + s.size(), value);
    // A well-formed number too large for a double, such as "1e999", is refused here through `ec`.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        refuse(what, text, "a number");
    return value;
}

long long whole_number(std::string_view what, std::string_view text) {
    const std::string s = base::trim(text);
    const size_t skip = !s.empty() && s.front() == '+' ? 1 : 0;
    // Refuses an empty text and a lone "+", then "+-5", which would be read as -5 once the "+" is
    // skipped. The size test comes first so that s[1] exists.
    if (s.size() == skip || (skip == 1 && s[1] == '-')) refuse(what, text, "a whole number");
    long long value = 0;
    const auto [end, ec] = std::from_chars(s.data() + skip, s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) refuse(what, text, "a whole number");
    return value;
}

double decimal_number(std::string_view what, std::string_view text, const base::Range& range) {
    return base::checked(decimal_number(what, text), range, what);
}

long long whole_number(std::string_view what, std::string_view text, const base::Range& range) {
    const long long value = whole_number(what, text);
    // The range is tested on a double; the integer itself is returned, unconverted.
    base::checked(static_cast<double>(value), range, what);
    return value;
}

}  // namespace gui
