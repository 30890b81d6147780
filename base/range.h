// The range a number from outside (an option, a preset, a lesson file, the
// window) must lie in before any work is done with it, and the one wording
// of the message that refuses it.
//
//   constexpr base::Range kSpeed{1, 100, "wpm"};
//   base::checked(value, kSpeed, "preset file Rec.json, key 'wpm'");
//   // ValueError "preset file Rec.json, key 'wpm': 1e-300 is out of range (1 to 100 wpm)"
#pragma once

#include <string>
#include <string_view>

namespace base {

// A closed range, with the unit its messages show after the numbers.
struct Range {
    double lo;
    double hi;
    const char* unit = "";     // "wpm", "Hz", "s"; "" for a plain count
    bool or_zero = false;      // 0 is accepted too, where it means "none"
    bool either_sign = false;  // -hi to -lo is accepted too (an offset either side)
};

// "1 to 100 wpm", "1 to 100 wpm, or 0", "-600 to -50 or 50 to 600 Hz".
std::string describe(const Range& range);

// Empty when `value` is finite and within `range`; otherwise what is wrong
// with it: "nan is not a finite number", "1e-20 is out of range (1 to 100 wpm)".
std::string range_problem(double value, const Range& range);

// `value` when it is finite and within `range`; otherwise ValueError
// "{source}: {problem}".
double checked(double value, const Range& range, std::string_view source);

}  // namespace base
