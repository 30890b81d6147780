// A job's settings are kept as the texts the user typed; they become numbers
// only when the job renders. These read them strictly, so that a typing slip
// fails that one job with a message instead of rendering something else.
#pragma once

#include <string_view>

#include "base/range.h"

namespace gui {

// A decimal number as the tools read one (base::parse_number), with
// optional surrounding white space: an optional sign, digits with an
// optional fraction, an optional exponent ("14", " 1.5 ", "-0.5", "2e1"); a
// comma is the decimal mark too ("1,5"), as typed where it is the usual one. ValueError "{what}:
// {text quoted} is not a number" for anything else, an empty text, "inf", "nan" and values out of
// range included.
double decimal_number(std::string_view what, std::string_view text);

// A whole decimal number with optional surrounding white space and an
// optional sign ("64", " 128 "). ValueError "{what}: {text quoted} is not a
// whole number" for anything else ("64.0" included) or a value out of range.
long long whole_number(std::string_view what, std::string_view text);

// The same, and within `range` (one of morse_render/limits.h): ValueError
// "{what}: 0.5 is out of range (1 to 100 wpm)" otherwise.
double decimal_number(std::string_view what, std::string_view text, const base::Range& range);
long long whole_number(std::string_view what, std::string_view text, const base::Range& range);

}  // namespace gui
