/*
 * Feeds mono samples to libebur128 and reads loudness and peaks back. A LoudnessMeter owns one
 * library state, which add() and add_zeros() extend and the const methods query; check() turns
 * library errors into exceptions. piece_level() runs a meter of its own over one padded piece, and
 * replay_gain() is plain arithmetic on finished measurements.
 */
#include "orvy_voice/loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <vector>

#include "base/errors.h"
#include "morse_render/audio.h"

namespace voice {

namespace {

constexpr size_t kZeroBlock = 4096;

// Around a piece measured alone: enough silence that every 400 ms block
// holding a part of it is measured.
constexpr double kBeforePiece = 0.3;
constexpr double kAfterPiece = 0.4;

void check(int error) {
    if (error != EBUR128_SUCCESS)
        throw base::RuntimeError("the loudness measurement failed (" + std::to_string(error) + ")");
}

}  // namespace

struct LoudnessMeter::State {
    ebur128_state* st = nullptr;
    bool true_peak = false;
    ~State() {
        if (st) ebur128_destroy(&st);
    }
};

LoudnessMeter::LoudnessMeter(bool true_peak) : state_(std::make_unique<State>()) {
    // The histogram keeps the gating's memory the same for any length.
    int mode = EBUR128_MODE_I | EBUR128_MODE_S | EBUR128_MODE_SAMPLE_PEAK | EBUR128_MODE_HISTOGRAM;
    if (true_peak) mode |= EBUR128_MODE_TRUE_PEAK;
    state_->st = ebur128_init(1, morse::SAMPLE_RATE, mode);
    if (!state_->st) throw base::RuntimeError("cannot start the loudness measurement");
    state_->true_peak = true_peak;
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add(std::span<const double> samples) {
    if (!samples.empty())
        check(ebur128_add_frames_double(state_->st, samples.data(), samples.size()));
}

// Reuses one shared block of zeros, so a long silence needs no buffer of its length: 10000 samples
// go in as 4096, 4096 and 1808.
void LoudnessMeter::add_zeros(size_t count) {
    static const std::vector<double> zeros(kZeroBlock, 0.0);
    while (count > 0) {
        const size_t n = std::min(count, zeros.size());
        add(std::span(zeros).first(n));
        count -= n;
    }
}

double LoudnessMeter::integrated() const {
    double lufs = -HUGE_VAL;
    check(ebur128_loudness_global(state_->st, &lufs));
    return lufs;
}

double LoudnessMeter::window(double seconds) const {
    double lufs = -HUGE_VAL;
    // Short-term mode keeps 3 s of audio, and the library refuses a longer window, so 5 s is
    // measured as 3000 ms.
    const auto ms = static_cast<unsigned long>(std::clamp(seconds, 0.001, 3.0) * 1000);
    check(ebur128_loudness_window(state_->st, ms, &lufs));
    return lufs;
}

double LoudnessMeter::sample_peak() const {
    double peak = 0;
    check(ebur128_sample_peak(state_->st, 0, &peak));
    return peak;
}

double LoudnessMeter::true_peak() const {
    // Asking the library for a true peak it was not set up to measure is an error, hence the
    // fallback.
    if (!state_->true_peak) return sample_peak();
    double peak = 0;
    check(ebur128_true_peak(state_->st, 0, &peak));
    return peak;
}

PieceLevel piece_level(std::span<const double> samples) {
    LoudnessMeter meter(true);
    meter.add_zeros(static_cast<size_t>(kBeforePiece * morse::SAMPLE_RATE));
    meter.add(samples);
    meter.add_zeros(static_cast<size_t>(kAfterPiece * morse::SAMPLE_RATE));
    return {meter.integrated(), meter.true_peak()};
}

ReplayGain replay_gain(double lufs, double peak) {
    // Silence measures -infinity, which would otherwise come out as the largest gain.
    if (!std::isfinite(lufs)) return {0, peak};
    // A channel at -23 LUFS plays at about -19.99 as dual mono, so the gain is about +1.99 dB.
    const double gain = REPLAYGAIN_REFERENCE - (lufs + DUAL_MONO_DB);
    return {std::clamp(gain, -99.99, 99.99), peak};
}

}  // namespace voice
