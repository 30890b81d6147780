// Lesson audio: the layout of one lesson's cards (LessonLayout), each card's
// Morse (with its repeats) and its spoken answer in the order and with the
// pauses that the playback settings give, made into samples a block at a
// time. Only the layout is held, never the lesson's samples.
//
//   voice::LessonAudio audio(cards, settings, playback, &rules, &speaker, job.voice_gain,
//                            morse::Tone{}.rise_ms, job.cw_gain, job.letters, {},
//                            voice::LayOut::first, {});
//   std::vector<double> block(22050);
//   while (size_t n = audio.read(block)) sink(std::span(block).first(n));
//   // recognition card: Morse, thinking time, voice, after-thinking time, card space
//   // familiarity card: voice, thinking time, Morse, after-thinking time, card space
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "morse_render/band.h"
#include "orvy_voice/lesson_layout.h"

namespace voice {

// When a lesson is laid out: whole before its first sample (its length is
// known, as a WAV header needs), or card by card as it is read, each answer
// said when its first sample is due (for a player: the first samples come
// before any speech they do not need). The samples are the same.
enum class LayOut { first, as_read };

// How a lesson's audio is finished beyond its layout and its Morse's level.
struct LessonSound {
    // Each spoken answer brought to this loudness (LUFS of the one channel,
    // piece_level()) under the true peak TRUE_PEAK_AIM; none: the answers
    // at the linear voice gain.
    std::optional<double> voice_lufs;
    // The keep-alive noise bed, in dBFS RMS: in the lead-in and in every
    // pause longer than KeepAlive::MIN_SILENCE, faded in and out. None: pauses
    // of digital zero.
    std::optional<double> keep_alive;
    LessonEnds ends;  // the layout's
    // The band the lesson is heard through (morse::BandConditions, from
    // `seed`, on the lesson's tone): noise and stations under the Morse and
    // through the pauses, ducked under the answers, the Morse faded. Its
    // pitch range gives each card its tone. Clean, the samples are the
    // layout's exactly.
    morse::Conditions conditions;
    uint64_t seed = 0;
    // Each answer's audio let go once its last card is played
    // (LessonLayout::played), so that the speaker holds only what is to come;
    // false keeps the speaker's cache for later lessons.
    bool release_answers = false;
};

class LessonAudio {
  public:
    // Lays out the lesson (LessonLayout). The speaker says each card's answer
    // as the card is laid out, priming the batch of short answers it starts
    // (SpokenAnswers), so the voice comes out as if the lesson were primed
    // whole. `after_card` is called after each card with the number of cards
    // laid out; what it throws ends the layout (and, laid out as read, the
    // read()). The speaker must outlive this object: its cached answers are
    // played from where they are.
    // ValueError "nothing to render" when no card adds audio (laid out as
    // read: from the read() that finds it), and as LessonLayout's length
    // guard before anything is said; the failures of settings.timing(), of
    // the Speaker and of the keying pass unchanged (laid out as read: from
    // read()); ValueError as morse::BandConditions for the sound's
    // conditions.
    LessonAudio(const std::vector<lessons::Word>& words, const lessons::Settings& settings,
                const Playback& playback, const Wordifier* wordifier, Speaker* speaker,
                double voice_gain, double rise_ms, double amplitude, std::string_view letter_mode,
                const std::function<void(size_t cards)>& after_card, LayOut when,
                const LessonSound& sound);

    // The lesson's length in samples; laid out as read, the samples read so far.
    size_t size() const { return total_; }
    const LessonStats& stats() const { return layout_.stats(); }
    // The layout the audio plays: whole and every answer said, or as far as
    // it is read.
    const LessonLayout& layout() const { return layout_; }
    // The next samples of the lesson into `out`, as many as fit and are left;
    // returns how many (0 at the end). Laid out as read, a read that has
    // samples already stops before an answer not said yet, so that they go
    // out before the speech is made.
    size_t read(std::span<double> out);
    // True until a sound is read: a keyed element at a level above 0, or a
    // spoken answer that is not silent.
    bool silent() const { return silent_; }

  private:
    // The gain of the answer of pieces()[piece_].
    double voice_gain_of(const LayoutPiece& piece);
    // The pauses from pieces()[piece_] on, as one silence: where it starts
    // and how long it is, and whether it carries the noise bed.
    void start_silence();
    // Adds the noise bed, where the silence carries it, to out[0, n).
    void add_bed(double* out, size_t n);

    std::unique_ptr<SpokenAnswers> answers_;  // null without a speaker
    LessonLayout layout_;
    double voice_gain_;
    double amplitude_;
    LayOut when_;
    LessonSound sound_;
    std::unique_ptr<morse::BandConditions> band_;          // null for clean conditions
    std::unordered_map<std::string, double> voice_gains_;  // by text, while it is kept
    double piece_gain_ = 0;                                // of the answer being read
    uint64_t position_ = 0;                                // samples read
    uint64_t silence_start_ = 0;
    uint64_t silence_length_ = 0;
    bool noise_ = false;  // the silence carries the bed
    bool silent_ = true;
    std::function<void(size_t cards)> after_card_;  // laid out as read
    size_t total_ = 0;
    size_t piece_ = 0;   // where read() goes on
    size_t offset_ = 0;  // within that piece
};

// The whole lesson as one buffer: LessonAudio read to its end, for short
// lessons and for tests. Fails as LessonAudio.
std::pair<morse::Samples, LessonStats> assemble(const std::vector<lessons::Word>& words,
                                                const lessons::Settings& settings,
                                                const Playback& playback,
                                                const Wordifier* wordifier, Speaker* speaker,
                                                double voice_gain, double rise_ms, double amplitude,
                                                std::string_view letter_mode);

}  // namespace voice
