/*
 * Converts text between UTF-8, code points and ICU's UTF-16 strings, and builds casing, trimming,
 * quoting and file decoding on those conversions. The UTF-8 overloads of upper, lower, trim and
 * quote decode with to_u32, run the code-point version and encode its result, so ill-formed bytes
 * come back as U+FFFD instead of causing a failure. Case mapping and normalisation take a further
 * step through to_icu and from_icu. No state is kept between calls.
 */
#include "base/text.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <cstdio>
#include <optional>

namespace base {

namespace {

icu::UnicodeString to_icu(std::u32string_view text) {
    return icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()),
                                         static_cast<int32_t>(text.size()));
}

std::u32string from_icu(const icu::UnicodeString& s) {
    std::u32string out;
    out.reserve(static_cast<size_t>(s.length()));
    // The index counts UTF-16 units, not characters: U+1F600 fills two units, so char32At joins
    // the pair into one element and i moves on by 2.
    for (int32_t i = 0; i < s.length();) {
        UChar32 c = s.char32At(i);
        out.push_back(static_cast<char32_t>(c));
        i += U16_LENGTH(c);
    }
    return out;
}

void escape_into(std::string& out, char32_t c) {
    char buf[16];
    if (c < 0x100)
        std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(c));
    else if (c < 0x10000)
        std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
    else
        std::snprintf(buf, sizeof buf, "\\U%08x", static_cast<unsigned>(c));
    out += buf;
}

// Windows-1252 at 0x80..0x9F; 0 where the code page has no character.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Strict: one byte without a character, such as 0x81, rejects the whole input, which lets
// decode_text fall back to replacement characters.
std::optional<std::string> decode_cp1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (unsigned char b : bytes) {
        if (b < 0x80) {
            out += static_cast<char>(b);
            continue;
        }
        // From 0xA0 up the byte is the code point itself (0xE9 is U+00E9); below that the table
        // decides, so 0x80 reads entry 0, U+20AC.
        const char32_t c = b >= 0xA0 ? b : kCp1252High[b - 0x80];
        if (c == 0) return std::nullopt;
        out += to_utf8(c);
    }
    return out;
}

}  // namespace

std::u32string to_u32(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        // U8_NEXT moves i past what it read, ill-formed or not, so the loop ends; a negative c
        // marks an ill-formed sequence.
        U8_NEXT(s, i, length, c);
        out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
    return out;
}

// The lead byte carries the length mark and the top bits, each following byte six more: U+00E9
// gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
std::string to_utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string to_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text)
        out += to_utf8(c);
    return out;
}

bool is_valid_utf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::u32string upper(std::u32string_view text) {
    // ASCII needs no ICU round trip; it is by far the common case.
    bool ascii = true;
    for (char32_t c : text)
        ascii = ascii && c < 0x80;
    if (ascii) {
        std::u32string out(text);
        for (auto& c : out)
            if (c >= U'a' && c <= U'z') c -= 32;
        return out;
    }
    // The root locale keeps the result independent of the user's settings: "i" becomes "I", even
    // on a Turkish system.
    return from_icu(to_icu(text).toUpper(icu::Locale::getRoot()));
}

std::string upper(std::string_view utf8) {
    return to_utf8(upper(to_u32(utf8)));
}

// Returns a string because one code point can become several.
std::u32string upper(char32_t c) {
    return upper(std::u32string_view(&c, 1));
}

// Lowers the text as a whole, since a mapping can depend on its neighbours: a capital sigma ending
// a Greek word becomes "ς", elsewhere "σ".
std::u32string lower(std::u32string_view text) {
    return from_icu(to_icu(text).toLower(icu::Locale::getRoot()));
}

std::string lower(std::string_view utf8) {
    return to_utf8(lower(to_u32(utf8)));
}

std::u32string fold_case(std::u32string_view text) {
    return from_icu(to_icu(text).foldCase(U_FOLD_CASE_DEFAULT));
}

bool is_space(char32_t c) {
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

bool is_printable(char32_t c) {
    // The plain space must be let through first, as its category is U_SPACE_SEPARATOR, refused
    // below. Other spaces stay unprintable, so quote shows U+00A0 as \xa0.
    if (c == U' ') return true;
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_SPACE_SEPARATOR:
            return false;
        default:
            return true;
    }
}

bool is_alpha(char32_t c) {
    return u_isalpha(static_cast<UChar32>(c));
}
bool is_digit(char32_t c) {
    return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER;
}
bool is_alnum(char32_t c) {
    return is_alpha(c) || is_digit(c);
}

// The result points into the caller's text and must not outlive it. Text of whitespace alone gives
// an empty view.
std::u32string_view trim(std::u32string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && is_space(text[b]))
        ++b;
    while (e > b && is_space(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

std::string trim(std::string_view utf8) {
    // The view refers to a temporary that lives until the end of this statement, by which time
    // to_utf8 has copied it.
    return to_utf8(trim(std::u32string_view(to_u32(utf8))));
}

std::string quote(std::u32string_view text) {
    const bool has_single = text.find(U'\'') != std::u32string_view::npos;
    const bool has_double = text.find(U'"') != std::u32string_view::npos;
    // With both kinds of quote in the value, single quotes are used and the inner single ones
    // escaped.
    const char32_t q = (has_single && !has_double) ? U'"' : U'\'';
    std::string out(1, static_cast<char>(q));
    // Counted in what is shown, escapes included, so no value makes the
    // quotation longer than MAX_QUOTED characters and the ellipsis.
    size_t shown = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        std::string piece;
        if (c == q || c == U'\\') {
            piece = {'\\', static_cast<char>(c)};
        } else if (c == U'\t') {
            piece = "\\t";
        } else if (c == U'\n') {
            piece = "\\n";
        } else if (c == U'\r') {
            piece = "\\r";
        } else if (!is_printable(c)) {
            escape_into(piece, c);
        } else {
            piece = to_utf8(c);
        }
        // Escapes are pure ASCII, so their byte count is their width; a printable character counts
        // as 1 however many bytes it takes.
        const size_t width = c != q && c != U'\\' && is_printable(c) ? 1 : piece.size();
        const bool last = i + 1 == text.size();
        // Until the last character, one place is held back for the ellipsis: 80 plain characters
        // appear in full, while 81 are cut to 79 and the ellipsis. An escape that does not fit is
        // dropped whole.
        if (shown + width > MAX_QUOTED - (last ? 0 : 1)) {
            out += ELLIPSIS;
            break;
        }
        out += piece;
        shown += width;
    }
    out += static_cast<char>(q);
    return out;
}

std::string quote(std::string_view utf8) {
    return quote(std::u32string_view(to_u32(utf8)));
}

std::string clip(std::string_view utf8) {
    const std::u32string text = to_u32(utf8);
    // A short value is returned byte for byte, ill-formed bytes included; only the cut form is
    // re-encoded.
    if (text.size() <= MAX_QUOTED) return std::string(utf8);
    return to_utf8(std::u32string_view(text).substr(0, MAX_QUOTED - 1)) + std::string(ELLIPSIS);
}

std::u32string nfd(std::u32string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    // The instance belongs to ICU and must not be deleted. If ICU reports an error here or in
    // normalize, the text comes back unchanged.
    const icu::Normalizer2* n = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) return std::u32string(text);
    icu::UnicodeString out = n->normalize(to_icu(text), status);
    if (U_FAILURE(status)) return std::u32string(text);
    return from_icu(out);
}

std::string decode_text(std::string bytes) {
    // UTF-8 must be tried first, because its bytes often decode as Windows-1252 too: "é" (C3 A9)
    // would turn into "Ã©".
    if (is_valid_utf8(bytes)) {
        if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
        return bytes;
    }
    if (auto text = decode_cp1252(bytes)) return *std::move(text);
    return to_utf8(to_u32(bytes));
}

}  // namespace base
