#include "morse_render/band.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/format.h"
#include "base/range.h"
#include "morse_render/band_parts.h"
#include "morse_render/limits.h"

namespace morse {

namespace {

// The sources are made this many samples at a time.
constexpr size_t kChunk = 512;
// The noise's peaks counted in its RMS when the mix's gain is set: its
// samples pass that a few times a minute, and full scale, where the mix's
// other peaks leave room, hardly ever.
constexpr double kNoisePeak = 4.5;
// The largest crackle against the mix's other peaks together.
constexpr double kCracklePeak = 0.5;
// The seeds' streams of the stations (the noise, crackles and fading use 1 to 3).
constexpr uint64_t kStationStream = 16;

}  // namespace

BandConditions::BandConditions(const Conditions& conditions, const Tone& tone, uint64_t seed,
                               int sample_rate)
    : duck_length_(std::max(1LL, sample_count(DUCK_SECONDS, sample_rate))), duck_(duck_length_) {
    check_conditions(conditions, "band conditions");
    if (conditions.snr) base::checked(tone.freq, limits::PASSBAND, "the tone, with band noise");
    for (size_t i = 0; i < conditions.qrm.size(); ++i) {
        const QrmStation& station = conditions.qrm[i];
        base::checked(tone.freq + station.offset, limits::QRM_PITCH,
                      "QRM station " + std::to_string(i + 1) + " at " +
                          base::fmt_g(station.offset) + " Hz from the " + base::fmt_g(tone.freq) +
                          " Hz tone");
    }

    double peaks = tone.amplitude;
    for (size_t i = 0; i < conditions.qrm.size(); ++i) {
        stations_.push_back(std::make_unique<Station>(
            conditions.qrm[i], tone, base::derive_seed(seed, kStationStream + i), sample_rate));
        peaks += stations_.back()->amplitude();
    }
    if (conditions.snr || conditions.crackles > 0) {
        noise_ = std::make_unique<Noise>(conditions.snr, conditions.crackles,
                                         tone.amplitude * tone.amplitude / 2, tone.freq, seed,
                                         sample_rate);
        peaks += kNoisePeak * noise_->rms();
        if (conditions.crackles > 0) {
            noise_->set_crackle_peak(kCracklePeak * peaks);
            peaks *= 1 + kCracklePeak;
        }
    }
    if (conditions.qsb_depth > 0)
        fading_ = std::make_unique<Fading>(conditions.qsb_depth, conditions.qsb_period, seed,
                                           sample_rate);
    // Without a wanted signal there is nothing else either.
    if (peaks > 0) gain_ = tone.amplitude / peaks;
}

BandConditions::~BandConditions() = default;

void BandConditions::process(std::span<double> block, BandBlock what) {
    position_ += block.size();
    if (!noise_ && !fading_ && stations_.empty()) return;
    const bool speech = what == BandBlock::speech;
    fade_.resize(kChunk);
    band_.resize(kChunk);
    for (size_t done = 0; done < block.size();) {
        double* x = block.data() + done;
        const size_t n = std::min(kChunk, block.size() - done);
        std::fill_n(band_.begin(), n, 0.0);
        if (noise_) noise_->add(band_.data(), n);
        for (const auto& station : stations_)
            station->add(band_.data(), n);
        if (fading_)
            fading_->fill(fade_.data(), n);
        else
            std::fill_n(fade_.begin(), n, 1.0);
        if (!speech && duck_ == duck_length_) {
            for (size_t i = 0; i < n; ++i)
                x[i] = gain_ * (fade_[i] * x[i] + band_[i]);
        } else if (!(speech && duck_ == 0)) {  // ducked out, the speech is left as it is
            for (size_t i = 0; i < n; ++i) {
                // The duck moves a step toward open or shut, a raised cosine across the fade.
                if (speech && duck_ > 0)
                    --duck_;
                else if (!speech && duck_ < duck_length_)
                    ++duck_;
                double duck = duck_ == duck_length_ ? 1.0 : 0.0;
                if (duck_ > 0 && duck_ < duck_length_)
                    duck = 0.5 * (1 - std::cos(std::numbers::pi * static_cast<double>(duck_) /
                                               static_cast<double>(duck_length_)));
                const double band = duck * band_[i];
                x[i] = speech ? x[i] + gain_ * band : gain_ * (fade_[i] * x[i] + band);
            }
        }
        done += n;
    }
}

void BandConditions::skip(uint64_t n, BandBlock what) {
    position_ += n;
    skip_sources(n);
    const auto count = static_cast<long long>(std::min<uint64_t>(n, duck_length_));
    duck_ = what == BandBlock::speech ? std::max(0LL, duck_ - count)
                                      : std::min(duck_length_, duck_ + count);
}

void BandConditions::skip_sources(uint64_t n) {
    if (noise_) noise_->skip(n);
    if (fading_) fading_->skip(n);
    for (const auto& station : stations_)
        station->skip(n);
}

}  // namespace morse
