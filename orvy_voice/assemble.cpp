#include "orvy_voice/assemble.h"

#include <algorithm>

namespace voice {

LessonAudio::LessonAudio(const std::vector<lessons::Word>& words, const lessons::Settings& settings,
                         const Playback& playback, const Wordifier* wordifier, Speaker* speaker,
                         double voice_gain, double rise_ms, double amplitude,
                         std::string_view letter_mode,
                         const std::function<void(size_t cards)>& after_card, LayOut when)
    : answers_(speaker ? std::make_unique<SpokenAnswers>(*speaker) : nullptr),
      layout_(words, settings, playback, wordifier, answers_.get(), rise_ms, amplitude,
              letter_mode),
      voice_gain_(voice_gain),
      when_(when) {
    if (when == LayOut::as_read) {
        after_card_ = after_card;
        return;
    }
    while (layout_.add_card()) {
        layout_.say_pending();
        if (after_card) after_card(layout_.cards_laid_out());
    }
    layout_.check_not_empty();
    for (const LayoutPiece& piece : layout_.pieces())
        total_ += piece.length;
}

size_t LessonAudio::read(std::span<double> out) {
    const std::vector<LayoutPiece>& pieces = layout_.pieces();
    size_t done = 0;
    while (done < out.size()) {
        if (piece_ == pieces.size()) {
            if (when_ == LayOut::first) break;
            if (!layout_.add_card()) {
                layout_.check_not_empty();
                break;
            }
            if (after_card_) after_card_(layout_.cards_laid_out());
            continue;
        }
        if (pieces[piece_].pending) {
            if (done > 0) break;
            layout_.say(piece_);
        }
        const LayoutPiece& p = pieces[piece_];
        const size_t n = std::min(out.size() - done, p.length - offset_);
        double* at = out.data() + done;
        if (p.keyed) {
            p.keyed->key_range(at, offset_, n);
        } else if (p.voice) {
            const auto from = p.voice->begin() + static_cast<std::ptrdiff_t>(offset_);
            std::transform(from, from + static_cast<std::ptrdiff_t>(n), at,
                           [g = voice_gain_](double s) { return s * g; });
        } else {
            std::fill(at, at + n, 0.0);
        }
        done += n;
        offset_ += n;
        if (when_ == LayOut::as_read) total_ += n;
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
