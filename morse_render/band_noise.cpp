// The receiver's noise: white noise through the passband at the set S/N,
// and atmospheric crackles through the same passband.
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "morse_render/band_parts.h"
#include "morse_render/limits.h"

namespace morse {

namespace {

// The band the S/N counts the noise in, centred on the tone.
constexpr double kSnrBandwidth = 500;
// The two sections of a fourth-order Butterworth filter.
constexpr double kQ1 = 0.54119610014619698;  // 1 / (2 cos(pi/8))
constexpr double kQ2 = 1.3065629648763766;   // 1 / (2 cos(3 pi/8))
// Crackles: their decay time constant, and how many of those each lasts.
constexpr double kCrackleTauLo = 0.3e-3, kCrackleTauHi = 2e-3;
constexpr double kCrackleTaus = 6;

Biquad section(double hz, double q, int sample_rate, bool high) {
    const double w = 2 * std::numbers::pi * hz / sample_rate;
    const double c = std::cos(w), alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    Biquad s;
    const double b = high ? (1 + c) / 2 : (1 - c) / 2;
    s.b0 = b / a0;
    s.b1 = (high ? -2 * b : 2 * b) / a0;
    s.b2 = b / a0;
    s.a1 = -2 * c / a0;
    s.a2 = (1 - alpha) / a0;
    return s;
}

// The noise is made this many samples at a time, then filtered.
constexpr size_t kRun = 256;
// Added to the filter's input with alternating sign: keeps the sections'
// states normal numbers when the input is zeros.
constexpr double kDenormalGuard = 1e-20;

// Unit-variance white noise from one draw: the sum of two uniform numbers.
double white(uint64_t r) {
    const auto hi = static_cast<int32_t>(static_cast<uint32_t>(r >> 32));
    const auto lo = static_cast<int32_t>(static_cast<uint32_t>(r));
    // Each in [-1, 1), variance 1/3; the sum's is 2/3.
    constexpr double kScale = 0x1p-31 * 1.2247448713915890;  // sqrt(3/2)
    return (static_cast<double>(hi) + static_cast<double>(lo)) * kScale;
}

}  // namespace

Biquad Biquad::low_pass(double hz, double q, int sample_rate) {
    return section(hz, q, sample_rate, false);
}

Biquad Biquad::high_pass(double hz, double q, int sample_rate) {
    return section(hz, q, sample_rate, true);
}

double Biquad::power_gain(double hz, int sample_rate) const {
    const std::complex<double> back = std::polar(1.0, -2 * std::numbers::pi * hz / sample_rate);
    const std::complex<double> back2 = back * back;
    return std::norm((b0 + b1 * back + b2 * back2) / (1.0 + a1 * back + a2 * back2));
}

BandConditions::Noise::Noise(std::optional<double> snr, double crackles, double signal_power,
                             double tone_hz, uint64_t seed, int sample_rate)
    : sample_rate_(sample_rate),
      filter_{Biquad::high_pass(limits::PASSBAND.lo, kQ1, sample_rate),
              Biquad::high_pass(limits::PASSBAND.lo, kQ2, sample_rate),
              Biquad::low_pass(limits::PASSBAND.hi, kQ1, sample_rate),
              Biquad::low_pass(limits::PASSBAND.hi, kQ2, sample_rate)},
      noise_at_(base::derive_seed(seed, 1)),
      crackle_rng_(base::make_rng(base::derive_seed(seed, 2))),
      crackle_rate_(crackles / sample_rate) {
    const double nyquist = sample_rate / 2.0;
    through_ = std::sqrt(band_power(0, nyquist));
    if (snr) {
        const double in_band = band_power(tone_hz - kSnrBandwidth / 2, tone_hz + kSnrBandwidth / 2);
        scale_ = std::sqrt(signal_power / std::pow(10.0, *snr / 10) / in_band);
        rms_ = scale_ * through_;
    }
    if (crackle_rate_ > 0) until_crackle_ = crackle_wait();
}

double BandConditions::Noise::band_power(double lo, double hi) const {
    // Simpson's rule over the sections' power response; one-sided, unit
    // white noise has 2 / rate of power per hertz.
    lo = std::clamp(lo, 0.0, sample_rate_ / 2.0);
    hi = std::clamp(hi, 0.0, sample_rate_ / 2.0);
    if (!(hi > lo)) return 0;
    constexpr int kSteps = 2000;  // even
    const double h = (hi - lo) / kSteps;
    const auto gain = [&](double hz) {
        double g = 1;
        for (const Biquad& s : filter_)
            g *= s.power_gain(hz, sample_rate_);
        return g;
    };
    double sum = gain(lo) + gain(hi);
    for (int i = 1; i < kSteps; ++i)
        sum += (i % 2 ? 4 : 2) * gain(lo + i * h);
    return sum * h / 3 * 2 / sample_rate_;
}

uint64_t BandConditions::Noise::crackle_wait() {
    // Exponential, as for events that come at random at a mean rate.
    const double wait = -std::log1p(-base::uniform(crackle_rng_)) / crackle_rate_;
    return static_cast<uint64_t>(std::min(wait, 1e15));
}

double BandConditions::Noise::crackle() {
    if (crackle_left_ == 0) {
        if (until_crackle_ > 0) {
            --until_crackle_;
            return 0;
        }
        // A new one, then the wait for the next.
        const double tau =
            kCrackleTauLo + base::uniform(crackle_rng_) * (kCrackleTauHi - kCrackleTauLo);
        crackle_left_ = std::max(1LL, static_cast<long long>(kCrackleTaus * tau * sample_rate_));
        crackle_decay_ = std::exp(-1 / (tau * sample_rate_));
        // Peaks from a quarter of the largest to the largest, through the
        // passband's gain on white noise.
        crackle_level_ = crackle_peak_ * (0.25 + 0.75 * base::uniform(crackle_rng_)) / through_;
        until_crackle_ = crackle_wait();
    }
    --crackle_left_;
    const double x = crackle_level_ * white(crackle_rng_());
    crackle_level_ *= crackle_decay_;
    return x;
}

void BandConditions::Noise::add_crackles(double* x, size_t n) {
    // Most of the time between crackles passes at once.
    if (crackle_left_ == 0 && until_crackle_ >= n) {
        until_crackle_ -= n;
        return;
    }
    for (size_t i = 0; i < n; ++i)
        x[i] += crackle();
}

void BandConditions::Noise::add(double* out, size_t n) {
    std::array<double, kRun> x;
    std::array<Biquad, 4> f = filter_;  // kept in registers through the run
    for (size_t done = 0; done < n; done += kRun) {
        const size_t m = std::min(kRun, n - done);
        // The input: the next draws of the noise's stream (its n-th draw is
        // the n-th sample's, whatever the runs), the crackles, the guard.
        for (size_t i = 0; i < m; ++i)
            x[i] = ((made_ + i) % 2 ? -kDenormalGuard : kDenormalGuard) +
                   scale_ * white(base::mix64(noise_at_ + (made_ + i + 1) * base::GOLDEN));
        made_ += m;
        if (crackle_rate_ > 0) add_crackles(x.data(), m);
        double* to = out + done;
        for (size_t i = 0; i < m; ++i)
            to[i] += f[3](f[2](f[1](f[0](x[i]))));
    }
    filter_ = f;
}

void BandConditions::Noise::skip(uint64_t n) {
    made_ += n;
    until_crackle_ -= std::min(until_crackle_, n);
}

}  // namespace morse
