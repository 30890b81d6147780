// Lesson audio: the layout of one lesson's cards (LessonLayout), each card's
// Morse (with its repeats) and its spoken answer in the order and with the
// pauses that the playback settings give, made into samples a block at a
// time. Only the layout is held, never the lesson's samples.
//
//   voice::LessonAudio audio(cards, settings, playback, &rules, &speaker);
//   std::vector<double> block(22050);
//   while (size_t n = audio.read(block)) sink(std::span(block).first(n));
//   // recognition card: Morse, thinking time, voice, after-thinking time, card space
//   // familiarity card: voice, thinking time, Morse, after-thinking time, card space
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "orvy_voice/lesson_layout.h"

namespace voice {

class LessonAudio {
  public:
    // Lays out the lesson (LessonLayout). The speaker says each card's answer
    // as the card is laid out, priming the batch of short answers it starts
    // (SpokenAnswers), so the voice comes out as if the lesson were primed
    // whole. `after_card` is called after each card with the number of cards
    // laid out; what it throws ends the layout. The speaker must outlive this
    // object: its cached answers are played from where they are.
    // ValueError "nothing to render" when no card adds audio, and as
    // check_lesson_length() before anything is said or keyed; the failures of
    // settings.timing(), of the Speaker and of the keying pass unchanged.
    LessonAudio(const std::vector<lessons::Word>& words, const lessons::Settings& settings,
                const Playback& playback, const Wordifier* wordifier, Speaker* speaker = nullptr,
                double voice_gain = 0.7, double rise_ms = 5.0, double amplitude = 0.7,
                std::string_view letter_mode = "plain",
                const std::function<void(size_t cards)>& after_card = {});

    // The lesson's length in samples.
    size_t size() const { return total_; }
    const LessonStats& stats() const { return layout_.stats(); }
    // The layout the audio plays, every answer said.
    const LessonLayout& layout() const { return layout_; }
    // The next samples of the lesson into `out`, as many as fit and are left;
    // returns how many (0 at the end).
    size_t read(std::span<double> out);

  private:
    std::unique_ptr<SpokenAnswers> answers_;  // null without a speaker
    LessonLayout layout_;
    double voice_gain_;
    size_t total_ = 0;
    size_t piece_ = 0;   // where read() goes on
    size_t offset_ = 0;  // within that piece
};

// The whole lesson as one buffer: LessonAudio read to its end, for short
// lessons and for tests. Fails as LessonAudio.
std::pair<morse::Samples, LessonStats> assemble(const std::vector<lessons::Word>& words,
                                                const lessons::Settings& settings,
                                                const Playback& playback,
                                                const Wordifier* wordifier,
                                                Speaker* speaker = nullptr, double voice_gain = 0.7,
                                                double rise_ms = 5.0, double amplitude = 0.7,
                                                std::string_view letter_mode = "plain");

}  // namespace voice
