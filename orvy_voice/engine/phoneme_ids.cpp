/*
 * Turns a sentence's phonemes into the id sequences of one or more model runs. sentence_phrases()
 * splits the sentence with split_phonemes(), gathers phonemes until a pause or the length limit
 * closes the piece, and passes each piece to phoneme_ids(), so each run has its own start and end
 * marks.
 */
#include "orvy_voice/engine/phoneme_ids.h"

#include <algorithm>

namespace voice {

namespace {

// Returns a reference to the map's entry or to `fallback`, so the fallback must outlive the
// result; the callers' defaults are static for that reason.
const std::vector<int64_t>& ids_or(const PhonemeIdMap& map, const std::u32string& key,
                                   const std::vector<int64_t>& fallback) {
    const auto it = map.ids.find(key);
    return it == map.ids.end() ? fallback : it->second;
}

}  // namespace

std::vector<std::u32string> split_phonemes(std::u32string_view sentence, const PhonemeIdMap& map) {
    std::vector<std::u32string> phonemes;
    phonemes.reserve(sentence.size());
    std::u32string key;
    for (size_t at = 0; at < sentence.size();) {
        size_t taken = 1;
        // Tries the longest candidate first and stops at two code points; a single one needs no
        // lookup and is taken when nothing matches, so the loop always advances.
        for (size_t len = std::min(map.longest_cluster, sentence.size() - at); len > 1; --len) {
            key.assign(sentence.substr(at, len));
            if (map.clusters.contains(key)) {
                taken = len;
                break;
            }
        }
        phonemes.emplace_back(sentence.substr(at, taken));
        at += taken;
    }
    return phonemes;
}

std::vector<int64_t> phoneme_ids(const std::vector<std::u32string>& phonemes,
                                 const PhonemeIdMap& map) {
    static const std::vector<int64_t> kPad{0}, kBos{1}, kEos{2};
    const auto& pad = ids_or(map, U"_", kPad);
    const auto& bos = ids_or(map, U"^", kBos);
    const auto& eos = ids_or(map, U"$", kEos);

    std::vector<int64_t> out;
    // Enough when each phoneme has one id: n phonemes then need 2n + 3 places.
    out.reserve(2 * phonemes.size() + 4);
    const auto append = [&out](const std::vector<int64_t>& ids) {
        out.insert(out.end(), ids.begin(), ids.end());
    };
    append(bos);
    append(pad);
    for (const auto& phoneme : phonemes)
        if (const auto it = map.ids.find(phoneme); it != map.ids.end()) {
            append(it->second);
            append(pad);
        }
    append(eos);
    return out;
}

std::vector<Phrase> sentence_phrases(std::u32string_view sentence, const PhonemeIdMap& map,
                                     const PhonemeSilence& silence) {
    std::vector<Phrase> phrases;
    std::vector<std::u32string> piece;
    for (auto& phoneme : split_phonemes(sentence, map)) {
        // Looked up before the phoneme is moved into the piece, which leaves the string unusable
        // as a key.
        const auto pause = silence.find(phoneme);
        piece.push_back(std::move(phoneme));
        if (pause != silence.end()) {
            phrases.push_back({phoneme_ids(piece, map), pause->second});
            piece.clear();
        } else if (piece.size() >= MAX_PHRASE_PHONEMES) {
            // The model's time and memory grow with the square of a run's
            // length: a long run is cut after its last word.
            const auto space = std::find(piece.rbegin(), piece.rend() - 1, U" ");
            // The search leaves out the piece's first phoneme, and base() points just past the
            // space found. With 300 phonemes and the last space at index 290, the run takes 291
            // and nine stay for the next one.
            const auto cut = space == piece.rend() - 1 ? piece.end() : space.base();
            phrases.push_back(
                {phoneme_ids(std::vector<std::u32string>(piece.begin(), cut), map), 0});
            piece.erase(piece.begin(), cut);
        }
    }
    if (!piece.empty()) phrases.push_back({phoneme_ids(piece, map), 0});
    return phrases;
}

}  // namespace voice
