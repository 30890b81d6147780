// Lesson audio: the cards of one lesson laid out as a list of pieces, each
// card's Morse (with its repeats) and its spoken answer in the order and with
// the pauses that the playback settings give, made into samples a block at a
// time. Only the layout is held, never the lesson's samples.
//
//   voice::LessonAudio audio(cards, settings, playback, &rules, &speaker);
//   std::vector<double> block(22050);
//   while (size_t n = audio.read(block)) sink(std::span(block).first(n));
//   // recognition card: Morse, thinking time, voice, after-thinking time, card space
//   // familiarity card: voice, thinking time, Morse, after-thinking time, card space
#pragma once

#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "morse_render/audio.h"
#include "orvy_lessons/cards.h"
#include "orvy_lessons/settings.h"
#include "orvy_voice/engine/speaker.h"
#include "orvy_voice/spoken/presets.h"
#include "orvy_voice/spoken/spoken_text.h"

namespace voice {

// What went into a lesson.
struct LessonStats {
    int cards = 0;                     // cards that added audio
    int morse = 0;                     // cards that were keyed
    int spoken = 0;                    // cards whose answer the Speaker was asked to say
    std::vector<std::string> dropped;  // what could not be keyed, in card order, repeats included
};

// round(seconds x SAMPLE_RATE) zero samples, ties to even, never fewer than 0.
morse::Samples _silence(double seconds);

// The pause between two plays of a card's Morse: repeat_spacing word spaces of
// 7 units at the slower of the two speeds.
double repeat_gap(const lessons::Settings& settings, const Playback& playback);

class LessonAudio {
  public:
    // Lays out the lesson. Without a speaker (nullptr), or with the voice
    // turned off, every card is Morse only. Morse never runs into Morse:
    // between two plays of a card and between two cards' Morse with nothing
    // said between them the silence is at least the lesson's word gap.
    // The speaker says each card's answer as the card is laid out, priming
    // the batch of short answers it starts (Speaker::prime_next), so the
    // voice comes out as if the lesson were primed whole. `after_card` is
    // called after each card with the number of cards laid out; what it
    // throws ends the layout. The speaker must outlive this object: its
    // cached answers are played from where they are.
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
    const LessonStats& stats() const { return stats_; }
    // The next samples of the lesson into `out`, as many as fit and are left;
    // returns how many (0 at the end).
    size_t read(std::span<double> out);

  private:
    // One piece: a run of silence, a cached answer scaled by a gain, or one
    // play of a card's Morse.
    struct Piece {
        size_t length = 0;
        const morse::Samples* voice = nullptr;
        double gain = 1.0;
        const morse::KeyedText* keyed = nullptr;
    };
    class Layout;

    std::deque<morse::KeyedText> keyings_;  // stable addresses for the pieces
    std::vector<Piece> pieces_;
    LessonStats stats_;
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
