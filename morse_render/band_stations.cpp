// Interfering stations: each keys what stations on the band send (CQs,
// contest exchanges, reports, sign-offs) with the lesson's own keying, one
// message after another with a pause between.
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "morse_render/band_parts.h"

namespace morse {

namespace {

// Prefixes from the bands' busiest countries; those that end in a digit take no other.
constexpr std::array<std::string_view, 44> kPrefixes = {
    "K",  "W",  "N",  "AA", "KB", "KD", "VE", "G",  "M",  "F",   "DL", "DJ", "DK", "I",  "IK",
    "EA", "ON", "PA", "OK", "SP", "OH", "SM", "LA", "OZ", "HB9", "JA", "VK", "ZL", "UA", "YU",
    "S5", "9A", "LZ", "YO", "HA", "OE", "EI", "GM", "CT", "PY",  "LU", "4X", "UR", "R"};
constexpr std::array<std::string_view, 16> kNames = {"TOM", "ANN", "JOE", "BOB", "PAT", "HANS",
                                                     "JAN", "IVO", "KEN", "LEE", "MAX", "RAY",
                                                     "SAM", "TED", "UWE", "EVA"};
constexpr std::array<std::string_view, 6> kReports = {"599", "5NN", "579", "559", "449", "569"};
constexpr std::array<std::string_view, 5> kWeather = {"SUNNY", "RAIN", "CLOUDY", "COLD", "WARM"};
// The pause before each message, in seconds.
constexpr double kGapLo = 0.4, kGapHi = 2.5;

template <size_t N>
std::string_view pick(base::Rng& rng, const std::array<std::string_view, N>& from) {
    // One draw per pick; the index stays under N, so the array must not be empty.
    return from[base::below(rng, N)];
}

// Pads to three digits: 7 becomes "007", 42 "042", and 999 stays as it is. The min keeps the
// unsigned subtraction from wrapping should the number ever have more than three digits.
std::string serial(base::Rng& rng) {
    const auto n = std::to_string(base::between(rng, 1, 999));
    return std::string(3 - std::min<size_t>(3, n.size()), '0') + n;
}

}  // namespace

std::string random_call(base::Rng& rng) {
    std::string call(pick(rng, kPrefixes));
    // "DL" gets a digit here, while "HB9" and "S5" already end in one. "9A" and "4X" end in a
    // letter, so they get one too.
    if (!std::isdigit(static_cast<unsigned char>(call.back())))
        call += static_cast<char>('0' + base::below(rng, 10));
    const long long letters = base::between(rng, 1, 3);
    for (long long i = 0; i < letters; ++i)
        call += static_cast<char>('A' + base::below(rng, 26));
    return call;
}

// The other call, the report and the name are drawn before the form is chosen, even for forms that
// leave them out. Adding or reordering draws changes every later message from the same seed.
std::string station_message(base::Rng& rng, const std::string& call) {
    const std::string other = random_call(rng);
    const std::string report(pick(rng, kReports));
    const std::string name(pick(rng, kNames));
    // The bound counts the eight numbered cases and the default, which takes 8; a new case needs
    // it raised.
    switch (base::below(rng, 9)) {
        case 0:
            return "CQ CQ DE " + call + " " + call + " K";
        case 1:
            return "CQ TEST " + call + " " + call;
        case 2:
            return other + " 5NN " + serial(rng);
        case 3:
            return "TU " + call;
        case 4:
            return other + " DE " + call + " GM UR RST " + report + " " + report + " NAME " + name +
                   " " + name + " HW? " + other + " DE " + call + " K";
        case 5:
            return "R R TNX FER QSO 73 <SK> " + other + " DE " + call;
        case 6:
            return call + " " + call;
        case 7:
            return "QRZ? " + call;
        default:
            return other + " DE " + call + " FB " + name + " UR " + report + " <BT> WX " +
                   std::string(pick(rng, kWeather)) + " <BT> " + other + " DE " + call + " <KN>";
    }
}

// The call is the stream's first draw, which relies on rng_ being declared before call_. The level
// is an amplitude ratio in dB: -20 gives a tenth of the wanted tone's amplitude, 0 the same.
BandConditions::Station::Station(const QrmStation& station, const Tone& tone, uint64_t seed,
                                 int sample_rate)
    : rng_(base::make_rng(seed)),
      timing_(station.wpm),
      tone_{tone.freq + station.offset, tone.rise_ms,
            tone.amplitude * std::pow(10.0, station.level / 20)},
      sample_rate_(sample_rate),
      call_(random_call(rng_)) {}

void BandConditions::Station::next_message() {
    // The pause is the keying's lead-in, with no tail, so the first message waits too. A draw of
    // 0.5 gives 1.45 s.
    const double gap = kGapLo + base::uniform(rng_) * (kGapHi - kGapLo);
    keyed_.emplace(station_message(rng_, call_), timing_, tone_, sample_rate_, gap, 0.0);
    at_ = 0;
}

void BandConditions::Station::add(double* out, size_t n) {
    if (scratch_.size() < n) scratch_.resize(n);
    while (n > 0) {
        // A message is drawn only when a sample of it is needed, here and in skip() alike, so
        // block sizes cannot shift the draws.
        if (!keyed_ || at_ == keyed_->size()) next_message();
        // Stops at the message's end, as key_range() requires: with 100 samples left of 512
        // wanted, 100 come from this message and 412 from what follows.
        const size_t m = std::min(n, keyed_->size() - at_);
        keyed_->key_range(scratch_.data(), at_, m);
        for (size_t i = 0; i < m; ++i)
            out[i] += scratch_[i];
        at_ += m;
        out += m;
        n -= m;
    }
}

// Messages passed over are still drawn, since their lengths and the stream's later draws depend on
// it; only the keying is saved.
void BandConditions::Station::skip(uint64_t n) {
    while (n > 0) {
        if (!keyed_ || at_ == keyed_->size()) next_message();
        const auto m = static_cast<size_t>(std::min<uint64_t>(n, keyed_->size() - at_));
        at_ += m;
        n -= m;
    }
}

}  // namespace morse
