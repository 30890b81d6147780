// Lesson settings, keying-time estimates and sendable text.
//
//   lessons::Settings s;          // the club's defaults: 12 wpm, 500 Hz, ...
//   s.wpm = 20; s.fwpm = 10;      // Farnsworth spacing
//   morse::Timing t = s.timing(); // the Timing every keying of the lesson uses
//   double secs = lessons::text_seconds("CQ CQ DE K7ABC", s);
//   auto [clean, dropped] = lessons::sendable("cq de <bt> k#");  // "CQ DE <BT> K", {"#"}
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/errors.h"
#include "morse_render/morse.h"

namespace lessons {

// A setting name that is not a field of Settings.
class UnknownSetting : public base::LookupError {
  public:
    using base::LookupError::LookupError;
    const char* kind() const noexcept override { return "UnknownSetting"; }
};

// How a lesson is generated and keyed. A plain value: each render builds its own.
struct Settings {
    double wpm = 12;                  // character speed
    double fwpm = 12;                 // effective speed; used only when below wpm
    double dit_frequency = 500;       // tone in Hz for every element
    double dah_frequency = 500;       // carried for callers; keying does not read it
    double pre_space = 2;             // seconds of silence before the first card
    double xtra_word_space_dits = 1;  // added to every word gap, in dits of the effective speed
    bool randomize = true;            // generated groups are random, else the letter set itself
    bool if_sticky_sets = false;      // the generator keeps `sticky_sets` together
    std::string sticky_sets = "BK";   // multi-character groups, separated by spaces
    bool if_override_time = false;    // `override_mins` replaces the lesson's practice time
    double override_mins = 2;
    bool if_override_min_max = false;  // `override_min`/`override_max` replace the group sizes
    long long override_min = 3;
    long long override_max = 3;

    using Value = std::variant<bool, long long, double, std::string>;

    Settings() = default;
    // The defaults overlaid by each named field in order. UnknownSetting
    // "unknown setting 'speed'" for a name that is not a field; ValueError
    // when the value's type does not suit the field (a whole number serves
    // for a real).
    explicit Settings(const std::vector<std::pair<std::string, Value>>& overrides);
    void set(const std::string& name, const Value& value);

    // The speed the listener hears: min(fwpm, wpm), Farnsworth spacing only
    // ever slowing the character speed down.
    double effective_wpm() const;
    // Timing(wpm, effective_wpm()) with the extra word space added to its word
    // gap. ValueError "char_wpm must be positive" when wpm <= 0, and
    // "fwpm must not be zero" when fwpm is 0 (the extra space divides by it).
    morse::Timing timing() const;
    // timing().word_gap.
    double word_gap() const;
};

// The tools' group-size options: when either is given the sizes are
// overridden, one size given alone (or with the other 0) serving as both.
// ValueError when the only size given is 0.
void apply_size_options(Settings& settings, std::optional<long long> min_size,
                        std::optional<long long> max_size);

// Seconds from the first tone of `word` to the end of its last; 0 when
// nothing in it can be keyed. Prosigns count as one character.
double word_seconds(std::string_view word, const morse::Timing& timing);

// Seconds to key a text of whitespace-separated words with settings.timing(),
// without the lead-in. Fails as Settings::timing().
double text_seconds(std::string_view text, const Settings& settings);

// The text reduced to what can be keyed, upper-cased, whitespace runs as one
// space and trimmed; and the dropped pieces in order, repeats included (one
// character, or a bracketed name such as "<XY>"). Never fails.
std::pair<std::string, std::vector<std::string>> sendable(std::string_view text);

}  // namespace lessons
