#include "orvy_voice/engine/phoneme_ids.h"

#include <algorithm>

namespace voice {

namespace {

const std::vector<int64_t>& ids_or(const PhonemeIdMap& map, const std::u32string& key,
                                   const std::vector<int64_t>& fallback) {
    const auto it = map.ids.find(key);
    return it == map.ids.end() ? fallback : it->second;
}

}  // namespace

std::vector<int64_t> phoneme_ids(std::u32string_view phonemes, const PhonemeIdMap& map) {
    static const std::vector<int64_t> kPad{0}, kBos{1}, kEos{2};
    const auto& pad = ids_or(map, U"_", kPad);
    const auto& bos = ids_or(map, U"^", kBos);
    const auto& eos = ids_or(map, U"$", kEos);

    std::vector<int64_t> out;
    out.reserve(2 * phonemes.size() + 4);
    const auto append = [&out](const std::vector<int64_t>& ids) {
        out.insert(out.end(), ids.begin(), ids.end());
    };
    append(bos);
    append(pad);
    std::u32string key;
    for (size_t at = 0; at < phonemes.size();) {
        size_t taken = 0;
        for (size_t len = std::min(map.longest_key, phonemes.size() - at); len > 0; --len) {
            key.assign(phonemes.substr(at, len));
            if (const auto it = map.ids.find(key); it != map.ids.end()) {
                append(it->second);
                append(pad);
                taken = len;
                break;
            }
        }
        at += std::max<size_t>(taken, 1);
    }
    append(eos);
    return out;
}

}  // namespace voice
