// Phonemes to the model's input ids, through the voice's phoneme-to-ids map.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "orvy_voice/download/voice_config.h"

namespace voice {

// The phonemes of a sentence (code points, NFD) as the voice hears them: one
// per code point, except where one of the map's clusters matches (the
// longest first).
std::vector<std::u32string> split_phonemes(std::u32string_view sentence, const PhonemeIdMap& map);

// The model input for phonemes: "^", "_", then each phoneme's ids followed by
// "_", then "$". A phoneme that the map lacks is skipped. "^", "_" and "$"
// have the ids 1, 0 and 2 when the map does not give them.
std::vector<int64_t> phoneme_ids(const std::vector<std::u32string>& phonemes,
                                 const PhonemeIdMap& map);

// One model run: a sentence, or the piece of one that ends at a phoneme of
// the voice's phoneme silence, and the seconds of silence that follow it.
struct Phrase {
    std::vector<int64_t> ids;
    double silence = 0;

    bool operator==(const Phrase&) const = default;
};

// The most phonemes in one model run: about fifty words.
inline constexpr size_t MAX_PHRASE_PHONEMES = 300;

// The model runs of a sentence: cut after each phoneme listed in `silence`,
// and a run that reaches MAX_PHRASE_PHONEMES after its last word space (or
// there, without one), so that the cost of a long text grows with its length.
// A sentence without phonemes gives no runs.
std::vector<Phrase> sentence_phrases(std::u32string_view sentence, const PhonemeIdMap& map,
                                     const PhonemeSilence& silence);

}  // namespace voice
