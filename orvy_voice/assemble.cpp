/*
 * Turns the laid-out pieces of a lesson (keyed Morse, spoken answers, pauses) into samples. The
 * constructor either lays out every card and adds up the length, or leaves this to read(), which
 * then adds a card whenever it runs out of pieces. read() walks the pieces with piece_ and
 * offset_, fills each stretch from its source and passes it through the band if there is one.
 * position_ counts samples over the whole lesson, so the noise bed and its fades do not depend on
 * the block sizes.
 */
#include "orvy_voice/assemble.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/random.h"
#include "orvy_voice/loudness.h"

namespace voice {

namespace {

// The noise bed's sample at `position` of the lesson: uniform in [-1, 1),
// the same whatever the blocks the lesson is read in.
double noise_at(uint64_t position) {
    // The shift leaves 53 bits, as many as a double holds exactly. Scaling by 2^-52 gives [0, 2),
    // and taking off 1 centres it: a mixed value of 0 becomes -1.0.
    return static_cast<double>(base::mix64(position + base::GOLDEN) >> 11) * 0x1.0p-52 - 1.0;
}

// A raised-cosine fade over `length` samples, at `t` samples into it.
double fade(double t, double length) {
    // Rises from 0 at t = 0 through 0.5 halfway to 1 at length. Testing t first also keeps a zero
    // length from being divided by.
    return t >= length ? 1.0 : 0.5 - 0.5 * std::cos(std::numbers::pi * t / length);
}

}  // namespace

// answers_ is declared before layout_, so it exists when layout_ is given its pointer and is
// destroyed after it.
LessonAudio::LessonAudio(const std::vector<lessons::Word>& words, const lessons::Settings& settings,
                         const Playback& playback, const Wordifier* wordifier, Speaker* speaker,
                         double voice_gain, double rise_ms, double amplitude,
                         std::string_view letter_mode,
                         const std::function<void(size_t cards)>& after_card, LayOut when,
                         const LessonSound& sound)
    : answers_(speaker ? std::make_unique<SpokenAnswers>(*speaker) : nullptr),
      layout_(words, settings, playback, wordifier, answers_.get(), rise_ms, amplitude, letter_mode,
              sound.ends, CardTones{sound.conditions.pitch, sound.seed}),
      voice_gain_(voice_gain),
      amplitude_(amplitude),
      when_(when),
      sound_(sound) {
    if (!sound.conditions.clean())
        band_ = std::make_unique<morse::BandConditions>(
            sound.conditions, morse::Tone{settings.dit_frequency, rise_ms, amplitude}, sound.seed);
    // Nothing is laid out yet: the callback is kept for read(), and total_ grows there as samples
    // are read.
    if (when == LayOut::as_read) {
        after_card_ = after_card;
        return;
    }
    // Each card's answers are said before the next card is added, so the lengths summed below are
    // final. after_card is not stored in this mode, and read() does not call it again.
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
        // All pieces so far are played. Laid out first, that is the end; laid out as read, another
        // card is added and the loop goes round again, which also covers a card that adds no
        // piece.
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
            // Returns a short block instead of waiting for speech. With 8000 samples of Morse left
            // before an unsaid answer, a block of 22050 returns 8000, and the next call says the
            // answer. A short count is therefore not the end of the lesson.
            if (done > 0) break;
            layout_.say(piece_);
        }
        // Taken only now, because adding a card or saying an answer can change the pieces.
        const LayoutPiece& p = pieces[piece_];
        // Runs once per piece, before its first sample: the gain and the extent of the silence
        // must be set by then and hold for later blocks of the same piece.
        if (offset_ == 0) {
            if (p.voice) piece_gain_ = voice_gain_of(p);
            if (p.keyed && amplitude_ > 0) silent_ = false;
            if (p.kind == PieceKind::pause &&
                (piece_ == 0 || pieces[piece_ - 1].kind != PieceKind::pause))
                start_silence();
        }
        const size_t n = std::min(out.size() - done, p.length - offset_);
        double* at = out.data() + done;
        // Every sample goes through the band once, in order: the Morse and
        // the pauses as the radio, the answers as speech over it.
        if (p.keyed) {
            p.keyed->key_range(at, offset_, n);
            if (band_) band_->process({at, n}, morse::BandBlock::radio);
        } else if (p.voice) {
            const auto from = p.voice->begin() + static_cast<std::ptrdiff_t>(offset_);
            std::transform(from, from + static_cast<std::ptrdiff_t>(n), at,
                           [g = piece_gain_](double s) { return s * g; });
            if (band_) band_->process({at, n}, morse::BandBlock::speech);
        } else {
            // The band is given zeros so that it can put its own sound into the pause. The noise
            // bed is added after it and so is not changed by the band. add_bed() reads position_,
            // which must not have moved on yet.
            std::fill(at, at + n, 0.0);
            if (band_) band_->process({at, n}, morse::BandBlock::radio);
            add_bed(at, n);
        }
        done += n;
        offset_ += n;
        position_ += n;
        if (when_ == LayOut::as_read) total_ += n;
        if (offset_ == p.length) {
            // played() may release the answer's audio, which shows as p.voice being null
            // afterwards. The stored gain for that text then goes too, so voice_gains_ does not
            // outgrow the audio that is kept.
            if (p.kind == PieceKind::voice && sound_.release_answers) {
                layout_.played(piece_);
                if (!p.voice) voice_gains_.erase(layout_.said_text(*p.card));
            }
            ++piece_;
            offset_ = 0;
        }
    }
    return done;
}

double LessonAudio::voice_gain_of(const LayoutPiece& piece) {
    const morse::Samples& audio = *piece.voice;
    // Without a loudness target the linear gain applies to every answer. The samples are scanned
    // only while nothing has sounded yet.
    if (!sound_.voice_lufs) {
        if (silent_ && voice_gain_ > 0 &&
            std::any_of(audio.begin(), audio.end(), [](double s) { return s != 0; }))
            silent_ = false;
        return voice_gain_;
    }
    const std::string& text = layout_.said_text(*piece.card);
    auto hit = voice_gains_.find(text);
    if (hit == voice_gains_.end()) {
        // Measured once per text, on the audio as said; a silent answer stays so.
        const PieceLevel level = piece_level(audio);
        double gain = 1.0;
        // The smaller gain wins, so a high peak can hold an answer below the target. An answer at
        // -26 LUFS with a target of -20 asks for +6 dB, about twice the amplitude, unless the peak
        // limit is lower.
        if (std::isfinite(level.lufs))
            gain = std::min(gain_of_db(*sound_.voice_lufs - level.lufs),
                            gain_of_db(TRUE_PEAK_AIM) / level.true_peak);
        hit = voice_gains_.emplace(text, gain).first;
        if (std::isfinite(level.lufs)) silent_ = false;
    }
    return hit->second;
}

void LessonAudio::start_silence() {
    const std::vector<LayoutPiece>& pieces = layout_.pieces();
    silence_start_ = position_;
    silence_length_ = 0;
    // Neighbouring pauses count as one silence, so the bed fades in and out once over the whole
    // run and not at each joint.
    for (size_t i = piece_; i < pieces.size() && pieces[i].kind == PieceKind::pause; ++i)
        silence_length_ += pieces[i].length;
    // The lead-in carries the bed whatever its length; later silences must be longer than
    // MIN_SILENCE.
    noise_ = sound_.keep_alive &&
             (silence_start_ == 0 ||
              static_cast<double>(silence_length_) > KeepAlive::MIN_SILENCE * morse::SAMPLE_RATE);
}

void LessonAudio::add_bed(double* out, size_t n) {
    if (!noise_) return;
    // Uniform noise: its RMS is its peak over sqrt(3).
    const double level = gain_of_db(*sound_.keep_alive) * std::numbers::sqrt3;
    const double length = static_cast<double>(silence_length_);
    // Each ramp takes at most half the silence, so the two fades never overlap: a silence of 1000
    // samples has ramps of at most 500.
    const double ramp = std::min(KeepAlive::FADE * morse::SAMPLE_RATE, length / 2);
    for (size_t k = 0; k < n; ++k) {
        const uint64_t at = position_ + k;
        const double t = static_cast<double>(at - silence_start_);
        out[k] += level * fade(t, ramp) * fade(length - t, ramp) * noise_at(at);
    }
}

std::pair<morse::Samples, LessonStats> assemble(const std::vector<lessons::Word>& words,
                                                const lessons::Settings& settings,
                                                const Playback& playback,
                                                const Wordifier* wordifier, Speaker* speaker,
                                                double voice_gain, double rise_ms, double amplitude,
                                                std::string_view letter_mode) {
    // LayOut::first is needed here: size() must be the full length before the buffer is made, and
    // with no answer pending a single read() fills it.
    LessonAudio audio(words, settings, playback, wordifier, speaker, voice_gain, rise_ms, amplitude,
                      letter_mode, {}, LayOut::first, {});
    morse::Samples samples(audio.size());
    audio.read(samples);
    return {std::move(samples), audio.stats()};
}

}  // namespace voice
