/*
 * Turns cards into a flat list of Morse, voice and pause pieces measured in samples. add_card()
 * appends one card at a time; its silences wait in held_ until a sound follows or the last card is
 * done, and then move to pieces_. Voice pieces go in without a length, which say() fetches later
 * through Answers. The public constructor first runs a second layout, with answers of no length,
 * through the same steps to test the lesson's length.
 */
#include "orvy_voice/lesson_layout.h"

#include <algorithm>
#include <unordered_set>

#include "base/errors.h"
#include "base/text.h"
#include "morse_render/limits.h"
#include "orvy_lessons/render_words.h"

namespace voice {

namespace {

// The floor at 0 comes before the cast: a negative count turned into size_t would wrap to an
// enormous length.
size_t silence_count(double seconds) {
    return static_cast<size_t>(std::max(0LL, morse::sample_count(seconds, morse::SAMPLE_RATE)));
}

// What the voice says for one card is bounded: the voice's time and memory
// grow with it.
void check_spoken_length(const std::string& text, size_t card) {
    // Counts code points rather than UTF-8 bytes, so an accented letter stored as one code point
    // is one character. The constructor passes `card` counted from 1.
    const size_t n = base::to_u32(text).size();
    if (n > morse::limits::MAX_SPOKEN_CHARACTERS)
        throw base::ValueError("card " + std::to_string(card) +
                               ": what the voice would say holds " + std::to_string(n) +
                               " characters, more than " +
                               std::to_string(morse::limits::MAX_SPOKEN_CHARACTERS));
}

// Answers that take no time: what a lesson is known to last before its voice
// says anything.
class UnsaidAnswers : public Answers {
  public:
    Answer answer(std::span<const std::string>, size_t) override { return {}; }
};

}  // namespace

morse::Samples _silence(double seconds) {
    return morse::Samples(silence_count(seconds), 0.0);
}

// In seconds: a repeat_spacing of 2 gives 14 units. The constructor raises the result to the word
// gap when it is shorter.
double repeat_gap(const lessons::Settings& settings, const Playback& playback) {
    return playback.repeat_spacing * 7 * morse::Timing::unit_at(settings.effective_wpm());
}

// "seven" with blanks around it counts 5 characters: at rate 1.5 that is 5 x 0.075 / 1.5 = 0.25 s.
// A rate of 0 or below counts as 1, which also avoids dividing by zero.
size_t estimated_answer_samples(const std::string& text, double rate) {
    const double seconds = static_cast<double>(base::to_u32(base::trim(text)).size()) *
                           SPOKEN_SECONDS_PER_CHARACTER / (rate > 0 ? rate : 1.0);
    return silence_count(seconds);
}

Answer SpokenAnswers::answer(std::span<const std::string> texts, size_t card) {
    const std::string& text = texts[card];
    // Priming gets the texts from this card on, so the batch starts with the answer needed now. A
    // text already in the cache skips it.
    if (!speaker_._cache.contains(text)) speaker_.prime_next(texts.subspan(card));
    const morse::Samples& audio = speaker_.say(text);
    return {audio.size(), &audio};
}

void SpokenAnswers::release(const std::string& text) {
    speaker_.release(text);
}

Answer EstimatedAnswers::answer(std::span<const std::string> texts, size_t card) {
    const std::string& text = texts[card];
    if (speaker_) {
        if (const auto length = speaker_->said_length(text)) return {*length, nullptr};
    }
    return {estimated_answer_samples(text, rate_), nullptr};
}

LessonLayout::LessonLayout(const std::vector<lessons::Word>& words,
                           const lessons::Settings& settings, const Playback& playback,
                           const Wordifier* wordifier, Answers* answers, double rise_ms,
                           double amplitude, std::string_view letter_mode, const LessonEnds& ends,
                           const CardTones& tones)
    : LessonLayout(words, settings, playback, wordifier, answers, rise_ms, amplitude, letter_mode,
                   ends, tones, Guard::check) {}

// The initialisers build on each other in the order the members are declared: timing_ gives
// word_gap_, and word_gap_ is the floor of repeat_gap_. Reordering those declarations would read a
// member before it is set.
LessonLayout::LessonLayout(const std::vector<lessons::Word>& words,
                           const lessons::Settings& settings, const Playback& playback,
                           const Wordifier* wordifier, Answers* answers, double rise_ms,
                           double amplitude, std::string_view letter_mode, const LessonEnds& ends,
                           const CardTones& tones, Guard guard)
    : words_(words),
      playback_(playback),
      answers_(answers && playback.voice_enabled ? answers : nullptr),
      timing_(settings.timing()),
      tone_{settings.dit_frequency, rise_ms, amplitude},
      word_gap_(silence_count(timing_.word_gap)),
      repeat_gap_(std::max(silence_count(repeat_gap(settings, playback)), word_gap_)),
      ends_(ends),
      tones_(tones) {
    if (guard == Guard::check) {
        // The length from this same layout, its answers not said yet: it
        // counts nothing for them, so the true length is at least this.
        UnsaidAnswers unsaid;
        // Guard::none keeps this inner layout from building yet another one, without end. It gets
        // `unsaid` only when this layout has a voice, so both lay out the same thinking pauses.
        LessonLayout counted(words, settings, playback, wordifier, answers_ ? &unsaid : nullptr,
                             rise_ms, amplitude, letter_mode, ends, tones, Guard::none);
        morse::limits::check_lesson_seconds(static_cast<double>(counted.lay_out_and_count()) /
                                            morse::SAMPLE_RATE);
    }
    bool says_something = false;
    if (answers_) {
        texts_.reserve(words.size());
        for (const auto& word : words) {
            texts_.push_back(speak_text(word, wordifier, playback.voice_spelling, letter_mode));
            check_spoken_length(texts_.back(), texts_.size());
            says_something = says_something || !texts_.back().empty();
        }
        last_said_.assign(texts_.size(), false);
        // Walking from the end, the first insertion of a text is its last use: for "a", "b", "a"
        // the flags become false, true, true. The views point into texts_, which must not change
        // while the set is in use.
        std::unordered_set<std::string_view> later;
        for (size_t i = texts_.size(); i-- > 0;)
            last_said_[i] = later.insert(texts_[i]).second;
    }
    // Cards with text to key of which nothing can be keyed, and nothing
    // said, would make a file of silence.
    const bool has_keyed = std::any_of(words.begin(), words.end(),
                                       [](const lessons::Word& w) { return !w.keyed().empty(); });
    if (has_keyed && !says_something) lessons::check_sendable(words);
    silence(std::max(settings.pre_space, ends.lead_in));
    for (LayoutPiece& piece : held_)
        piece.card.reset();  // the lead-in belongs to no card
    // Without cards add_card() returns at once and never flushes, so the lead-in has to be moved
    // to pieces_ here.
    if (complete()) flush_silence();
}

size_t LessonLayout::lay_out_and_count() {
    size_t total = 0;
    const auto count = [&] {
        say_pending();
        for (const LayoutPiece& piece : pieces_)
            total += piece.length;
        // Pieces point into keyings_, so both are emptied together. Silence still in held_ stays
        // there and is counted once a later card flushes it.
        pieces_.clear();
        keyings_.clear();
        // Indices restart with the emptied list; a stale value would make say_pending() pass over
        // the next card's answer.
        next_pending_ = 0;
    };
    count();  // the lead-in, when there are no cards
    while (add_card())
        count();
    return total;
}

void LessonLayout::silence(double seconds) {
    zeros(silence_count(seconds), next_card_);
}

// Adds silence to held_, not to pieces_, and counts it in since_morse_ so that morse() knows how
// much of the word gap is already there.
void LessonLayout::zeros(size_t n, size_t card) {
    if (n == 0) return;
    held_.push_back({.kind = PieceKind::pause, .card = card, .length = n});
    since_morse_ += n;
}

void LessonLayout::flush_silence() {
    // An infinite max_tail means no limit and is not converted to samples.
    if (complete() && std::isfinite(ends_.max_tail)) {
        // The tail: what is over the limit goes from its end.
        size_t keep = silence_count(ends_.max_tail);
        // With a limit of 4000 samples, held pauses of 3000 and 2000 become 3000 and 1000; pieces
        // left with no length are then removed.
        for (LayoutPiece& piece : held_) {
            piece.length = std::min(piece.length, keep);
            keep -= piece.length;
        }
        std::erase_if(held_, [](const LayoutPiece& piece) { return piece.length == 0; });
    }
    pieces_.insert(pieces_.end(), held_.begin(), held_.end());
    held_.clear();
}

void LessonLayout::morse(const morse::KeyedText& keyed, size_t card) {
    // Keyed straight after earlier Morse, the two would read as other characters.
    if (after_morse_ && since_morse_ < word_gap_) zeros(word_gap_ - since_morse_, card);
    flush_silence();
    pieces_.push_back(
        {.kind = PieceKind::morse, .card = card, .length = keyed.size(), .keyed = &keyed});
    after_morse_ = true;
    since_morse_ = 0;
}

bool LessonLayout::add_card() {
    if (complete()) return false;
    const size_t i = next_card_;
    const std::string keyed = words_[i].keyed();
    std::string clean;
    if (!keyed.empty()) {
        auto [sendable_text, dropped] = lessons::sendable(keyed);
        clean = std::move(sendable_text);
        stats_.dropped.insert(stats_.dropped.end(), dropped.begin(), dropped.end());
    }
    const morse::KeyedText* morse_audio = nullptr;
    if (!clean.empty()) {
        morse::Tone tone = tone_;
        if (tones_.range) tone.freq = morse::card_pitch(*tones_.range, tones_.seed, i);
        // One keying serves all plays of the card. A deque keeps its elements in place when it
        // grows at the end, so addresses held by earlier pieces stay valid.
        morse_audio = &keyings_.emplace_back(clean, timing_, tone, morse::SAMPLE_RATE, 0, 0);
    }
    const bool spoken = answers_ && !texts_[i].empty();

    const size_t start = pieces_.size();
    const auto answer = [&] {
        // Its length comes when it is asked for; nothing after it depends on it.
        flush_silence();
        pieces_.push_back({.kind = PieceKind::voice, .card = i, .pending = true});
        // An answer separates Morse from Morse, so the next keying needs no padding up to the word
        // gap.
        after_morse_ = false;
    };
    const auto play_morse = [&] {
        morse(*morse_audio, i);
        // The first play is outside the loop, so 3 plays give Morse, gap, Morse, gap, Morse, with
        // no gap after the last.
        for (long long p = 1; p < playback_.plays(); ++p) {
            zeros(repeat_gap_, i);
            morse(*morse_audio, i);
        }
    };
    if (morse_audio || spoken) {
        // The two orders differ for a card that is spoken but not keyed: with speak_first,
        // after_thinking_time is left out; otherwise it follows the answer.
        if (playback_.speak_first) {
            if (spoken) {
                answer();
                silence(playback_.thinking_time);
            }
            if (morse_audio) {
                play_morse();
                silence(playback_.after_thinking_time);
            }
        } else {
            if (morse_audio) play_morse();
            if (spoken) {
                silence(playback_.thinking_time);
                answer();
            }
            silence(playback_.after_thinking_time);
        }
        silence(playback_.card_space);
    }
    // Pauses still in held_ do not count here; a card with neither Morse nor an answer leaves
    // pieces_ unchanged and stays out of the statistics.
    if (pieces_.size() > start) {
        ++stats_.cards;
        if (morse_audio) ++stats_.morse;
        if (spoken) ++stats_.spoken;
    }
    // Advanced only after the card's pieces are in: flushes made while laying it out see
    // complete() as false, so the tail limit cannot shorten a pause before a sound.
    ++next_card_;
    if (complete()) flush_silence();
    return true;
}

// Clears `pending` last: when the answer throws, the piece stays pending and can be asked for
// again. Once it is set, further calls do nothing.
void LessonLayout::say(size_t index) {
    LayoutPiece& piece = pieces_[index];
    if (!piece.pending) return;
    const Answer said = answers_->answer(texts_, *piece.card);
    piece.length = said.length;
    piece.voice = said.audio;
    piece.pending = false;
}

// Earlier pieces with the same text keep their voice pointer, so they must not be read after this
// release.
void LessonLayout::played(size_t index) {
    LayoutPiece& piece = pieces_[index];
    if (piece.kind != PieceKind::voice || !piece.card || !last_said_[*piece.card]) return;
    answers_->release(texts_[*piece.card]);
    piece.voice = nullptr;
}

// Resumes where the last call stopped; pieces already handled through say() are passed over.
void LessonLayout::say_pending() {
    for (; next_pending_ < pieces_.size(); ++next_pending_)
        say(next_pending_);
}

void LessonLayout::check_not_empty() const {
    if (complete() && stats_.cards == 0) throw base::ValueError("nothing to render");
}

std::string LessonLayout::keyed_text(size_t card) const {
    const std::string keyed = words_[card].keyed();
    return keyed.empty() ? keyed : lessons::sendable(keyed).first;
}

// Returns a reference, so the case without a voice needs a string that outlives the call.
const std::string& LessonLayout::said_text(size_t card) const {
    static const std::string kNone;
    return texts_.empty() ? kNone : texts_[card];
}

}  // namespace voice
