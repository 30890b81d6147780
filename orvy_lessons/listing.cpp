/*
 * Builds the tool's output lines as strings and leaves printing and line ends to the caller.
 * Entries are read through helpers that accept missing keys, and columns are aligned by the two
 * padding functions, which count characters. No state is kept between calls.
 */
#include "orvy_lessons/listing.h"

#include <algorithm>

#include "base/format.h"
#include "base/text.h"
#include "orvy_lessons/json_truth.h"
#include "orvy_lessons/render_words.h"

namespace lessons {

namespace {

// Counts the bytes that do not have the form 10xxxxxx, which continue a character: "é" is two
// bytes and counts once. A combining mark counts as a character of its own.
size_t characters(std::string_view utf8) {
    size_t n = 0;
    for (unsigned char b : utf8)
        n += (b & 0xC0) != 0x80;
    return n;
}

bool chunked(const base::Json& entry) {
    const auto it = entry.find("newlineChunking");
    return it != entry.end() && truthy(*it);
}

std::string text_of(const base::Json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end()) return "";
    // A text is taken directly because dump() would put quotes around it; other values, such as a
    // number, appear in their JSON form.
    return it->is_string() ? it->get<std::string>() : it->dump();
}

size_t count_words(std::string_view text) {
    const std::u32string s = base::to_u32(text);
    size_t words = 0;
    bool in_word = false;
    for (char32_t c : s) {
        const bool space = base::is_space(c);
        // Adds one at the first character of a word only, so "CQ  DE K" counts 3 despite the
        // double space.
        words += !space && !in_word;
        in_word = !space;
    }
    return words;
}

}  // namespace

std::string pad_right(std::string_view text, size_t width) {
    const size_t n = characters(text);
    // The comparison guards the unsigned subtraction, which would wrap to a huge width for a
    // longer text.
    return std::string(text) + std::string(n < width ? width - n : 0, ' ');
}

std::string pad_left(std::string_view text, size_t width) {
    const size_t n = characters(text);
    return std::string(n < width ? width - n : 0, ' ') + std::string(text);
}

std::string lesson_line(const base::Json& entry) {
    const auto sort = entry.find("sort");
    // dump() shows the sort key in its JSON form, so 5 stays "5" and 5.5 stays "5.5".
    const std::string sort_text = sort == entry.end() ? "0" : sort->dump();
    return "  [" + pad_left(sort_text, 4) + "] " + pad_right(text_of(entry, "display"), 38) + " " +
           pad_right(text_of(entry, "fileName"), 28) + " " + (chunked(entry) ? "chunked" : "");
}

std::string file_header(const base::Json& entry) {
    return "# " + text_of(entry, "fileName") + "  (chunked=" + (chunked(entry) ? "True" : "False") +
           ")";
}

std::string count_header(const std::vector<Word>& cards, double keyed_seconds, double wpm,
                         double fwpm) {
    // Words are counted in the keyed text of all cards together, so a card that keys several words
    // adds each of them and the count can exceed the number of cards.
    return "# " + std::to_string(cards.size()) + " cards, " +
           std::to_string(count_words(keyed_text(cards))) + " keyed words, " +
           base::fmt_fixed(keyed_seconds, 1) + " s at " + base::fmt_g(wpm) + "/" +
           base::fmt_g(fwpm);
}

std::string card_line(size_t number, const Word& card) {
    const std::string keyed = card.keyed();
    return pad_left(std::to_string(number), 4) + "  " + pad_right(keyed.empty() ? "-" : keyed, 34) +
           " | " + card.spoken();
}

std::string notation_line(const std::vector<Word>& cards) {
    std::string line;
    for (const auto& card : cards) {
        // The space depends on the line so far, so cards with an empty source at the start leave
        // no leading space.
        if (!line.empty()) line += ' ';
        line += card.source();
    }
    return line;
}

std::string dropped_items(const std::vector<std::string>& dropped) {
    std::vector<std::u32string> distinct;
    for (const auto& piece : dropped)
        distinct.push_back(base::to_u32(piece));
    // unique() removes only neighbouring duplicates and so needs the sort. Comparing as UTF-32
    // gives code point order.
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    std::string items;
    for (size_t i = 0; i < distinct.size() && i < 12; ++i) {
        if (i > 0) items += ' ';
        items += base::to_utf8(distinct[i]);
    }
    return items;
}

std::string skipped_line(const std::vector<std::string>& dropped) {
    // The count includes repeats: the pieces "#", "%", "#" give 3 and the list "# %", and the
    // count stays complete when the list is cut.
    return "# skipped " + std::to_string(dropped.size()) +
           " unsendable char(s): " + dropped_items(dropped);
}

}  // namespace lessons
