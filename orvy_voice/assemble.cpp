#include "orvy_voice/assemble.h"

#include <algorithm>
#include <deque>

#include "orvy_voice/lesson_length.h"

namespace voice {

namespace {

// One piece of the lesson: a run of silence, a voice buffer scaled by a gain,
// or a card's Morse. Nothing is copied until the lesson is joined: the voice
// stays in the Speaker's cache, and the Morse is keyed straight into the
// lesson, its repeats copied from its first play.
struct Piece {
    size_t zeros = 0;
    const morse::Samples* audio = nullptr;
    double gain = 1.0;
    const morse::KeyedText* keyed = nullptr;
    size_t first_play = SIZE_MAX;  // for a repeat: the index of the first play's piece
};

struct Tone {
    double freq, rise_ms, amplitude;
};

size_t silence_count(double seconds) {
    return static_cast<size_t>(std::max(0LL, morse::sample_count(seconds, morse::SAMPLE_RATE)));
}

class Layout {
  public:
    Layout(size_t morse_gap, Tone tone) : morse_gap_(morse_gap), tone_(tone) {}

    void silence(double seconds) { zeros(silence_count(seconds)); }
    void zeros(size_t n) {
        if (n == 0) return;
        pieces_.push_back({n, nullptr, 1.0, nullptr, SIZE_MAX});
        since_morse_ += n;
    }
    void voice(const morse::Samples& audio, double gain) {
        pieces_.push_back({0, &audio, gain, nullptr, SIZE_MAX});
        after_morse_ = false;
    }
    // One play of a card's Morse; `first_play` is the piece of its first play, if any.
    size_t morse(const morse::KeyedText& keyed, size_t first_play = SIZE_MAX) {
        // Keyed straight after earlier Morse, the two would read as other characters.
        if (after_morse_ && since_morse_ < morse_gap_) zeros(morse_gap_ - since_morse_);
        pieces_.push_back({0, nullptr, 1.0, &keyed, first_play});
        after_morse_ = true;
        since_morse_ = 0;
        return pieces_.size() - 1;
    }
    size_t mark() const { return pieces_.size(); }
    bool added_since(size_t mark) const { return pieces_.size() > mark; }

    morse::Samples join() const {
        std::vector<size_t> offsets(pieces_.size());
        size_t total = 0;
        for (size_t i = 0; i < pieces_.size(); ++i) {
            offsets[i] = total;
            const Piece& p = pieces_[i];
            total += p.keyed ? p.keyed->size() : p.audio ? p.audio->size() : p.zeros;
        }
        morse::Samples out(total, 0.0);
        for (size_t i = 0; i < pieces_.size(); ++i) {
            const Piece& p = pieces_[i];
            double* at = out.data() + offsets[i];
            if (p.keyed && p.first_play == SIZE_MAX) {
                p.keyed->key_into(at, tone_.freq, tone_.rise_ms, tone_.amplitude);
            } else if (p.keyed) {
                const double* from = out.data() + offsets[p.first_play];
                std::copy(from, from + p.keyed->size(), at);
            } else if (p.audio) {
                std::transform(p.audio->begin(), p.audio->end(), at,
                               [g = p.gain](double s) { return s * g; });
            }
        }
        return out;
    }

  private:
    std::vector<Piece> pieces_;
    size_t morse_gap_;
    Tone tone_;
    bool after_morse_ = false;  // nothing but silence since the last Morse
    size_t since_morse_ = 0;    // samples of that silence
};

}  // namespace

morse::Samples _silence(double seconds) {
    return morse::Samples(silence_count(seconds), 0.0);
}

double repeat_gap(const lessons::Settings& settings, const Playback& playback) {
    return playback.repeat_spacing * 7 * 1.2 / std::min(settings.fwpm, settings.wpm);
}

std::pair<morse::Samples, LessonStats> assemble(const std::vector<lessons::Word>& words,
                                                const lessons::Settings& settings,
                                                const Playback& playback,
                                                const Wordifier* wordifier, Speaker* speaker,
                                                double voice_gain, double rise_ms, double amplitude,
                                                std::string_view letter_mode) {
    const morse::Timing timing = settings.timing();
    const size_t word_gap = silence_count(timing.word_gap);
    const size_t gap = std::max(silence_count(repeat_gap(settings, playback)), word_gap);
    const long long plays = playback.plays();
    const bool with_voice = speaker && playback.voice_enabled;
    check_lesson_length(words, settings, playback, with_voice);

    std::vector<std::string> texts;
    if (with_voice) {
        texts.reserve(words.size());
        for (const auto& word : words)
            texts.push_back(speak_text(word, wordifier, playback.voice_spelling, letter_mode));
        speaker->prime(texts);
    }

    LessonStats stats;
    Layout layout(word_gap, {settings.dit_frequency, rise_ms, amplitude});
    std::deque<morse::KeyedText> keyings;  // stable addresses for the pieces
    layout.silence(settings.pre_space);

    for (size_t i = 0; i < words.size(); ++i) {
        const std::string keyed = words[i].keyed();
        std::string clean;
        if (!keyed.empty()) {
            auto [sendable_text, dropped] = lessons::sendable(keyed);
            clean = std::move(sendable_text);
            stats.dropped.insert(stats.dropped.end(), dropped.begin(), dropped.end());
        }
        const morse::KeyedText* morse_audio = nullptr;
        if (!clean.empty())
            morse_audio = &keyings.emplace_back(clean, timing, morse::SAMPLE_RATE, 0, 0);
        const morse::Samples* voice_audio = nullptr;
        if (with_voice && !texts[i].empty()) voice_audio = &speaker->say(texts[i]);

        if (!morse_audio && !voice_audio) continue;
        const size_t start = layout.mark();
        auto play_morse = [&] {
            const size_t first = layout.morse(*morse_audio);
            for (long long p = 1; p < plays; ++p) {
                layout.zeros(gap);
                layout.morse(*morse_audio, first);
            }
        };
        if (playback.speak_first) {
            if (voice_audio) {
                layout.voice(*voice_audio, voice_gain);
                layout.silence(playback.thinking_time);
            }
            if (morse_audio) {
                play_morse();
                layout.silence(playback.after_thinking_time);
            }
        } else {
            if (morse_audio) play_morse();
            if (voice_audio) {
                layout.silence(playback.thinking_time);
                layout.voice(*voice_audio, voice_gain);
            }
            layout.silence(playback.after_thinking_time);
        }
        layout.silence(playback.card_space);
        if (!layout.added_since(start)) continue;
        ++stats.cards;
        if (morse_audio) ++stats.morse;
        if (voice_audio) ++stats.spoken;
    }
    if (stats.cards == 0) throw base::ValueError("nothing to render");
    return {layout.join(), std::move(stats)};
}

}  // namespace voice
