// Text to phonemes with espeak-ng: the first half of the Piper engine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace voice {

// The IPA phonemes of `text` in the espeak-ng voice `espeak_voice`, one entry
// per sentence, in Unicode NFD as code points: what Piper feeds its voices.
// espeak-ng cuts the text into clauses; after each clause's phonemes comes
// the punctuation clause_end() gives for it, and the sentence ends where
// clause_end() says. Language-switch marks such as "(en)" are dropped. Text
// that says nothing gives no sentences. Ill-formed UTF-8 is read as U+FFFD.
// No text leaves espeak-ng holding input for the next one.
//
// espeak-ng has one global state, so calls are serialised. MissingComponent
// when espeak-ng's data cannot be found or fails to load; LookupError when
// espeak-ng has no voice of that name.
std::vector<std::u32string> phonemize(std::string_view text, const std::string& espeak_voice);

// Fails as phonemize() when the voice cannot be used; does nothing otherwise.
void check_espeak_voice(const std::string& espeak_voice);

}  // namespace voice
