// The Morse patterns a text holds, as the time estimates and the generator
// count them. Private to the lesson-content module.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "morse_render/morse.h"

namespace lessons::detail {

// The patterns of an upper-cased text in order: a "<NAME>" that is a prosign
// gives its pattern, any other bracketed name nothing; a character of MORSE
// its pattern; everything else nothing.
std::vector<const std::string*> patterns_of(std::u32string_view upper_text);

// The keying time of those patterns as one word: tones, intra-element gaps
// and character gaps; 0 for none.
double keying_seconds(const std::vector<const std::string*>& patterns, const morse::Timing& timing);

}  // namespace lessons::detail
