// The club's card notation. A lesson text is cut into cards; a card (`Word`)
// is a list of items, each with a side keyed as Morse, an optional side the
// voice says instead, and an optional group number that keeps cards together
// when a lesson is shuffled.
//
//   auto cards = lessons::get_words("CQ CQ {DE|d e} K");  // four cards
//   cards[2].keyed();   // "DE"
//   cards[2].spoken();  // "d e"
//   auto shuffled = lessons::flatten(lessons::shuffle_units(lessons::build_units(cards), rng));
//
// Text is UTF-8 throughout. Nothing here fails on any text.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/random.h"

namespace lessons {

// One piece of a card.
struct Item {
    std::string keyed;                  // sent as Morse; may be empty
    std::optional<std::string> spoken;  // said instead of `keyed`; empty silences the item
    std::optional<long long> group_id;  // the third field of a braced piece

    Item() = default;
    explicit Item(std::string keyed, std::optional<std::string> spoken = std::nullopt,
                  std::optional<long long> group_id = std::nullopt);

    // The card-notation form: "CQ", "{CQ|c q}" or "{CQ|c q|2}" (an absent
    // spoken side written as nothing when there is a group).
    std::string source() const;

    bool operator==(const Item&) const = default;
};

// One card.
struct Word {
    std::vector<Item> items;

    Word() = default;
    // The card of one card's text: its pieces cut at spaces outside braces.
    explicit Word(std::string_view raw);
    explicit Word(std::vector<Item> items);

    // The group of the first item that has one.
    std::optional<long long> group_id() const;
    // The non-blank keyed texts joined with one space.
    std::string keyed() const;
    // Per item its spoken text when present, else its keyed text; the
    // non-blank ones joined with one space. Empty: the card says nothing.
    std::string spoken() const;
    // The items' card-notation forms joined with one space.
    std::string source() const;

    bool operator==(const Word&) const = default;
};

// Debugging forms, also used by GoogleTest: Item('A', 'b', g=2) and Word('{A|b|2}').
std::ostream& operator<<(std::ostream& out, const Item& item);
std::ostream& operator<<(std::ostream& out, const Word& word);

// A block of cards that a shuffle moves as one: a card without a group, or
// all cards of one group in lesson order.
using Unit = std::vector<Word>;

// The cleaned text: Ø as 0, apostrophes and single quotation marks removed,
// % as "pct", and every character outside the notation's set as a space.
std::string do_replacements(std::string_view text);

// `text` cut at every `delim` that stands outside braces; k delimiters give
// k + 1 pieces, empty ones included. An unmatched "}" has no lasting effect;
// an unmatched "{" keeps the rest of the text in one piece.
std::vector<std::string> _split_outside_braces(std::string_view text, char32_t delim);

// The item of one piece: plain text, or "{keyed|spoken|groupId}" with the
// later fields optional. A group that is not a whole number, or that does
// not fit in a long long, is absent.
Item parse_item(std::string_view piece);

// The cards of a whole lesson text, cleaned first. Cards are cut at spaces,
// or at line feeds when `newline_chunking` is true.
std::vector<Word> get_words(std::string_view text, bool newline_chunking = false);

// The units of a lesson; each group's unit stands where its first card was.
std::vector<Unit> build_units(const std::vector<Word>& cards);
// A shuffled copy (Fisher-Yates from the last unit down: n units take n - 1
// draws). Cards never move within a unit.
std::vector<Unit> shuffle_units(const std::vector<Unit>& units,
                                base::Rng& rng = base::default_rng());
// The cards of the units in order.
std::vector<Word> flatten(const std::vector<Unit>& units);

}  // namespace lessons
