// Loudness as EBU R128 measures it (ITU-R BS.1770: K-weighting, 400 ms
// blocks, the absolute and the relative gate), through libebur128, and the
// levels a lesson's sound is set to: the target, the true-peak ceiling, the
// reference of the ReplayGain tags and the noise bed that keeps a Bluetooth
// sink awake. Mono audio at morse::SAMPLE_RATE; a lesson is a mono file
// played on both channels, so its loudness is given as dual mono, 3.01 dB
// above what the one channel measures.
//
//   voice::LoudnessMeter meter;
//   meter.add(block);                    // as many blocks as there are
//   double lufs = meter.integrated();    // mono; + DUAL_MONO_DB as played
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace voice {

// What one channel of a mono file played on both adds to its loudness.
inline constexpr double DUAL_MONO_DB = 3.0102999566398121;  // 10 log10 2
// The highest true peak a normalised lesson may reach, in dBTP.
inline constexpr double TRUE_PEAK_CEILING = -1.0;
// What the normalisation aims at instead, leaving the MP3 encoder room for
// the peaks its filters add.
inline constexpr double TRUE_PEAK_AIM = TRUE_PEAK_CEILING - 0.5;
// The loudness the ReplayGain tags' gain brings a file to (dual mono).
inline constexpr double REPLAYGAIN_REFERENCE = -18.0;

// The keep-alive noise bed: in every pause longer than MIN_SILENCE, faded in
// and out over FADE; the lesson's lead-in lasts at least LEAD_IN and carries
// the bed from its first sample, so a sleeping sink is awake before the first
// element. With the bed the silence after the last sound is at most MAX_TAIL.
struct KeepAlive {
    static constexpr double MIN_SILENCE = 1.0;  // seconds
    static constexpr double FADE = 0.05;
    static constexpr double LEAD_IN = 1.5;
};
// The most silence after a lesson's last sound when its sound is made for a
// car (loudness or keep-alive on).
inline constexpr double MAX_TAIL_SECONDS = 1.0;

inline double gain_of_db(double db) {
    return std::pow(10.0, db / 20.0);
}

class LoudnessMeter {
  public:
    // `true_peak` also measures the true peak (4 x oversampled), which costs
    // more than the loudness. Memory stays the same whatever the length.
    explicit LoudnessMeter(bool true_peak = false);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    void add(std::span<const double> samples);
    void add_zeros(size_t count);
    // The gated integrated loudness of everything added, in LUFS of the one
    // channel; -infinity when no block passes the gates (silence).
    double integrated() const;
    // The loudness of the last `seconds` added, ungated (the short-term
    // loudness for 3 s); -infinity for silence.
    double window(double seconds) const;
    // The highest absolute sample added, linear (1 = full scale).
    double sample_peak() const;
    // The highest true peak, linear; the sample peak unless measured.
    double true_peak() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The loudness of a piece of audio heard on its own (a spoken answer): the
// integrated loudness with room before and after it for the blocks that hold
// its edges, and its true peak, both of the one channel.
struct PieceLevel {
    double lufs = -HUGE_VAL;
    double true_peak = 0;
};
PieceLevel piece_level(std::span<const double> samples);

// The ReplayGain tags' values of a lesson whose one channel measures `lufs`
// with sample peak `peak`: "-2.00 dB" and "0.501187", written at a fixed
// width ("%+06.2f dB", the gain held to +-99.99; a silent lesson gets
// "+00.00 dB") so that a reserved tag frame can take them in place.
struct ReplayGain {
    double gain_db = 0;
    double peak = 0;
};
ReplayGain replay_gain(double lufs, double peak);

}  // namespace voice
