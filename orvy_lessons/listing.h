// The lines the orvy_lessons tool prints: lesson listings, a lesson's header
// lines and its cards. Widths count characters, not bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json_file.h"
#include "orvy_lessons/cards.h"

namespace lessons {

// `text` padded with spaces to `width` characters on the right (pad_right) or
// on the left (pad_left); a longer text is not cut.
std::string pad_right(std::string_view text, size_t width);
std::string pad_left(std::string_view text, size_t width);

// "  [   5] L1 ... l1.txt ... chunked": sort, display, file name and chunking
// of one entry (sort 0 when missing; trailing space kept when not chunked).
std::string lesson_line(const base::Json& entry);

// "# l1.txt  (chunked=True)".
std::string file_header(const base::Json& entry);

// "# 12 cards, 14 keyed words, 33.4 s at 20/12".
std::string count_header(const std::vector<Word>& cards, double keyed_seconds, double wpm,
                         double fwpm);

// "   3  CQ                                 | c q": number, keyed text ("-" when
// it keys nothing) and spoken text.
std::string card_line(size_t number, const Word& card);

// The card-notation forms of all cards joined with single spaces.
std::string notation_line(const std::vector<Word>& cards);

// The distinct dropped pieces sorted by code point, at most the first 12,
// joined with single spaces.
std::string dropped_items(const std::vector<std::string>& dropped);

// "# skipped 5 unsendable char(s): <XY> \": the count with repeats, then the
// distinct pieces by code point, at most 12.
std::string skipped_line(const std::vector<std::string>& dropped);

}  // namespace lessons
