// Phonemes to the model's input ids, through the voice's phoneme-to-ids map.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace voice {

// A voice's "phoneme_id_map" (a phoneme to its ids) and "vowel_clusters".
// A phoneme is one code point, or a cluster of several that the voice was
// trained to hear as one. Newer voices carry cluster keys such as "aɪ" in
// their map whether or not they were trained on them; only the clusters the
// config lists are used.
struct PhonemeIdMap {
    std::unordered_map<std::u32string, std::vector<int64_t>> ids;
    std::unordered_set<std::u32string> clusters;
    size_t longest_cluster = 0;  // in code points

    void add(std::u32string phoneme, std::vector<int64_t> phoneme_ids);
    void add_cluster(std::u32string cluster);
};

// The phonemes of a sentence (code points, NFD) as the voice hears them: one
// per code point, except where one of the map's clusters matches (the
// longest first).
std::vector<std::u32string> split_phonemes(std::u32string_view sentence, const PhonemeIdMap& map);

// The model input for phonemes: "^", "_", then each phoneme's ids followed by
// "_", then "$". A phoneme that the map lacks is skipped. "^", "_" and "$"
// have the ids 1, 0 and 2 when the map does not give them.
std::vector<int64_t> phoneme_ids(const std::vector<std::u32string>& phonemes,
                                 const PhonemeIdMap& map);

// A voice's "inference.phoneme_silence": seconds of silence after a phoneme
// (a code point, or one of the map's clusters).
using PhonemeSilence = std::map<std::u32string, double>;

// One model run: a sentence, or the piece of one that ends at a phoneme of
// the voice's phoneme silence, and the seconds of silence that follow it.
struct Phrase {
    std::vector<int64_t> ids;
    double silence = 0;

    bool operator==(const Phrase&) const = default;
};

// The model runs of a sentence: cut after each phoneme listed in `silence`.
// A sentence without phonemes gives no runs.
std::vector<Phrase> sentence_phrases(std::u32string_view sentence, const PhonemeIdMap& map,
                                     const PhonemeSilence& silence);

}  // namespace voice
