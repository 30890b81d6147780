#include "orvy_voice/assemble.h"

#include <algorithm>
#include <deque>

namespace voice {

namespace {

// One piece of the lesson: a run of silence, or a buffer scaled by a gain.
// Buffers are referenced, not copied: a card's Morse serves all its repeats
// and the voice stays in the Speaker's cache until the lesson is joined.
struct Piece {
    size_t zeros = 0;
    const morse::Samples* audio = nullptr;
    double gain = 1.0;
};

size_t silence_count(double seconds) {
    return static_cast<size_t>(std::max(0LL, morse::sample_count(seconds, morse::SAMPLE_RATE)));
}

class Layout {
public:
    explicit Layout(size_t morse_gap) : morse_gap_(morse_gap) {}

    void silence(double seconds) { zeros(silence_count(seconds)); }
    void zeros(size_t n) {
        if (n == 0) return;
        pieces_.push_back({n, nullptr, 1.0});
        since_morse_ += n;
    }
    void voice(const morse::Samples& audio, double gain) {
        pieces_.push_back({0, &audio, gain});
        after_morse_ = false;
    }
    void morse(const morse::Samples& audio) {
        // Keyed straight after earlier Morse, the two would read as other characters.
        if (after_morse_ && since_morse_ < morse_gap_) zeros(morse_gap_ - since_morse_);
        pieces_.push_back({0, &audio, 1.0});
        after_morse_ = true;
        since_morse_ = 0;
    }
    size_t mark() const { return pieces_.size(); }
    bool added_since(size_t mark) const { return pieces_.size() > mark; }

    morse::Samples join() const {
        size_t total = 0;
        for (const auto& p : pieces_) total += p.audio ? p.audio->size() : p.zeros;
        morse::Samples out(total, 0.0);
        auto at = out.begin();
        for (const auto& p : pieces_) {
            if (!p.audio) {
                at += static_cast<std::ptrdiff_t>(p.zeros);
            } else if (p.gain == 1.0) {
                at = std::copy(p.audio->begin(), p.audio->end(), at);
            } else {
                at = std::transform(p.audio->begin(), p.audio->end(), at,
                                    [g = p.gain](double s) { return s * g; });
            }
        }
        return out;
    }

private:
    std::vector<Piece> pieces_;
    size_t morse_gap_;
    bool after_morse_ = false;  // nothing but silence since the last Morse
    size_t since_morse_ = 0;    // samples of that silence
};

}  // namespace

morse::Samples _silence(double seconds) { return morse::Samples(silence_count(seconds), 0.0); }

double repeat_gap(const lessons::Settings& settings, const Playback& playback) {
    return playback.repeat_spacing * 7 * 1.2 / std::min(settings.fwpm, settings.wpm);
}

std::pair<morse::Samples, LessonStats> assemble(const std::vector<lessons::Word>& words,
                                                const lessons::Settings& settings,
                                                const Playback& playback,
                                                const Wordifier* wordifier, Speaker* speaker,
                                                double voice_gain, double rise_ms,
                                                double amplitude, std::string_view letter_mode) {
    const morse::Timing timing = settings.timing();
    const size_t word_gap = silence_count(timing.word_gap);
    const size_t gap = std::max(silence_count(repeat_gap(settings, playback)), word_gap);
    const long long plays = playback.plays();
    const bool with_voice = speaker && playback.voice_enabled;

    std::vector<std::string> texts;
    if (with_voice) {
        texts.reserve(words.size());
        for (const auto& word : words)
            texts.push_back(speak_text(word, wordifier, playback.voice_spelling, letter_mode));
        speaker->prime(texts);
    }

    LessonStats stats;
    Layout layout(word_gap);
    std::deque<morse::Samples> renders;  // stable addresses for the pieces
    layout.silence(settings.pre_space);

    for (size_t i = 0; i < words.size(); ++i) {
        const std::string keyed = words[i].keyed();
        std::string clean;
        if (!keyed.empty()) {
            auto [sendable_text, dropped] = lessons::sendable(keyed);
            clean = std::move(sendable_text);
            stats.dropped.insert(stats.dropped.end(), dropped.begin(), dropped.end());
        }
        const morse::Samples* morse_audio = nullptr;
        if (!clean.empty()) {
            renders.push_back(morse::render(clean, timing, settings.dit_frequency,
                                            morse::SAMPLE_RATE, rise_ms, amplitude, 0, 0));
            morse_audio = &renders.back();
        }
        const morse::Samples* voice_audio = nullptr;
        if (with_voice && !texts[i].empty()) voice_audio = &speaker->say(texts[i]);

        if (!morse_audio && !voice_audio) continue;
        const size_t start = layout.mark();
        auto play_morse = [&] {
            for (long long p = 0; p < std::max(1LL, plays); ++p) {
                if (p > 0) layout.zeros(gap);
                layout.morse(*morse_audio);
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
