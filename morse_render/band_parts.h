// The sources BandConditions mixes, each a stream that goes on sample after
// sample from its own seed, whatever the blocks it is asked for: the
// receiver's noise and crackles (band_noise.cpp), the wanted signal's fading
// (band_fading.cpp) and the interfering stations (band_stations.cpp).
// Private to morse_render.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "base/random.h"
#include "morse_render/band.h"

namespace morse {

// One second-order section, transposed direct form II.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;

    // Butterworth sections of quality q (the bilinear transform, prewarped).
    static Biquad low_pass(double hz, double q, int sample_rate);
    static Biquad high_pass(double hz, double q, int sample_rate);
    // |H|^2 at `hz`.
    double power_gain(double hz, int sample_rate) const;
    double operator()(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x + z2 - a1 * y;  // one product and one sum after y
        z2 = b2 * x - a2 * y;
        return y;
    }
};

class BandConditions::Noise {
  public:
    // White noise through the receiver's passband (limits::PASSBAND, fourth
    // order each side), scaled so that its power in 500 Hz around `tone_hz`
    // is `signal_power` / 10^(snr / 10); no noise without an snr. Crackles:
    // bursts of a few milliseconds at `crackles` a second on average, through
    // the same passband.
    Noise(std::optional<double> snr, double crackles, double signal_power, double tone_hz,
          uint64_t seed, int sample_rate);
    // The noise's RMS (crackles aside).
    double rms() const { return rms_; }
    // The crackles' peaks, at most this.
    void set_crackle_peak(double peak) { crackle_peak_ = peak; }
    // Adds the next n samples to out.
    void add(double* out, size_t n);
    // Goes n samples on without making them: the draws and the wait for the
    // next crackle go on, the filter's state stays, so what follows has the
    // statistics of the noise, not the samples it would have had.
    void skip(uint64_t n);

  private:
    // The power of unit white noise through the passband between lo and hi Hz.
    double band_power(double lo, double hi) const;
    uint64_t crackle_wait();
    double crackle();
    void add_crackles(double* x, size_t n);

    int sample_rate_;
    std::array<Biquad, 4> filter_;
    double scale_ = 0;  // of the unit white noise; 0 without noise
    double rms_ = 0;
    double through_ = 1;  // the passband's RMS gain on white noise
    uint64_t noise_at_;   // the noise's stream: sample k draws mix64(noise_at_ + (k + 1) GOLDEN)
    uint64_t made_ = 0;   // samples of noise made or skipped
    base::Rng crackle_rng_;
    double crackle_rate_;  // per sample
    double crackle_peak_ = 0;
    uint64_t until_crackle_ = 0;  // samples before the next one starts
    long long crackle_left_ = 0;  // samples of the current one
    double crackle_level_ = 0, crackle_decay_ = 0;
};

class BandConditions::Fading {
  public:
    // A level that falls by `depth_db` and comes back, over half-cosines in
    // dB, each fall and recovery together about `period` seconds long (0.75
    // to 1.25 times it, the fall a third to two thirds of it).
    Fading(double depth_db, double period, uint64_t seed, int sample_rate);
    // The next n gains into out.
    void fill(double* out, size_t n);
    // Goes n gains on without making them: what follows is as if they had
    // been made.
    void skip(uint64_t n);

  private:
    // The gain where the stream stands, then steps kNode samples on.
    double step();
    // Moves the stream `samples` on, drawing each new fall and rise.
    void advance(double samples);

    base::Rng rng_;
    double depth_db_;
    double period_;  // in samples
    bool falling_ = true;
    double half_ = 0, at_ = 0, rise_ = 0;  // this half's length and where in it; the next rise's
    double from_ = 1, to_ = 1;             // gains at the nodes either side
    int in_node_ = 0;
};

class BandConditions::Station {
  public:
    // A station with a call of its own sending messages at `station.wpm`,
    // at tone.freq + station.offset, its level station.level dB from
    // tone.amplitude, keyed with tone.rise_ms.
    Station(const QrmStation& station, const Tone& tone, uint64_t seed, int sample_rate);
    void add(double* out, size_t n);
    // Goes n samples on without keying them: what follows is as if they had
    // been keyed.
    void skip(uint64_t n);
    double amplitude() const { return tone_.amplitude; }

  private:
    void next_message();

    base::Rng rng_;
    Timing timing_;
    Tone tone_;
    int sample_rate_;
    std::string call_;
    std::optional<KeyedText> keyed_;
    size_t at_ = 0;
    std::vector<double> scratch_;
};

// A call sign as the band hears them: "DL3XY", "K1ABC", "S57DX".
std::string random_call(base::Rng& rng);
// One over of a station signing `call`: a CQ, a contest exchange, a
// report, a sign-off; keyable by parse_text().
std::string station_message(base::Rng& rng, const std::string& call);

}  // namespace morse
