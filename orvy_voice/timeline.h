// A lesson's timeline: its layout as a strip of Morse, voice and pauses, each
// piece with its card and its place to the sample, for a picture of the
// lesson and for a player's position. Made from a LessonLayout, so it is the
// lesson's own layout and not a copy of its rules.
//
//   const voice::LessonTimeline t = renderer.timeline(job);
//   for (const auto& piece : t.pieces) draw(piece.kind, piece.start, piece.length);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orvy_voice/lesson_layout.h"

namespace voice {

struct TimelinePiece {
    PieceKind kind = PieceKind::pause;
    std::optional<size_t> card;  // index into LessonTimeline::cards; none for the lead-in
    uint64_t start = 0;          // samples from the lesson's start
    uint64_t length = 0;         // samples, never 0
    bool operator==(const TimelinePiece&) const = default;
};

struct TimelineCard {
    std::string keyed;  // the Morse it keys, as sent; empty when it keys none
    std::string said;   // what the voice says; empty without a voice
    bool operator==(const TimelineCard&) const = default;
};

struct LessonTimeline {
    std::vector<TimelinePiece> pieces;  // in order, each starting where the one before ends
    std::vector<TimelineCard> cards;    // every card of the lesson, by index
    uint64_t total = 0;                 // samples
    // The band conditions the lesson is heard through (morse::describe);
    // empty when the Morse is heard clean.
    std::string band;

    // Whether `piece` is heard through the band: with conditions, every piece
    // but an answer, under which the band is ducked.
    bool noisy(const TimelinePiece& piece) const {
        return !band.empty() && piece.kind != PieceKind::voice;
    }

    double seconds() const;
    // The piece that plays sample `at`; null past the end.
    const TimelinePiece* piece_at(uint64_t at) const;
    // The card that plays at sample `at`: the card of that piece, or of the
    // last piece with a card before it (none in the lead-in).
    std::optional<size_t> card_at(uint64_t at) const;
    bool operator==(const LessonTimeline&) const = default;
};

// The timeline of `layout` as far as it is laid out, up to its first
// pending answer; pieces of no length are left out.
LessonTimeline timeline_of(const LessonLayout& layout);
// Adds to `timeline` the pieces of layout.pieces() from index `next` on, up
// to the first pending answer; returns the index after the last one added,
// the `next` of the following call. For a layout that grows as it is read.
size_t extend_timeline(LessonTimeline& timeline, const LessonLayout& layout, size_t next);

// "Morse", "voice", "pause".
const char* kind_name(PieceKind kind);

// What a picture shows on a piece: "Card 3: ABC (voice "see", 0.8 s)",
// "Lead-in (pause, 1.0 s)".
std::string piece_label(const LessonTimeline& timeline, const TimelinePiece& piece);

}  // namespace voice
