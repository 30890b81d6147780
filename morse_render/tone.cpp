#include <algorithm>
#include <cmath>
#include <numbers>

#include "morse_render/audio.h"
#include "morse_render/limits.h"

namespace morse {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Writes samples [from, to) of an n-sample tone to out[0, to - from). The sine
// runs as a rotation, re-anchored to the exact formula every 64 samples
// counted from the tone's start, so that the result stays within rounding of
// amplitude x sin(w k / rate + phase) and any stretch of the tone comes out
// bit for bit as it does in the whole tone.
// The raised-cosine ramp of `rise` samples at its j-th sample.
double ramp_at(long long j, long long rise) {
    return 0.5 *
           (1 - std::cos(std::numbers::pi * static_cast<double>(j) / static_cast<double>(rise)));
}

// `ramp`, when not empty, holds ramp_at(j, ramp.size()) for every j: taken
// instead of working those out for a tone whose rise is that long.
void tone_span(double* out, long long n, long long from, long long to, double freq, int sample_rate,
               double rise_ms, double amplitude, double phase, std::span<const double> ramp = {}) {
    const double w = kTwoPi * freq;
    const double step = w / sample_rate;
    const double cs = std::cos(step), sn = std::sin(step);
    constexpr long long kAnchor = 64;
    for (long long k0 = from - from % kAnchor; k0 < to; k0 += kAnchor) {
        const double angle = w * static_cast<double>(k0) / sample_rate + phase;
        double s = std::sin(angle), c = std::cos(angle);
        const long long end = std::min(to, k0 + kAnchor);
        for (long long k = k0; k < end; ++k) {
            if (k >= from) out[k - from] = amplitude * s;
            const double s2 = s * cs + c * sn;
            c = c * cs - s * sn;
            s = s2;
        }
    }

    long long rise = sample_count(rise_ms / 1000.0, sample_rate);
    rise = std::max(std::min(rise, n / 2), 1LL);
    const bool table = static_cast<long long>(ramp.size()) == rise;
    const auto shape = [&](long long j) {
        return table ? ramp[static_cast<size_t>(j)] : ramp_at(j, rise);
    };
    for (long long k = from; k < std::min(to, rise); ++k)
        out[k - from] *= shape(k);
    for (long long k = std::max(from, n - rise); k < to; ++k)
        out[k - from] *= shape(n - 1 - k);
}

// The phase at which the sine of a tone of n samples that started at `phase` would go on.
double end_phase(long long n, double freq, int sample_rate, double phase) {
    double end = std::fmod(kTwoPi * freq * (static_cast<double>(n) / sample_rate) + phase, kTwoPi);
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
    tone_span(out.data(), n, 0, n, freq, sample_rate, rise_ms, amplitude, phase);
    return {std::move(out), end_phase(n, freq, sample_rate, phase)};
}

KeyedText::KeyedText(std::string_view text, const Timing& timing, const Tone& tone, int sample_rate,
                     double lead_in, double tail)
    : tone_(tone), sample_rate_(sample_rate) {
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
    double phase = 0.0;
    for (const auto& segment : segments) {
        const long long n = std::max(0LL, sample_count(segment.seconds, sample_rate));
        if (segment.tone && n > 0) {
            elements_.push_back({static_cast<size_t>(at), n, phase});
            phase = end_phase(n, tone.freq, sample_rate, phase);
        }
        at += n;
    }
    total_ = static_cast<size_t>(at + end);
    // The ramp of every element long enough for its whole rise, worked out once.
    const long long rise = std::max(sample_count(tone.rise_ms / 1000.0, sample_rate), 1LL);
    ramp_.resize(static_cast<size_t>(rise));
    for (long long j = 0; j < rise; ++j)
        ramp_[static_cast<size_t>(j)] = ramp_at(j, rise);
}

void KeyedText::key_range(double* out, size_t from, size_t count) const {
    const size_t to = from + count;
    // The first element that ends after `from`.
    auto it = std::partition_point(elements_.begin(), elements_.end(), [from](const Element& e) {
        return e.at + static_cast<size_t>(e.count) <= from;
    });
    size_t at = from;
    for (; it != elements_.end() && it->at < to; ++it) {
        const size_t lo = std::max(at, it->at);
        const size_t hi = std::min(to, it->at + static_cast<size_t>(it->count));
        std::fill(out + (at - from), out + (lo - from), 0.0);
        tone_span(out + (lo - from), it->count, static_cast<long long>(lo - it->at),
                  static_cast<long long>(hi - it->at), tone_.freq, sample_rate_, tone_.rise_ms,
                  tone_.amplitude, it->phase, ramp_);
        at = hi;
    }
    std::fill(out + (at - from), out + count, 0.0);
}

Samples render(std::string_view text, const Timing& timing, double freq, int sample_rate,
               double rise_ms, double amplitude, double lead_in, double tail) {
    const KeyedText keyed(text, timing, {freq, rise_ms, amplitude}, sample_rate, lead_in, tail);
    Samples out(keyed.size());
    keyed.key_range(out.data(), 0, out.size());
    return out;
}

}  // namespace morse
