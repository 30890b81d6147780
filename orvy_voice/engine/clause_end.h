// How espeak-ng ended a clause, and the punctuation Piper's voices were
// trained to hear after it.
//
// Piper's own espeak-ng reports each clause's type; Debian 12's espeak-ng 1.51
// has no call for that, so the type is read from the clause's text by the
// rules espeak-ng 1.51 follows (observed through its clause cuts, sentence
// events and prosody):
//
// - a clause ends at a run of marks after its last letter or digit: at once
//   for marks that need no space after them (full-width and ideographic marks,
//   an ellipsis, "¡", "¿"), else when the run is followed by a space, a bracket
//   or quote, or the end of the text. The run's first mark gives the type
//   ("?!" is a question, "!." an exclamation); "..." is an ellipsis;
// - a blank line makes the clause a paragraph, whatever its mark;
// - ".", "?", "!" and full stops of other scripts end the sentence, and so do
//   a paragraph and the end of the text; commas, colons, semicolons, dashes
//   and an ellipsis end only the clause; a clause cut for length ends nothing.
//
// Piper puts a mark back only for the plain types: ".", "?", "!", ",", ":" and
// ";" (a dash is a semicolon). Marks that need no space, an ellipsis, a
// paragraph and the end of the text put back nothing.
#pragma once

#include <string_view>

namespace voice {

struct ClauseEnd {
    // What follows the clause's phonemes: ".", "?", "!", ", ", ": ", "; " or nothing.
    std::u32string_view punctuation;
    bool ends_sentence = false;

    bool operator==(const ClauseEnd&) const = default;
};

// `clause` is a clause as espeak-ng cut it from the text; `next` is the
// character it read ahead from the clause after it, 0 when the clause ends
// the text.
ClauseEnd clause_end(std::u32string_view clause, char32_t next);

}  // namespace voice
