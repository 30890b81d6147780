// Phonemes to the model's input ids, through the voice's phoneme-to-ids map.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "orvy_voice/download/voice_config.h"

namespace voice {

// The model input for one sentence of phonemes (code points, NFD):
// "^", "_", then each phoneme's ids followed by "_", then "$". At each place
// the longest phoneme of the map that matches is taken; a code point that
// starts no phoneme of the map is skipped. "^", "_" and "$" have the ids 1, 0
// and 2 when the map does not give them.
std::vector<int64_t> phoneme_ids(std::u32string_view phonemes, const PhonemeIdMap& map);

}  // namespace voice
