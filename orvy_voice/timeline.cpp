/*
 * Turns a lesson layout into a gapless strip of pieces measured in samples, and finds the piece or
 * card at a given sample. timeline_of() fills in the cards and lets extend_timeline() append the
 * pieces, each starting at the running total. A layout that is still growing is followed by
 * calling extend_timeline() again with the index it returned. The lookups are binary searches, so
 * they need the pieces in order of their start.
 */
#include "orvy_voice/timeline.h"

#include <algorithm>
#include <cmath>

#include "base/format.h"

namespace voice {

double LessonTimeline::seconds() const {
    return static_cast<double>(total) / morse::SAMPLE_RATE;
}

const TimelinePiece* LessonTimeline::piece_at(uint64_t at) const {
    const auto after =
        std::upper_bound(pieces.begin(), pieces.end(), at,
                         [](uint64_t s, const TimelinePiece& p) { return s < p.start; });
    // This happens only on a strip without pieces, since the first piece starts at sample 0.
    if (after == pieces.begin()) return nullptr;
    const TimelinePiece& piece = *std::prev(after);
    // The end is exclusive: with pieces 0-100 and 100-150, sample 100 belongs to the second and
    // sample 150 to none.
    return at < piece.start + piece.length ? &piece : nullptr;
}

std::optional<size_t> LessonTimeline::card_at(uint64_t at) const {
    auto after = std::upper_bound(pieces.begin(), pieces.end(), at,
                                  [](uint64_t s, const TimelinePiece& p) { return s < p.start; });
    // Steps back over pieces without a card. A position past the end therefore still gives the
    // last card.
    while (after != pieces.begin()) {
        --after;
        if (after->card) return after->card;
    }
    return std::nullopt;
}

size_t extend_timeline(LessonTimeline& timeline, const LessonLayout& layout, size_t next) {
    const std::vector<LayoutPiece>& pieces = layout.pieces();
    // Nothing behind a pending piece can be placed, because each start is the sum of the lengths
    // before it.
    for (; next < pieces.size() && !pieces[next].pending; ++next) {
        const LayoutPiece& piece = pieces[next];
        // A skipped piece still advances `next`, which counts layout pieces and so can run ahead
        // of timeline.pieces.size().
        if (piece.length == 0) continue;
        timeline.pieces.push_back({piece.kind, piece.card, timeline.total, piece.length});
        timeline.total += piece.length;
    }
    return next;
}

LessonTimeline timeline_of(const LessonLayout& layout) {
    LessonTimeline timeline;
    timeline.cards.reserve(layout.cards_total());
    // Every card is entered up front, even when its pieces are still to come, so that a piece's
    // card index is valid as soon as the piece is added.
    for (size_t card = 0; card < layout.cards_total(); ++card)
        timeline.cards.push_back({layout.keyed_text(card), layout.said_text(card)});
    extend_timeline(timeline, layout, 0);
    return timeline;
}

const char* kind_name(PieceKind kind) {
    switch (kind) {
        case PieceKind::morse:
            return "Morse";
        case PieceKind::voice:
            return "voice";
        case PieceKind::pause:
            break;
    }
    return "pause";
}

std::string piece_label(const LessonTimeline& timeline, const TimelinePiece& piece) {
    const double seconds = static_cast<double>(piece.length) / morse::SAMPLE_RATE;
    std::string what = kind_name(piece.kind);
    if (!piece.card) return "Lead-in (" + what + ", " + base::fmt_fixed(seconds, 1) + " s)";
    // The index counts from 0 and the label from 1. at() throws when the piece belongs to another
    // timeline with more cards.
    const TimelineCard& card = timeline.cards.at(*piece.card);
    if (piece.kind == PieceKind::voice) what += " \"" + card.said + "\"";
    const std::string text = card.keyed.empty() ? card.said : card.keyed;
    return "Card " + std::to_string(*piece.card + 1) + ": " + text + " (" + what + ", " +
           base::fmt_fixed(seconds, 1) + " s)";
}

}  // namespace voice
