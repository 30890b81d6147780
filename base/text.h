// Unicode text helpers on ICU. Text travels as UTF-8 std::string; parsers
// that count characters work on std::u32string (one element per code point).
#pragma once

#include <string>
#include <string_view>

namespace base {

// UTF-8 <-> code points. to_u32 replaces ill-formed bytes with U+FFFD.
std::u32string to_u32(std::string_view utf8);
std::string to_utf8(std::u32string_view text);
std::string to_utf8(char32_t c);

// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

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

// A value quoted for a message: between single quotes, a backslash doubled and
// an unprintable character as its backslash escape; between double quotes when
// the value holds a single quote and no double quote.
std::string quote(std::string_view utf8);
std::string quote(std::u32string_view text);

// Normalisation form D.
std::u32string nfd(std::u32string_view text);

}  // namespace base
