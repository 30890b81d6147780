#include <gtest/gtest.h>

#include "orvy_voice/engine/phoneme_ids.h"

namespace {

using Ids = std::vector<int64_t>;

voice::PhonemeIdMap usual_map() {
    voice::PhonemeIdMap map;
    map.add(U"_", {0});
    map.add(U"^", {1});
    map.add(U"$", {2});
    map.add(U" ", {3});
    map.add(U".", {10});
    map.add(U"a", {20});
    map.add(U"b", {21, 22});          // a phoneme of two ids
    map.add(U"\u026a", {30});         // ɪ
    map.add(U"a\u026a", {40});        // the cluster aɪ
    map.add(U"e\u026a\u0259", {41});  // three code points
    map.add(U"e", {42});
    map.add(U"\u0303", {50});  // combining tilde
    return map;
}

TEST(PhonemeIdsTest, Cases) {
    const auto map = usual_map();
    const struct {
        const char* name;
        std::u32string phonemes;
        Ids ids;
    } cases[] = {
        {"nothing", U"", {1, 0, 2}},
        {"pad after every phoneme", U"a a.", {1, 0, 20, 0, 3, 0, 20, 0, 10, 0, 2}},
        {"all ids of a phoneme, then pad", U"b", {1, 0, 21, 22, 0, 2}},
        {"cluster before single code points", U"a\u026ab", {1, 0, 40, 0, 21, 22, 0, 2}},
        {"single when no cluster matches", U"\u026aa", {1, 0, 30, 0, 20, 0, 2}},
        {"longest cluster first", U"e\u026a\u0259e\u026a", {1, 0, 41, 0, 42, 0, 30, 0, 2}},
        {"unknown code points are skipped", U"xa?\u00e7", {1, 0, 20, 0, 2}},
        {"combining marks are phonemes", U"a\u0303", {1, 0, 20, 0, 50, 0, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(voice::phoneme_ids(c.phonemes, map), c.ids) << c.name;
}

TEST(PhonemeIdsTest, MarkersFromTheMapOrTheUsualIds) {
    voice::PhonemeIdMap own;
    own.add(U"_", {7});
    own.add(U"^", {8, 9});
    own.add(U"$", {6});
    own.add(U"a", {5});
    EXPECT_EQ(voice::phoneme_ids(U"aa", own), (Ids{8, 9, 7, 5, 7, 5, 7, 6}));

    voice::PhonemeIdMap bare;
    bare.add(U"a", {5});
    EXPECT_EQ(voice::phoneme_ids(U"a", bare), (Ids{1, 0, 5, 0, 2}));
    EXPECT_EQ(bare.longest_key, 1u);
}

}  // namespace
