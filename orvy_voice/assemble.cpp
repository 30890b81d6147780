#include "orvy_voice/assemble.h"

#include <algorithm>

#include "orvy_voice/lesson_length.h"

namespace voice {

namespace {

size_t silence_count(double seconds) {
    return static_cast<size_t>(std::max(0LL, morse::sample_count(seconds, morse::SAMPLE_RATE)));
}

}  // namespace

// Appends pieces in lesson order and keeps Morse from running into Morse.
class LessonAudio::Layout {
  public:
    Layout(std::vector<Piece>& pieces, size_t morse_gap) : pieces_(pieces), morse_gap_(morse_gap) {}

    void silence(double seconds) { zeros(silence_count(seconds)); }
    void zeros(size_t n) {
        if (n == 0) return;
        pieces_.push_back({.length = n});
        since_morse_ += n;
    }
    void voice(const morse::Samples& audio, double gain) {
        pieces_.push_back({.length = audio.size(), .voice = &audio, .gain = gain});
        after_morse_ = false;
    }
    void morse(const morse::KeyedText& keyed) {
        // Keyed straight after earlier Morse, the two would read as other characters.
        if (after_morse_ && since_morse_ < morse_gap_) zeros(morse_gap_ - since_morse_);
        pieces_.push_back({.length = keyed.size(), .keyed = &keyed});
        after_morse_ = true;
        since_morse_ = 0;
    }
    size_t mark() const { return pieces_.size(); }
    bool added_since(size_t mark) const { return pieces_.size() > mark; }

  private:
    std::vector<Piece>& pieces_;
    size_t morse_gap_;
    bool after_morse_ = false;  // nothing but silence since the last Morse
    size_t since_morse_ = 0;    // samples of that silence
};

morse::Samples _silence(double seconds) {
    return morse::Samples(silence_count(seconds), 0.0);
}

double repeat_gap(const lessons::Settings& settings, const Playback& playback) {
    return playback.repeat_spacing * 7 *
           morse::Timing::unit_at(std::min(settings.fwpm, settings.wpm));
}

LessonAudio::LessonAudio(const std::vector<lessons::Word>& words, const lessons::Settings& settings,
                         const Playback& playback, const Wordifier* wordifier, Speaker* speaker,
                         double voice_gain, double rise_ms, double amplitude,
                         std::string_view letter_mode,
                         const std::function<void(size_t cards)>& after_card) {
    const morse::Timing timing = settings.timing();
    const morse::Tone tone{settings.dit_frequency, rise_ms, amplitude};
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
    }

    Layout layout(pieces_, word_gap);
    layout.silence(settings.pre_space);

    for (size_t i = 0; i < words.size(); ++i) {
        const std::string keyed = words[i].keyed();
        std::string clean;
        if (!keyed.empty()) {
            auto [sendable_text, dropped] = lessons::sendable(keyed);
            clean = std::move(sendable_text);
            stats_.dropped.insert(stats_.dropped.end(), dropped.begin(), dropped.end());
        }
        const morse::KeyedText* morse_audio = nullptr;
        if (!clean.empty())
            morse_audio = &keyings_.emplace_back(clean, timing, tone, morse::SAMPLE_RATE, 0, 0);
        const morse::Samples* voice_audio = nullptr;
        if (with_voice && !texts[i].empty()) {
            if (!speaker->_cache.contains(texts[i]))
                speaker->prime_next(std::span(texts).subspan(i));
            voice_audio = &speaker->say(texts[i]);
        }

        const size_t start = layout.mark();
        if (morse_audio || voice_audio) {
            auto play_morse = [&] {
                layout.morse(*morse_audio);
                for (long long p = 1; p < plays; ++p) {
                    layout.zeros(gap);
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
        }
        if (layout.added_since(start)) {
            ++stats_.cards;
            if (morse_audio) ++stats_.morse;
            if (voice_audio) ++stats_.spoken;
        }
        if (after_card) after_card(i + 1);
    }
    if (stats_.cards == 0) throw base::ValueError("nothing to render");
    for (const Piece& piece : pieces_)
        total_ += piece.length;
}

size_t LessonAudio::read(std::span<double> out) {
    size_t done = 0;
    while (done < out.size() && piece_ < pieces_.size()) {
        const Piece& p = pieces_[piece_];
        const size_t n = std::min(out.size() - done, p.length - offset_);
        double* at = out.data() + done;
        if (p.keyed) {
            p.keyed->key_range(at, offset_, n);
        } else if (p.voice) {
            const auto from = p.voice->begin() + static_cast<std::ptrdiff_t>(offset_);
            std::transform(from, from + static_cast<std::ptrdiff_t>(n), at,
                           [g = p.gain](double s) { return s * g; });
        } else {
            std::fill(at, at + n, 0.0);
        }
        done += n;
        offset_ += n;
        if (offset_ == p.length) {
            ++piece_;
            offset_ = 0;
        }
    }
    return done;
}

std::pair<morse::Samples, LessonStats> assemble(const std::vector<lessons::Word>& words,
                                                const lessons::Settings& settings,
                                                const Playback& playback,
                                                const Wordifier* wordifier, Speaker* speaker,
                                                double voice_gain, double rise_ms, double amplitude,
                                                std::string_view letter_mode) {
    LessonAudio audio(words, settings, playback, wordifier, speaker, voice_gain, rise_ms, amplitude,
                      letter_mode);
    morse::Samples samples(audio.size());
    audio.read(samples);
    return {std::move(samples), audio.stats()};
}

}  // namespace voice
