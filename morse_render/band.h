// The band a lesson's Morse is heard through: the receiver's noise and
// crackles, the wanted signal's fading, and other stations keying nearby,
// made a block at a time beside a lesson's samples, so that a lesson is never
// held whole.
//
//   morse::BandConditions band(morse::condition_preset("Poor"), tone, job_seed);
//   // every sample of the lesson in order, in blocks of any size:
//   band.process(morse_block, morse::BandBlock::radio);    // keyed Morse or a pause
//   band.process(voice_block, morse::BandBlock::speech);   // a spoken answer
//
// The samples depend only on the conditions, the tone, the seed and which
// samples were speech, never on how the lesson was cut into blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "morse_render/audio.h"
#include "morse_render/conditions.h"

namespace morse {

// What a block of a lesson holds.
enum class BandBlock {
    radio,   // the wanted signal (keyed Morse, or zeros in the pauses): the receiver's output
    speech,  // a spoken answer, heard over the band ducked to silence
};

// The length of the fade that ducks the band under speech and brings it back.
inline constexpr double DUCK_SECONDS = 0.05;

class BandConditions {
  public:
    // Ready to hear a lesson keyed with `tone` (its pitch is the receiver's
    // reference: the S/N is measured in 500 Hz around it and the stations'
    // offsets count from it; its amplitude is the wanted signal's while the
    // key is down; its rise shapes the stations' keying) with every random
    // draw made from `seed`.
    // ValueError as check_conditions(); with band noise on, when the tone
    // lies outside limits::PASSBAND; when a station would sound outside
    // limits::QRM_PITCH.
    BandConditions(const Conditions& conditions, const Tone& tone, uint64_t seed,
                   int sample_rate = SAMPLE_RATE);
    ~BandConditions();
    BandConditions(const BandConditions&) = delete;
    BandConditions& operator=(const BandConditions&) = delete;

    // The next samples of the lesson, in place. A radio block holds the
    // wanted signal and gets what the receiver gives: the signal faded, with
    // the noise and the stations, all times gain(). A speech block keeps its
    // samples and gets the band beneath them, faded out over DUCK_SECONDS
    // from its first sample and back in over DUCK_SECONDS from the first
    // radio sample after it.
    void process(std::span<double> block, BandBlock what);

    // Goes n samples of the lesson on without making them, as a measure that
    // hears stretches of a lesson does: the fading, the stations and the duck
    // go on exactly as through process(); the noise goes on with the same
    // statistics, not the same samples.
    void skip(uint64_t n, BandBlock what);

    // The mix's gain: the wanted signal's amplitude over the peaks of the
    // mix (its own, the stations', 4.5 times the noise's RMS, the largest
    // crackle's), so that the mix peaks where the clean signal does and stays
    // within full scale. 1 when nothing is added to the signal.
    double gain() const { return gain_; }
    // Samples processed so far.
    uint64_t position() const { return position_; }

  private:
    class Noise;
    class Fading;
    class Station;

    void skip_sources(uint64_t n);

    std::unique_ptr<Noise> noise_;    // null without noise or crackles
    std::unique_ptr<Fading> fading_;  // null without fading
    std::vector<std::unique_ptr<Station>> stations_;
    double gain_ = 1;
    long long duck_length_;
    long long duck_;  // 0 (ducked) to duck_length_ (open); open from the start
    uint64_t position_ = 0;
    std::vector<double> fade_, band_;  // scratch, one chunk each
};

}  // namespace morse
