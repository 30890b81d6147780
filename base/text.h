// Unicode text helpers on ICU. Text travels as UTF-8 std::string; parsers
// that count characters work on std::u32string (one element per code point).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// UTF-8 <-> code points. to_u32 replaces ill-formed bytes with U+FFFD.
std::u32string to_u32(std::string_view utf8);
std::string to_utf8(std::u32string_view text);
std::string to_utf8(char32_t c);

// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// A text file's bytes as UTF-8, whatever the encoding it was saved in:
// strict UTF-8 without its byte-order mark, else strict Windows-1252, else
// UTF-8 with U+FFFD for ill-formed bytes.
std::string decode_text(std::string bytes);

// Full Unicode upper-casing (root locale): "ß" becomes "SS".
std::u32string upper(std::u32string_view text);
std::string upper(std::string_view utf8);
std::u32string upper(char32_t c);
std::u32string lower(std::u32string_view text);
std::string lower(std::string_view utf8);
// Full case folding, for case-insensitive comparison.
std::u32string fold_case(std::u32string_view text);

// Character classes.
bool is_space(char32_t c);  // Unicode whitespace (White_Space property)
bool is_printable(
    char32_t c);            // printable: not a control, format, separator or unassigned; space is
bool is_alnum(char32_t c);  // Unicode letter or digit
bool is_alpha(char32_t c);
bool is_digit(char32_t c);  // decimal digit (Nd)

// Whitespace trimming and splitting by Unicode whitespace.
std::u32string_view trim(std::u32string_view text);
std::string trim(std::string_view utf8);

// The most characters of an outside value that a message repeats: a message
// that echoes a file's content or a user's text stays readable whatever the
// value's length.
inline constexpr size_t MAX_QUOTED = 80;
inline constexpr std::string_view ELLIPSIS = "\u2026";

// A value quoted for a message: between single quotes, a backslash doubled and
// an unprintable character as its backslash escape; between double quotes when
// the value holds a single quote and no double quote. What stands between the
// quotes shows at most MAX_QUOTED characters, escapes counted as shown; a
// longer value is cut and ends in "…".
std::string quote(std::string_view utf8);
std::string quote(std::u32string_view text);
// An outside value repeated in a message without quotes (a list of names, an
// option's value): at most MAX_QUOTED characters, a longer one cut to end in "…".
std::string clip(std::string_view utf8);

// Normalisation form D.
std::u32string nfd(std::u32string_view text);

}  // namespace base
