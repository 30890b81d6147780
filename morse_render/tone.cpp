#include <algorithm>
#include <cmath>
#include <numbers>

#include "morse_render/audio.h"
#include "morse_render/limits.h"

namespace morse {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Writes n tone samples to `out` and returns the end phase. The sine runs as
// a rotation, re-anchored to the exact formula every few samples so that the
// result stays within rounding of amplitude x sin(w k / rate + phase).
double tone_into(double* out, long long n, double freq, int sample_rate, double rise_ms,
                 double amplitude, double phase) {
    const double w = kTwoPi * freq;
    const double step = w / sample_rate;
    const double cs = std::cos(step), sn = std::sin(step);
    constexpr long long kAnchor = 64;
    for (long long k0 = 0; k0 < n; k0 += kAnchor) {
        const double angle = w * static_cast<double>(k0) / sample_rate + phase;
        double s = std::sin(angle), c = std::cos(angle);
        const long long end = std::min(n, k0 + kAnchor);
        for (long long k = k0; k < end; ++k) {
            out[k] = amplitude * s;
            const double s2 = s * cs + c * sn;
            c = c * cs - s * sn;
            s = s2;
        }
    }

    long long rise = sample_count(rise_ms / 1000.0, sample_rate);
    rise = std::max(std::min(rise, n / 2), 1LL);
    for (long long j = 0; j < rise && j < n; ++j) {
        const double ramp =
            0.5 *
            (1 - std::cos(std::numbers::pi * static_cast<double>(j) / static_cast<double>(rise)));
        out[j] *= ramp;
        out[n - 1 - j] *= ramp;
    }

    double end = std::fmod(w * (static_cast<double>(n) / sample_rate) + phase, kTwoPi);
    if (end < 0) end += kTwoPi;
    if (end >= kTwoPi) end = 0;
    return end;
}

// Before any count is made: a duration that rounds to fewer than zero samples.
void refuse_negative(double seconds, int sample_rate, const char* what) {
    if (seconds * sample_rate < -0.5)
        throw base::ValueError(std::string(what) + " must not be negative");
}

}  // namespace

long long sample_count(double seconds, int sample_rate) {
    return static_cast<long long>(std::nearbyint(seconds * sample_rate));
}

std::pair<Samples, double> render_tone(double seconds, double freq, int sample_rate, double rise_ms,
                                       double amplitude, double phase) {
    const long long n = sample_count(seconds, sample_rate);
    if (n <= 0) return {Samples{}, phase};
    Samples out(static_cast<size_t>(n));
    const double end = tone_into(out.data(), n, freq, sample_rate, rise_ms, amplitude, phase);
    return {std::move(out), end};
}

KeyedText::KeyedText(std::string_view text, const Timing& timing, int sample_rate, double lead_in,
                     double tail)
    : sample_rate_(sample_rate) {
    const auto segments = build_timeline(parse_text(text), timing);
    if (sample_rate <= 0) throw base::ValueError("sample_rate must be positive");
    refuse_negative(lead_in, sample_rate, "lead_in");
    refuse_negative(tail, sample_rate, "tail");
    // The whole length first, in seconds, so that nothing is counted or
    // allocated for a keying beyond the lesson limit.
    double seconds = lead_in + tail;
    for (const auto& segment : segments)
        seconds += std::max(0.0, segment.seconds);
    limits::check_lesson_seconds(seconds);
    const long long lead = sample_count(lead_in, sample_rate);
    const long long end = sample_count(tail, sample_rate);
    long long at = lead;
    for (const auto& segment : segments) {
        const long long n = std::max(0LL, sample_count(segment.seconds, sample_rate));
        if (segment.tone && n > 0) tones_.push_back({static_cast<size_t>(at), n});
        at += n;
    }
    total_ = static_cast<size_t>(at + end);
}

void KeyedText::key_into(double* out, double freq, double rise_ms, double amplitude) const {
    double phase = 0.0;
    for (const auto& tone : tones_)
        phase = tone_into(out + tone.at, tone.count, freq, sample_rate_, rise_ms, amplitude, phase);
}

Samples render(std::string_view text, const Timing& timing, double freq, int sample_rate,
               double rise_ms, double amplitude, double lead_in, double tail) {
    const KeyedText keyed(text, timing, sample_rate, lead_in, tail);
    Samples out(keyed.size(), 0.0);
    keyed.key_into(out.data(), freq, rise_ms, amplitude);
    return out;
}

}  // namespace morse
