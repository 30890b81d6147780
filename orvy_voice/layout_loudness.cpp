#include "orvy_voice/layout_loudness.h"

#include <algorithm>
#include <vector>

#include "base/errors.h"
#include "morse_render/band.h"
#include "orvy_voice/loudness.h"

namespace voice {

namespace {

// About a second of audio: a cancel is seen within one block.
constexpr size_t kBlock = morse::SAMPLE_RATE;
// A pause or an answer only parts the Morse's blocks: past the 400 ms of a
// block, more silence changes nothing.
constexpr size_t kParting = morse::SAMPLE_RATE / 2;

void throw_if_stopped(const std::stop_token& stop) {
    if (stop.stop_requested()) throw base::Cancelled("cancelled");
}

// Whether all of what is measured of a layout is heard: when it comes to
// at most LOUDNESS_SAMPLE seconds, or `hearing` asks for all. Piece i counts
// measured(piece i) samples.
template <class Measured>
bool heard_whole(const LessonLayout& layout, Hearing hearing, Measured measured) {
    double total = 0;
    for (const LayoutPiece& piece : layout.pieces())
        total += static_cast<double>(measured(piece));
    return hearing == Hearing::whole || total <= LOUDNESS_SAMPLE * morse::SAMPLE_RATE;
}

// What is measured of a layout, in order: piece i counts measured(piece i)
// samples, and stretch(i, from, to) hears its samples [from, to). All of it
// when `whole`; else LOUDNESS_SAMPLE / LOUDNESS_STRETCH stretches of
// LOUDNESS_STRETCH seconds spread evenly over it, measured as one. A lesson
// is one keying, one density and one kind of text (and one band) from its
// start to its end, so many short stretches sample it evenly: the measure
// stays within about a tenth of a LU of the whole one's at a fixed cost,
// whatever the lesson's length (README.md).
template <class Measured, class Stretch>
void hear(const LessonLayout& layout, bool whole, Measured measured, Stretch stretch,
          const std::stop_token& stop) {
    const std::vector<LayoutPiece>& pieces = layout.pieces();
    double total = 0;
    for (const LayoutPiece& piece : pieces)
        total += static_cast<double>(measured(piece));
    const auto chunk = static_cast<size_t>(LOUDNESS_STRETCH * morse::SAMPLE_RATE);
    // From one stretch's start to the next's.
    const double stride = total / (LOUDNESS_SAMPLE / LOUDNESS_STRETCH);

    size_t at = 0;    // where the piece starts in what is measured
    size_t next = 0;  // the next stretch's number
    for (size_t i = 0; i < pieces.size(); ++i) {
        throw_if_stopped(stop);
        const size_t end = at + measured(pieces[i]);
        for (size_t from = at; from < end;) {
            size_t to = end;
            if (!whole) {
                const auto start = static_cast<size_t>(static_cast<double>(next) * stride);
                if (from >= start + chunk) {
                    ++next;
                    continue;
                }
                from = std::max(from, start);
                to = std::min(end, start + chunk);
                if (from >= to) break;
            }
            stretch(i, from - at, to - at);
            from = to;
        }
        at = end;
    }
}

// The Morse keyed at amplitude 1 through a meter, each pause and answer
// only as long as it parts the Morse's 400 ms blocks as the real ones do.
LayoutLoudness clean_loudness(const LessonLayout& layout, Hearing hearing,
                              const std::stop_token& stop) {
    LayoutLoudness measure;
    for (const LayoutPiece& piece : layout.pieces()) {
        if (piece.keyed) measure.morse_samples += static_cast<double>(piece.length);
        if (piece.kind == PieceKind::voice)
            measure.voice_samples += static_cast<double>(piece.length);
    }
    const auto measured = [](const LayoutPiece& piece) {
        return piece.keyed ? piece.length : std::min(piece.length, kParting);
    };
    LoudnessMeter meter;
    std::vector<double> block(kBlock);
    hear(
        layout, heard_whole(layout, hearing, measured), measured,
        [&](size_t i, size_t from, size_t to) {
            const LayoutPiece& piece = layout.pieces()[i];
            if (!piece.keyed) {
                meter.add_zeros(to - from);
                return;
            }
            for (size_t k = from; k < to; k += block.size()) {
                const size_t n = std::min(block.size(), to - k);
                piece.keyed->key_range(block.data(), k, n);
                meter.add(std::span(block).first(n));
            }
        },
        stop);
    measure.lufs = meter.integrated();
    return measure;
}

// With band conditions the pauses carry the band's noise and stations, and
// the mix's peaks are the noise's: the layout is heard through the band as
// the render hears it, every stretch but the answers measured. Between the
// stretches of a long lesson the band skips on, piece by piece, so its
// fading and its stations stand where they would in the render.
LayoutLoudness band_loudness(const LessonLayout& layout, const morse::Conditions& conditions,
                             double tone_hz, uint64_t seed, Hearing hearing,
                             const std::stop_token& stop) {
    const std::vector<LayoutPiece>& pieces = layout.pieces();
    const auto kind = [](const LayoutPiece& piece) {
        return piece.kind == PieceKind::voice ? morse::BandBlock::speech : morse::BandBlock::radio;
    };
    LayoutLoudness measure;
    for (const LayoutPiece& piece : pieces)
        (piece.kind == PieceKind::voice ? measure.voice_samples : measure.morse_samples) +=
            static_cast<double>(piece.length);

    morse::BandConditions band(conditions, morse::Tone{tone_hz, morse::Tone{}.rise_ms, 1.0}, seed);
    LoudnessMeter meter(true);
    std::vector<double> block(kBlock);
    const auto measured = [&](const LayoutPiece& piece) {
        return kind(piece) == morse::BandBlock::speech ? std::min(piece.length, kParting)
                                                       : piece.length;
    };
    const bool whole = heard_whole(layout, hearing, measured);
    // The band goes on through n samples of `piece` that are not measured:
    // made, as the render makes them, when all is heard; else skipped.
    const auto pass = [&](const LayoutPiece& piece, size_t n) {
        if (!whole) {
            band.skip(n, kind(piece));
            return;
        }
        for (size_t left = n; left > 0;) {
            const size_t m = std::min(left, block.size());
            std::fill_n(block.begin(), m, 0.0);
            band.process(std::span(block).first(m), kind(piece));
            left -= m;
        }
    };
    size_t band_piece = 0, band_offset = 0;  // where the band stands
    hear(
        layout, whole, measured,
        [&](size_t i, size_t from, size_t to) {
            const LayoutPiece& piece = pieces[i];
            if (kind(piece) == morse::BandBlock::speech) {
                meter.add_zeros(to - from);
                return;
            }
            for (; band_piece < i; ++band_piece, band_offset = 0)
                pass(pieces[band_piece], pieces[band_piece].length - band_offset);
            pass(piece, from - band_offset);
            for (size_t k = from; k < to; k += block.size()) {
                const size_t n = std::min(block.size(), to - k);
                if (piece.keyed)
                    piece.keyed->key_range(block.data(), k, n);
                else
                    std::fill_n(block.begin(), n, 0.0);
                band.process(std::span(block).first(n), morse::BandBlock::radio);
                meter.add(std::span(block).first(n));
            }
            band_offset = to;
        },
        stop);
    measure.lufs = meter.integrated();
    measure.peak = meter.true_peak();
    // Stretches miss the rarest of a long lesson's peaks (noise and crackles
    // a little higher than any heard; 0.7 and 1.2 dB in the tests), so the
    // peak is held at least where the band's gain puts the mix's peaks: the
    // wanted signal's amplitude.
    if (!whole) measure.peak = std::max(measure.peak, 1.0);
    return measure;
}

}  // namespace

LayoutLoudness layout_loudness(const LessonLayout& layout, const morse::Conditions& conditions,
                               double tone_hz, uint64_t seed, const std::stop_token& stop,
                               Hearing hearing) {
    return conditions.clean() ? clean_loudness(layout, hearing, stop)
                              : band_loudness(layout, conditions, tone_hz, seed, hearing, stop);
}

}  // namespace voice
