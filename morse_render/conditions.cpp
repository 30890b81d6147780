/*
 * Checks band conditions against limits.h, reads pitch ranges and interfering stations from text,
 * words conditions for display and draws each card's tone. The two text readers promise different
 * things: parse_pitch_range() returns a range already checked, while parse_qrm_list() checks only
 * the form, so its stations still need check_conditions(). Nothing is kept between calls, and a
 * refused value is a ValueError led by the caller's source text.
 */
#include "morse_render/conditions.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/errors.h"
#include "base/format.h"
#include "base/options.h"
#include "base/random.h"
#include "base/range.h"
#include "base/text.h"
#include "morse_render/limits.h"

namespace morse {

namespace {

// The stream of the per-card tones among the seed's draws (band.cpp uses
// others of the same seed).
constexpr uint64_t kPitchStream = 0x7069'7463'6800;  // "pitch"

// A value from outside, at most this many characters of it in a message.
constexpr size_t kShownCharacters = 40;

// The cut is made on code points, not bytes, so a multi-byte character is never split; 41
// characters come out as the first 40 and "...".
std::string shown(std::string_view text) {
    const std::u32string wide = base::to_u32(text);
    if (wide.size() <= kShownCharacters) return base::quote(text);
    return base::quote(base::to_utf8(std::u32string_view(wide).substr(0, kShownCharacters)) +
                       "...");
}

// Collects the digits as one integer, then divides by ten for each digit after the point: "62.5"
// is 625 / 10. Signs and exponents are refused. At most twelve characters keep the integer below
// 10^12, which a double holds exactly.
std::optional<double> whole_number(std::string_view text) {
    const std::string trimmed = base::trim(text);
    if (trimmed.empty() || trimmed.size() > 12) return std::nullopt;
    double value = 0;
    size_t decimals = 0;
    bool point = false;
    for (const char c : trimmed) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            if (point) ++decimals;
        } else {
            return std::nullopt;
        }
    }
    // A lone point has no digits and would otherwise read as 0; "5." and ".5" do pass.
    if (trimmed == ".") return std::nullopt;
    return value / std::pow(10.0, static_cast<double>(decimals));
}

std::string signed_text(double value) {
    std::string text(value > 0 ? "+" : "");
    text += base::fmt_g(value);
    return text;
}

}  // namespace

// An S/N of 0 dB still counts as noise, since its presence is tested and not its value. qsb_period
// is left out because it means nothing at depth 0.
bool Conditions::clean() const {
    return !snr && crackles == 0 && qsb_depth == 0 && qrm.empty();
}

void check_pitch_range(const PitchRange& range, std::string_view source) {
    const std::string where(source);
    base::checked(range.low, limits::PITCH, where + ", LOW");
    base::checked(range.high, limits::PITCH, where + ", HIGH");
    // Both ends are within limits::PITCH by now, so 900-400 gets this message, while 900-100 has
    // already failed on HIGH.
    if (range.low > range.high)
        throw base::ValueError(where + ": " + base::fmt_g(range.low) + "-" +
                               base::fmt_g(range.high) + " Hz is reversed (LOW-HIGH, each " +
                               base::describe(limits::PITCH) + ")");
}

void check_conditions(const Conditions& c, std::string_view source) {
    const std::string where(source);
    if (c.snr) base::checked(*c.snr, limits::SNR, where + ", S/N");
    base::checked(c.crackles, limits::CRACKLES, where + ", crackles");
    base::checked(c.qsb_depth, limits::QSB_DEPTH, where + ", QSB depth");
    base::checked(c.qsb_period, limits::QSB_PERIOD, where + ", QSB period");
    base::checked(static_cast<double>(c.qrm.size()), limits::QRM_STATIONS,
                  where + ", QRM stations");
    for (size_t i = 0; i < c.qrm.size(); ++i) {
        const std::string station = where + ", QRM station " + std::to_string(i + 1);
        base::checked(c.qrm[i].offset, limits::QRM_OFFSET, station + ", offset");
        base::checked(c.qrm[i].level, limits::QRM_LEVEL, station + ", level");
        base::checked(c.qrm[i].wpm, limits::QRM_SPEED, station + ", speed");
    }
    if (c.pitch) check_pitch_range(*c.pitch, where + ", pitch range");
}

PitchRange parse_pitch_range(std::string_view text, std::string_view source) {
    const auto refuse = [&] {
        return base::ValueError(std::string(source) + ": " + shown(text) +
                                " is not a pitch range (LOW-HIGH in Hz, e.g. 400-900)");
    };
    // Without a '-' substr() takes the whole text and high copies low, so "600" gives 600-600.
    // Only the first '-' splits: "400-900-950" leaves "900-950" for high, which whole_number()
    // refuses, as it does the empty low of "-400".
    const size_t dash = text.find('-');
    const auto low = whole_number(text.substr(0, dash));
    const auto high = dash == std::string_view::npos ? low : whole_number(text.substr(dash + 1));
    if (!low || !high) throw refuse();
    const PitchRange range{*low, *high};
    check_pitch_range(range, source);
    return range;
}

std::vector<QrmStation> parse_qrm_list(std::string_view text, std::string_view source) {
    std::vector<QrmStation> stations;
    const std::string trimmed = base::trim(text);
    if (trimmed.empty() || base::lower(trimmed) == "none") return stations;
    // A missing comma counts as one at the end of the text, which puts `from` past size() and ends
    // the loop. With <=, a trailing comma still yields one last, empty item.
    for (size_t from = 0; from <= text.size();) {
        const size_t comma = std::min(text.find(',', from), text.size());
        const std::string_view item = text.substr(from, comma - from);
        from = comma + 1;
        QrmStation station;
        double* values[] = {&station.offset, &station.level, &station.wpm};
        size_t count = 0;
        bool ok = true;
        // For "350:-10" the passes store 350 in offset and -10 in level; `at` is then 8, past the
        // item's 7 characters, and wpm keeps its default of 20.
        for (size_t at = 0; ok && at <= item.size(); ++count) {
            const size_t colon = std::min(item.find(':', at), item.size());
            const auto value = base::parse_number(std::string(item.substr(at, colon - at)));
            // The count is tested before the store, so a fourth field fails the item instead of
            // writing past the three pointers.
            ok = count < std::size(values) && value.has_value();
            if (ok) *values[count] = *value;
            at = colon + 1;
        }
        if (!ok)
            throw base::ValueError(std::string(source) + ": " + shown(item) +
                                   " is not a station (OFFSET[:LEVEL[:WPM]], e.g. 350:-10:18)");
        stations.push_back(station);
    }
    return stations;
}

std::string qrm_text(std::span<const QrmStation> stations) {
    if (stations.empty()) return "none";
    std::string text;
    for (const QrmStation& s : stations)
        text += (text.empty() ? "" : ", ") + base::fmt_g(s.offset) + ":" + base::fmt_g(s.level) +
                ":" + base::fmt_g(s.wpm);
    return text;
}

double card_pitch(const PitchRange& range, uint64_t seed, size_t card) {
    if (!(range.high > range.low)) return range.low;
    // The first derivation sets the pitch draws apart from other uses of the seed; the second
    // gives each card its own generator, so no card's tone depends on the draws of another.
    base::Rng rng = base::make_rng(base::derive_seed(base::derive_seed(seed, kPitchStream), card));
    const double drawn = std::round(range.low + base::uniform(rng) * (range.high - range.low));
    // Rounding can leave a range with fractional ends: in 400.6-400.9 a draw of 400.7 rounds to
    // 401, and the clamp returns 400.9.
    return std::clamp(drawn, range.low, range.high);
}

// A pitch range is listed here but ignored by clean(), so conditions holding only a range are
// clean() without reading "clean".
std::string describe(const Conditions& c) {
    std::vector<std::string> parts;
    if (c.snr) parts.push_back("S/N " + base::fmt_g(*c.snr) + " dB");
    if (c.crackles > 0) parts.push_back("crackles " + base::fmt_g(c.crackles) + "/s");
    if (c.qsb_depth > 0)
        parts.push_back("QSB " + base::fmt_g(c.qsb_depth) + " dB every " +
                        base::fmt_g(c.qsb_period) + " s");
    for (const QrmStation& s : c.qrm)
        parts.push_back("QRM " + signed_text(s.offset) + " Hz " + signed_text(s.level) + " dB " +
                        base::fmt_g(s.wpm) + " wpm");
    if (c.pitch) {
        std::string pitch = "pitch " + base::fmt_g(c.pitch->low);
        if (c.pitch->high > c.pitch->low) pitch += '-' + base::fmt_g(c.pitch->high);
        parts.push_back(pitch + " Hz");
    }
    if (parts.empty()) return "clean";
    std::string text = parts.front();
    for (size_t i = 1; i < parts.size(); ++i)
        text += ", " + parts[i];
    return text;
}

}  // namespace morse
