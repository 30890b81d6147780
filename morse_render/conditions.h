// Band conditions as values: how much noise, fading and interference a lesson's
// Morse is heard through, and the pitch range each card's tone is drawn from.
// A Conditions is what a preset, the settings file, a job and the tool's
// options hold; BandConditions (band.h) makes its sound.
//
//   morse::Conditions c = morse::condition_preset("Poor");
//   c.snr = 6;                                      // S/N in dB
//   morse::check_conditions(c, "--snr");            // ValueError naming the range
//   auto pitch = morse::parse_pitch_range("400-900", "--pitch-range");
//   double hz = morse::card_pitch(pitch, job_seed, card);
//
// The ranges of every value are in limits.h.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_file.h"

namespace morse {

// Another station keying near the wanted one.
struct QrmStation {
    double offset = 300;  // Hz from the tone, either side (limits::QRM_OFFSET)
    double level = -6;    // dB against the wanted signal (limits::QRM_LEVEL)
    double wpm = 20;      // its speed (limits::QRM_SPEED)
    bool operator==(const QrmStation&) const = default;
};

// Each card's tone drawn between low and high, both included; low == high
// is one tone for every card.
struct PitchRange {
    double low = 0;
    double high = 0;
    bool operator==(const PitchRange&) const = default;
};

// The air a lesson is heard through. Every part is off by default, which is
// the clean signal exactly.
struct Conditions {
    std::optional<double> snr;        // dB (limits::SNR); none: no band noise
    double crackles = 0;              // atmospheric crackles per second (limits::CRACKLES)
    double qsb_depth = 0;             // dB of fading, 0 for none (limits::QSB_DEPTH)
    double qsb_period = 10;           // s, the mean length of one fade (limits::QSB_PERIOD)
    std::vector<QrmStation> qrm;      // up to limits::QRM_STATIONS.hi
    std::optional<PitchRange> pitch;  // none: the job's own tone for every card

    // True when the Morse comes out as it goes in: no noise, crackles,
    // fading or interference (a pitch range may still change the tone).
    bool clean() const;
    bool operator==(const Conditions&) const = default;
};

// ValueError "{source}: {problem}" for the first value out of its range in
// limits.h, as base::checked words it ("--snr: 50 is out of range (-10 to 40
// dB)"); an interfering station's values name it ("{source}, QRM station 2,
// offset: ..."); a pitch range as check_pitch_range().
void check_conditions(const Conditions& conditions, std::string_view source);

// ValueError "{source}: ..." when either end lies outside limits::PITCH, or
// "{source}: 900-400 Hz is reversed (LOW-HIGH, each 200 to 2000 Hz)" when
// low is above high.
void check_pitch_range(const PitchRange& range, std::string_view source);

// "400-900" (or "600", one tone) read as a pitch range, then checked as
// check_pitch_range(). ValueError "{source}: '...' is not a pitch range
// (LOW-HIGH in Hz, e.g. 400-900)" when it does not read as one.
PitchRange parse_pitch_range(std::string_view text, std::string_view source);

// "350:-10:18,-220" as interfering stations, each OFFSET[:LEVEL[:WPM]] with
// the values left out as QrmStation's; "none" (or nothing) for none.
// ValueError "{source}: '...' is not a station (OFFSET[:LEVEL[:WPM]], e.g.
// 350:-10:18)" for an item that does not read so; the count and the values
// are checked with the rest of the conditions (check_conditions()).
std::vector<QrmStation> parse_qrm_list(std::string_view text, std::string_view source);

// The stations as parse_qrm_list() reads them: "350:-10:18, -220:-6:22", or
// "none".
std::string qrm_text(std::span<const QrmStation> stations);

// The tone of card `card` (counted from 0): a whole number of hertz drawn in
// the range from the seed, the same for the same seed and card whatever the
// other cards are; range.low itself when the range has no width.
double card_pitch(const PitchRange& range, uint64_t seed, size_t card);

// What the conditions are, for tags, hover text and logs: "clean", or e.g.
// "S/N 10 dB, crackles 1/s, QSB 6 dB every 6 s, QRM +350 Hz -10 dB 18 wpm,
// pitch 400-900 Hz".
std::string describe(const Conditions& conditions);

// A named set of conditions, offered as a starting point to edit.
struct ConditionPreset {
    std::string_view name;
    Conditions conditions;
};

// "Clean", "Good", "Fair", "Poor", "Contest", from the easiest.
std::span<const ConditionPreset> condition_presets();
// The preset of that name (as written, case ignored). LookupError "no band
// conditions named 'X' (Clean, Good, Fair, Poor, Contest)" otherwise.
const Conditions& condition_preset(std::string_view name);

// The conditions as the settings file, a job and a preset file hold them:
// {"snr": 10, "crackles": 1, "qsb_depth": 6, "qsb_period": 8,
//  "qrm": [{"offset": 350, "level": -10, "wpm": 18}], "pitch_range": "400-900"};
// a part that is off is left out, so clean conditions are {}.
base::Json to_json(const Conditions& conditions);
// Reads what to_json() writes, each key optional, then checks it as
// check_conditions(). ValueError "{source}: unknown band condition key 'x'
// (snr, crackles, qsb_depth, qsb_period, qrm, pitch_range)", "{source}, qrm
// station 1: unknown key 'x' (offset, level, wpm)", "{source}, snr: \"ten\"
// is not a number", or as check_conditions().
Conditions conditions_from_json(const base::Json& json, std::string_view source);

}  // namespace morse
