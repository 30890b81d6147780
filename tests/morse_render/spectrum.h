// What the band tests measure in the sound: the power in a band of
// frequencies (Parseval over one FFT) and the frequency of a spectral peak.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <span>
#include <utility>
#include <vector>

namespace spectrum {

// The discrete Fourier transform of x, whose size is a power of two.
inline std::vector<std::complex<double>> fft(std::span<const double> x) {
    const size_t n = x.size();
    std::vector<std::complex<double>> a(x.begin(), x.end());
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * std::numbers::pi / len);
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (size_t k = 0; k < len / 2; ++k, wk *= w) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    return a;
}

// The mean power of x between lo and hi Hz.
inline double band_power(std::span<const double> x, double lo, double hi, int rate) {
    const auto spectrum = fft(x);
    const double n = static_cast<double>(x.size());
    double sum = 0;
    for (size_t k = 1; k < x.size() / 2; ++k) {
        const double hz = static_cast<double>(k) * rate / n;
        if (hz >= lo && hz <= hi) sum += std::norm(spectrum[k]);
    }
    return 2 * sum / (n * n);
}

// The frequency of the largest component of x between lo and hi Hz.
inline double peak_hz(std::span<const double> x, double lo, double hi, int rate) {
    const auto spectrum = fft(x);
    const double n = static_cast<double>(x.size());
    double best = -1, at = 0;
    for (size_t k = 1; k < x.size() / 2; ++k) {
        const double hz = static_cast<double>(k) * rate / n;
        if (hz >= lo && hz <= hi && std::norm(spectrum[k]) > best) {
            best = std::norm(spectrum[k]);
            at = hz;
        }
    }
    return at;
}

}  // namespace spectrum
