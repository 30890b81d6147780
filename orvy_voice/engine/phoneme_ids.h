// Phonemes to the model's input ids, through the voice's phoneme-to-ids map.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace voice {

// A voice's "phoneme_id_map": a phoneme (usually one code point, in newer
// voices also a cluster of several) to its ids.
struct PhonemeIdMap {
    std::unordered_map<std::u32string, std::vector<int64_t>> ids;
    size_t longest_key = 0;  // in code points

    void add(std::u32string phoneme, std::vector<int64_t> phoneme_ids);
};

// The model input for one sentence of phonemes (code points, NFD):
// "^", "_", then each phoneme's ids followed by "_", then "$". At each place
// the longest phoneme of the map that matches is taken; a code point that
// starts no phoneme of the map is skipped. "^", "_" and "$" have the ids 1, 0
// and 2 when the map does not give them.
std::vector<int64_t> phoneme_ids(std::u32string_view phonemes, const PhonemeIdMap& map);

}  // namespace voice
