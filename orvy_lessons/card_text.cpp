// Cleaning a lesson text, cutting it into cards and reading each piece.
#include <charconv>

#include "base/text.h"
#include "orvy_lessons/cards.h"

namespace lessons {

namespace {

// Besides letters and digits, cleaning keeps spaces and line ends, the
// notation's braces and bar, prosign brackets, the backslash and the
// punctuation that has Morse (the dollar, semicolon and apostrophe aside).
bool kept(char32_t c) {
    static constexpr std::u32string_view kKept = U"_\r\n |{}.,:?\\-/()\"=&+!<>@";
    return kKept.find(c) != kKept.npos || base::is_alnum(c);
}

bool is_blank(std::u32string_view text) {
    return base::trim(text).empty();
}

bool is_blank_utf8(std::string_view text) {
    // Pure ASCII is judged byte by byte without a conversion; the first byte of a multi-byte
    // character sends the whole text to the decoding version. The bytes must be unsigned for this
    // test to work.
    for (unsigned char c : text)
        if (c >= 0x80) return is_blank(base::to_u32(text));
    for (unsigned char c : text)
        if (!base::is_space(c)) return false;
    return true;
}

// Each character becomes one, none or three: "5Ø% don't" gives "50pct dont". The special cases are
// tested before kept(), so its answer for them does not matter. A dropped character leaves a space
// and so can separate cards, whereas an apostrophe vanishes and keeps its word whole.
std::u32string clean(std::u32string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c == U'\u00D8')
            out += U'0';
        else if (c == U'\u2019' || c == U'\u2018' || c == U'\'')
            continue;
        else if (c == U'%')
            out += U"pct";
        else
            out += kept(c) ? c : U' ';
    }
    return out;
}

// The pieces are views into `text`, which must outlive them. Braces nest by depth: "A {B C} D" cut
// at spaces gives "A", "{B C}" and "D".
std::vector<std::u32string_view> split_outside_braces(std::u32string_view text, char32_t delim) {
    std::vector<std::u32string_view> pieces;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'{') ++depth;
        // Without the depth test a stray "}" would make the depth negative, and later delimiters
        // would no longer cut.
        if (c == U'}' && depth > 0) --depth;
        if (c == delim && depth == 0) {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// An optional "-" and one or more ASCII digits, as a number that fits.
std::optional<long long> parse_group(std::u32string_view field) {
    const std::string text = base::to_utf8(field);
    const size_t digits_from = !text.empty() && text[0] == '-' ? 1 : 0;
    // Rejects an empty field and a lone "-".
    if (text.size() == digits_from) return std::nullopt;
    for (size_t i = digits_from; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone are not enough: 9223372036854775808 is one too large for a long long and gives
    // no group.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

Item parse_piece(std::u32string_view piece) {
    const std::u32string_view s = base::trim(piece);
    // The size test also keeps front() and back() off an empty text. A piece with a brace at one
    // end only stays plain text, brace included.
    if (s.size() < 2 || s.front() != U'{' || s.back() != U'}') return Item(base::to_utf8(s));
    std::vector<std::u32string_view> fields;
    const std::u32string_view inner = s.substr(1, s.size() - 2);
    // Runs at least once, so fields[0] exists even for "{}".
    for (size_t start = 0;;) {
        const size_t bar = inner.find(U'|', start);
        fields.push_back(inner.substr(start, bar == inner.npos ? inner.npos : bar - start));
        if (bar == inner.npos) break;
        start = bar + 1;
    }
    Item item(base::to_utf8(base::trim(fields[0])));
    // Presence matters, not content: "{CQ|}" gets an empty spoken side and is silent, while "{CQ}"
    // gets none and is spoken as CQ. This field is not trimmed, unlike the other two; fields after
    // the third are ignored.
    if (fields.size() > 1) item.spoken = base::to_utf8(fields[1]);
    if (fields.size() > 2) item.group_id = parse_group(base::trim(fields[2]));
    return item;
}

std::vector<Item> parse_card(std::u32string_view raw) {
    std::vector<Item> items;
    // Repeated spaces produce blank pieces, which are dropped here.
    for (const auto piece : split_outside_braces(raw, U' '))
        if (!is_blank(piece)) items.push_back(parse_piece(piece));
    return items;
}

template <class Part>
std::string join_non_blank(const std::vector<Item>& items, Part part) {
    std::string out;
    for (const auto& item : items) {
        const std::string& text = part(item);
        // Skipped before the separator is added, so a silent item leaves no double space.
        if (is_blank_utf8(text)) continue;
        if (!out.empty()) out += ' ';
        out += text;
    }
    return out;
}

}  // namespace

Item::Item(std::string keyed_, std::optional<std::string> spoken_,
           std::optional<long long> group_id_)
    : keyed(std::move(keyed_)), spoken(std::move(spoken_)), group_id(group_id_) {}

std::string Item::source() const {
    // Without a group the bar is written only when a spoken side is present, which keeps "CQ" and
    // "{CQ|}" apart. With a group both bars are needed, because parse_piece() takes the group from
    // the third field: "{CQ||2}".
    if (!group_id) return spoken ? "{" + keyed + "|" + *spoken + "}" : keyed;
    return "{" + keyed + "|" + spoken.value_or("") + "|" + std::to_string(*group_id) + "}";
}

// The text is not cleaned here; get_words() does that before cutting. The converted text is a
// temporary, which is enough because the items own their strings.
Word::Word(std::string_view raw) : items(parse_card(base::to_u32(raw))) {}

Word::Word(std::vector<Item> items_) : items(std::move(items_)) {}

std::optional<long long> Word::group_id() const {
    for (const auto& item : items)
        if (item.group_id) return item.group_id;
    return std::nullopt;
}

std::string Word::keyed() const {
    return join_non_blank(items, [](const Item& i) -> const std::string& { return i.keyed; });
}

std::string Word::spoken() const {
    // An empty spoken side is chosen over the keyed text and then skipped as blank: "{CQ|} DE"
    // says "DE".
    return join_non_blank(
        items, [](const Item& i) -> const std::string& { return i.spoken ? *i.spoken : i.keyed; });
}

// Does not use join_non_blank(), since an item with nothing keyed, such as "{|hi}", must still be
// written.
std::string Word::source() const {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += ' ';
        out += item.source();
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const Item& item) {
    out << "Item(" << base::quote(item.keyed);
    if (item.spoken) out << ", " << base::quote(*item.spoken);
    if (item.group_id) out << ", g=" << *item.group_id;
    return out << ")";
}

std::ostream& operator<<(std::ostream& out, const Word& word) {
    return out << "Word(" << base::quote(word.source()) << ")";
}

std::string do_replacements(std::string_view text) {
    return base::to_utf8(clean(base::to_u32(text)));
}

std::vector<std::string> _split_outside_braces(std::string_view text, char32_t delim) {
    // Held in a variable because the pieces are views into it throughout the loop.
    const std::u32string s = base::to_u32(text);
    std::vector<std::string> pieces;
    for (const auto piece : split_outside_braces(s, delim))
        pieces.push_back(base::to_utf8(piece));
    return pieces;
}

Item parse_item(std::string_view piece) {
    return parse_piece(base::to_u32(piece));
}

std::vector<Word> get_words(std::string_view text, bool newline_chunking) {
    // Cleaning comes before cutting because it can create new spaces: "A;B" becomes "A B", two
    // cards when cutting at spaces.
    const std::u32string cleaned = clean(base::to_u32(text));
    std::vector<Word> cards;
    // Cut at spaces, each card ends up with exactly one item. Cut at line feeds, a line's spaces
    // separate items instead: "A B\nC" gives two cards, the first with two items. Blank pieces,
    // such as empty lines, make no card.
    for (const auto piece : split_outside_braces(cleaned, newline_chunking ? U'\n' : U' '))
        if (!is_blank(piece)) cards.emplace_back(parse_card(piece));
    return cards;
}

}  // namespace lessons
