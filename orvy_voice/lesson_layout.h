// The layout of a lesson: its cards as a list of pieces (keyed Morse, spoken
// answers, silences) with the card each belongs to, laid out a card at a
// time. The one place that decides what comes in which order and how long
// the pauses are: the lesson's audio (LessonAudio) plays these pieces, and
// the lesson's timeline is drawn from them.
//
// The answers come from an Answers: SpokenAnswers says them with a Speaker
// (what a render plays), EstimatedAnswers only tells their lengths, from a
// Speaker's cache where it has them, else from the text (what a picture
// needs, without speech synthesis).
//
//   voice::SpokenAnswers answers(speaker);
//   voice::LessonLayout layout(cards, settings, playback, &rules, &answers,
//                              morse::Tone{}.rise_ms, job.cw_gain, job.letters, {});
//   while (layout.add_card()) layout.say_pending();
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "morse_render/audio.h"
#include "morse_render/conditions.h"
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

// The time a voice takes per character of a spoken answer at rate 1, pauses
// between its words included: what an estimate counts before a word is said.
inline constexpr double SPOKEN_SECONDS_PER_CHARACTER = 0.075;

// The samples an answer not said yet is guessed to take at the voice's
// `rate` (1 when not above 0): SPOKEN_SECONDS_PER_CHARACTER per character
// of its trimmed text. The one guess of spoken time.
size_t estimated_answer_samples(const std::string& text, double rate);

enum class PieceKind { morse, voice, pause };

// One piece of the layout.
struct LayoutPiece {
    PieceKind kind = PieceKind::pause;
    std::optional<size_t> card;               // the card's index; none for the lead-in
    size_t length = 0;                        // samples; a pending answer's is not known yet
    const morse::KeyedText* keyed = nullptr;  // a play of the card's Morse
    const morse::Samples* voice = nullptr;    // a said answer (null when only its length is known)
    bool pending = false;                     // an answer not asked for yet
};

// An answer as the layout takes it: its length, and its audio when it was said.
struct Answer {
    size_t length = 0;
    const morse::Samples* audio = nullptr;
};

// The spoken answers of a lesson's cards, asked for in card order.
class Answers {
  public:
    virtual ~Answers() = default;
    // The answer of texts[card], which is not empty; `texts` holds every
    // card's text, so that the answers that follow can be prepared with it.
    virtual Answer answer(std::span<const std::string> texts, size_t card) = 0;
    // No card after this one says `text`: its audio may go.
    virtual void release(const std::string& /*text*/) {}
};

// Says each answer with the speaker as its card comes, priming the batch of
// short answers the card starts (Speaker::prime_next), so the voice comes out
// as if the lesson were primed whole. Fails as the Speaker.
class SpokenAnswers : public Answers {
  public:
    explicit SpokenAnswers(Speaker& speaker) : speaker_(speaker) {}
    Answer answer(std::span<const std::string> texts, size_t card) override;
    void release(const std::string& text) override;

  private:
    Speaker& speaker_;
};

// The lengths of the answers without saying any: the length of what
// `speaker` (may be null) has cached for the text, else
// estimated_answer_samples() at `rate`.
class EstimatedAnswers : public Answers {
  public:
    EstimatedAnswers(const Speaker* speaker, double rate) : speaker_(speaker), rate_(rate) {}
    Answer answer(std::span<const std::string> texts, size_t card) override;

  private:
    const Speaker* speaker_;
    double rate_;
};

// The ends of a lesson: its lead-in at least `lead_in` seconds (the lesson's
// own delay before the first card counts toward it), and the silence after its
// last sound at most `max_tail` seconds.
struct LessonEnds {
    double lead_in = 0;
    double max_tail = HUGE_VAL;
};

// The tones of a lesson's cards: each card's own, drawn in `range` from
// `seed` (morse::card_pitch), or, without a range, the lesson's tone for all.
struct CardTones {
    std::optional<morse::PitchRange> range;
    uint64_t seed = 0;
};

class LessonLayout {
  public:
    // Ready to lay out the lesson. Without answers (nullptr), or with the
    // voice turned off, every card is Morse only. Morse never runs into Morse:
    // between two plays of a card and between two cards' Morse with nothing
    // said between them the silence is at least the lesson's word gap.
    // Each card is keyed at its tone from `tones`, with the lesson's shaping
    // and amplitude. `wordifier` and `answers` must outlive this object. A silence is
    // laid out once the piece after it is (or the last card is), so that a
    // pause is whole when it is read and the tail can be held to `ends`.
    // ValueError as morse::limits::check_lesson_seconds() before anything is
    // said or audio is made, when the lesson laid out with every answer taking
    // no time would pass the limit, and for a card whose spoken text holds more than
    // morse::limits::MAX_SPOKEN_CHARACTERS; morse::UnknownCharacter as
    // lessons::check_sendable() for cards of which nothing can be keyed when
    // the voice says nothing either (a file of silence); the failures of
    // settings.timing() pass unchanged.
    LessonLayout(const std::vector<lessons::Word>& words, const lessons::Settings& settings,
                 const Playback& playback, const Wordifier* wordifier, Answers* answers,
                 double rise_ms, double amplitude, std::string_view letter_mode,
                 const LessonEnds& ends, const CardTones& tones = {});
    LessonLayout(const LessonLayout&) = delete;
    LessonLayout& operator=(const LessonLayout&) = delete;

    // Lays out the next card; its answer stays pending until say_pending()
    // or say(). False once every card is laid out. Fails as the keying.
    bool add_card();
    // Asks for every pending answer, in order. Fails as the Answers.
    void say_pending();
    // Asks for the answer of pieces()[index] when it is pending.
    void say(size_t index);
    // pieces()[index], an answer, has been played: when no later card says
    // its text, its audio is let go (Answers::release) and the piece keeps
    // only its length.
    void played(size_t index);
    // ValueError "nothing to render" when every card is laid out and none
    // added audio.
    void check_not_empty() const;

    bool complete() const { return next_card_ == words_.size(); }
    size_t cards_laid_out() const { return next_card_; }
    size_t cards_total() const { return words_.size(); }
    const std::vector<LayoutPiece>& pieces() const { return pieces_; }
    const LessonStats& stats() const { return stats_; }
    // The keyed text of card `card` (empty when nothing of it is keyed), and
    // what the voice says for it (empty without a voice).
    std::string keyed_text(size_t card) const;
    const std::string& said_text(size_t card) const;

  private:
    // Whether the constructor checks the lesson's length first.
    enum class Guard { check, none };
    LessonLayout(const std::vector<lessons::Word>& words, const lessons::Settings& settings,
                 const Playback& playback, const Wordifier* wordifier, Answers* answers,
                 double rise_ms, double amplitude, std::string_view letter_mode,
                 const LessonEnds& ends, const CardTones& tones, Guard guard);
    // On a layout just made: every card laid out, its answers asked for and
    // its pieces counted and let go, so that nothing is held; the samples
    // of the whole.
    size_t lay_out_and_count();

    void silence(double seconds);
    void zeros(size_t n, size_t card);
    void morse(const morse::KeyedText& keyed, size_t card);
    // The held silence laid out, before the piece that follows it.
    void flush_silence();

    std::vector<lessons::Word> words_;  // a copy: a layout may outlive its caller's cards
    Playback playback_;
    Answers* answers_;  // null: Morse only
    morse::Timing timing_;
    morse::Tone tone_;
    size_t word_gap_;
    size_t repeat_gap_;
    LessonEnds ends_;
    CardTones tones_;
    std::vector<std::string> texts_;        // what is said per card; empty without a voice
    std::vector<bool> last_said_;           // per card: no later card says its text
    std::deque<morse::KeyedText> keyings_;  // stable addresses for the pieces
    std::vector<LayoutPiece> pieces_;
    std::vector<LayoutPiece> held_;  // the silence since the last piece laid out
    LessonStats stats_;
    size_t next_card_ = 0;
    size_t next_pending_ = 0;   // no pending answer before this piece
    bool after_morse_ = false;  // nothing but silence since the last Morse
    size_t since_morse_ = 0;    // samples of that silence
};

}  // namespace voice
