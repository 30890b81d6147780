// Morse alphabet, keying durations and the text-to-timeline parser.
//
//   morse::Timing t(20, 10);                       // 20 wpm characters, 10 wpm overall
//   auto segments = morse::build_timeline(morse::parse_text("CQ <BT>"), t);
//
// Everything here is pure computation on values.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"

namespace morse {

// Character (letters upper case only) to its pattern of "." and "-".
extern const std::map<char32_t, std::string> MORSE;
// Prosign name, upper case without brackets, to its pattern.
extern const std::map<std::string, std::string> PROSIGNS;

// Text that cannot be keyed. Carries only its message.
class UnknownCharacter : public base::Error {
  public:
    using base::Error::Error;
    const char* kind() const noexcept override { return "UnknownCharacter"; }
};

// Keying durations in seconds. Fields are public and writable: lesson
// settings widen word_gap after construction, and every reader takes the
// field values at the time of use.
struct Timing {
    double char_wpm;
    double eff_wpm;
    double unit;
    double dit;
    double dah;
    double intra;
    double char_gap;
    double word_gap;  // the whole gap between words
    bool farnsworth;

    // ValueError "char_wpm must be positive" when char_wpm <= 0. An absent or
    // zero eff_wpm means no Farnsworth spacing.
    explicit Timing(double char_wpm, std::optional<double> eff_wpm = std::nullopt);

    // The length of a dit at `wpm` words per minute: 1.2 / wpm, from PARIS
    // (50 units a word). Every unit of the system comes from here.
    static constexpr double unit_at(double wpm) { return 1.2 / wpm; }

    // PARIS plus one word gap with the current durations.
    double paris_seconds() const;
    // The eight-line report, no line feed after the last line.
    std::string describe() const;
};

// A character token carries its pattern; a word gap carries nothing.
struct Token {
    std::string pattern;  // empty for a word gap
    bool is_word_gap() const { return pattern.empty(); }
    bool operator==(const Token&) const = default;
};

struct Segment {
    bool tone;
    double seconds;
    bool operator==(const Segment&) const = default;
};

// Reads a text into character and word-gap tokens; prosigns as "<BT>".
// UnknownCharacter at the first character that cannot be keyed.
std::vector<Token> parse_text(std::string_view text);

// Lays tokens out as tones and silences, durations read from `timing` now.
std::vector<Segment> build_timeline(const std::vector<Token>& tokens, const Timing& timing);

}  // namespace morse
