// Shuffle units: cards that share a group move as one block.
#include <map>

#include "orvy_lessons/cards.h"

namespace lessons {

// The map holds each group's index in `units`, so a card joins its group's block even when other
// cards lie between them; the block stands where its first card was.
std::vector<Unit> build_units(const std::vector<Word>& cards) {
    std::vector<Unit> units;
    std::map<long long, size_t> unit_of_group;
    for (const auto& card : cards) {
        const auto group = card.group_id();
        if (!group) {
            units.push_back({card});
            continue;
        }
        // units.size() is the index the new unit will get, so the push must follow directly. An
        // existing entry is left unchanged.
        const auto [at, is_new] = unit_of_group.try_emplace(*group, units.size());
        if (is_new)
            units.push_back({card});
        else
            units[at->second].push_back(card);
    }
    return units;
}

// Fisher-Yates shuffle on a copy, from the back: n units take n - 1 draws, and none or one take no
// draw.
std::vector<Unit> shuffle_units(const std::vector<Unit>& units, base::Rng& rng) {
    std::vector<Unit> out = units;
    for (size_t i = out.size(); i-- > 1;) {
        const size_t j = base::below(rng, i + 1);
        std::swap(out[i], out[j]);
    }
    return out;
}

std::vector<Word> flatten(const std::vector<Unit>& units) {
    std::vector<Word> cards;
    for (const auto& unit : units)
        cards.insert(cards.end(), unit.begin(), unit.end());
    return cards;
}

}  // namespace lessons
