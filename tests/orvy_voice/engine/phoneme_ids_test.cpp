/*
 * Checks the path from a sentence's phonemes to the ids a model run takes. split_phonemes cuts the
 * string into phonemes, merging the clusters the map lists, and phoneme_ids puts their ids, each
 * phoneme followed by a pad, between a start and an end marker. sentence_phrases goes from a
 * sentence to such id runs, cutting at phonemes with a silence and at a length limit. Apart from
 * the marker test, the tests share one small map, so expected ids can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "orvy_voice/engine/phoneme_ids.h"

namespace {

using Ids = std::vector<int64_t>;
using Phonemes = std::vector<std::u32string>;

voice::PhonemeIdMap usual_map() {
    voice::PhonemeIdMap map;
    map.add(U"_", {0});
    map.add(U"^", {1});
    map.add(U"$", {2});
    map.add(U" ", {3});
    map.add(U".", {10});
    map.add(U",", {11});
    map.add(U"a", {20});
    map.add(U"b", {21, 22});          // a phoneme of two ids
    map.add(U"\u026a", {30});         // ɪ
    map.add(U"a\u026a", {40});        // the cluster aɪ
    map.add(U"e\u026a\u0259", {41});  // three code points
    map.add(U"e", {42});
    map.add(U"\u0303", {50});  // combining tilde
    return map;
}

// Listing a cluster is what makes split_phonemes merge it; its ids come from the key already in
// the map.
voice::PhonemeIdMap with_clusters() {
    auto map = usual_map();
    map.add_cluster(U"a\u026a");
    map.add_cluster(U"e\u026a\u0259");
    return map;
}

TEST(PhonemeIdsTest, Cases) {
    const auto plain = usual_map();
    const auto clustered = with_clusters();
    const struct {
        const char* name;
        // A reference, so both maps must outlive the table.
        const voice::PhonemeIdMap& map;
        std::u32string phonemes;
        Ids ids;
    } cases[] = {
        {"nothing", plain, U"", {1, 0, 2}},
        {"pad after every phoneme", plain, U"a a.", {1, 0, 20, 0, 3, 0, 20, 0, 10, 0, 2}},
        {"all ids of a phoneme, then pad", plain, U"b", {1, 0, 21, 22, 0, 2}},
        {"unknown code points are skipped", plain, U"xa?\u00e7", {1, 0, 20, 0, 2}},
        {"combining marks are phonemes", plain, U"a\u0303", {1, 0, 20, 0, 50, 0, 2}},
        // Cluster keys of the map alone merge nothing.
        {"unlisted cluster", plain, U"a\u026ab", {1, 0, 20, 0, 30, 0, 21, 22, 0, 2}},
        {"listed cluster", clustered, U"a\u026ab", {1, 0, 40, 0, 21, 22, 0, 2}},
        {"single when no cluster matches", clustered, U"\u026aa", {1, 0, 30, 0, 20, 0, 2}},
        {"longest cluster first",
         clustered,
         U"e\u026a\u0259e\u026a",
         {1, 0, 41, 0, 42, 0, 30, 0, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(voice::phoneme_ids(voice::split_phonemes(c.phonemes, c.map), c.map), c.ids)
            << c.name;
}

// A marker may have several ids, and all are written before the pad: "^" as {8, 9} gives 8, 9, 7.
// The pad between phonemes also comes from the map. A map without markers falls back to 1, 0 and
// 2.
TEST(PhonemeIdsTest, MarkersFromTheMapOrTheUsualIds) {
    voice::PhonemeIdMap own;
    own.add(U"_", {7});
    own.add(U"^", {8, 9});
    own.add(U"$", {6});
    own.add(U"a", {5});
    EXPECT_EQ(voice::phoneme_ids({U"a", U"a"}, own), (Ids{8, 9, 7, 5, 7, 5, 7, 6}));

    voice::PhonemeIdMap bare;
    bare.add(U"a", {5});
    EXPECT_EQ(voice::phoneme_ids({U"a"}, bare), (Ids{1, 0, 5, 0, 2}));
}

// "x" is not in the map, yet splitting keeps it; unknown phonemes are dropped only when ids are
// looked up.
TEST(PhonemeIdsTest, SplitKeepsEveryCodePoint) {
    const auto map = with_clusters();
    EXPECT_EQ(voice::split_phonemes(U"xa\u026a.", map), (Phonemes{U"x", U"a\u026a", U"."}));
    EXPECT_TRUE(voice::split_phonemes(U"", map).empty());
}

// The listed phoneme stays at the end of its run, and each run has its own markers. A sentence
// ending in one leaves no empty run behind it, and an empty sentence gives no runs, though
// phoneme_ids alone would give {1, 0, 2}.
TEST(PhonemeIdsTest, PhonemeSilenceCutsAfterTheListedPhonemes) {
    const auto map = with_clusters();
    const voice::PhonemeSilence silence{{U",", 0.3}, {U"a\u026a", 0.1}, {U" ", 0.2}};
    const struct {
        const char* name;
        std::u32string sentence;
        std::vector<voice::Phrase> phrases;
    } cases[] = {
        {"no listed phoneme", U"ab.", {{{1, 0, 20, 0, 21, 22, 0, 10, 0, 2}, 0}}},
        {"cut after each",
         U"a, b.",
         {{{1, 0, 20, 0, 11, 0, 2}, 0.3},
          {{1, 0, 3, 0, 2}, 0.2},
          {{1, 0, 21, 22, 0, 10, 0, 2}, 0}}},
        {"a listed cluster", U"a\u026ab", {{{1, 0, 40, 0, 2}, 0.1}, {{1, 0, 21, 22, 0, 2}, 0}}},
        {"ending with one", U"b,", {{{1, 0, 21, 22, 0, 11, 0, 2}, 0.3}}},
        {"nothing", U"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(voice::sentence_phrases(c.sentence, map, silence), c.phrases) << c.name;
    // Without phoneme silence a sentence is one run.
    EXPECT_EQ(voice::sentence_phrases(U"a, b.", map, {}),
              (std::vector<voice::Phrase>{{{1, 0, 20, 0, 11, 0, 3, 0, 21, 22, 0, 10, 0, 2}, 0}}));
}

// A run's cost grows with the square of its length, so a long sentence is
// cut into runs of at most MAX_PHRASE_PHONEMES phonemes, after a word where
// there is one: a text of any length costs the model time in proportion.
TEST(PhonemeIdsTest, LongSentencesAreCutIntoBoundedRuns) {
    const auto map = usual_map();
    const size_t most = voice::MAX_PHRASE_PHONEMES;
    std::u32string words;  // "aa aa aa ...": three phonemes a word with its space
    // Stops at 3 * most + 6 phonemes, the first multiple of three to reach the bound. Three full
    // runs hold at most 3 * most, hence the 4 runs expected.
    while (words.size() < 3 * most + 4)
        words += U"aa ";
    const struct {
        const char* name;
        std::u32string sentence;
        size_t runs;
        bool after_words;
    } cases[] = {
        {"words", words, 4, true},
        {"one long word", std::u32string(2 * most + 7, U'a'), 3, false},
        {"just at the limit", std::u32string(most - 1, U'a'), 1, false},
    };
    for (const auto& c : cases) {
        const auto runs = voice::sentence_phrases(c.sentence, map, {});
        EXPECT_EQ(runs.size(), c.runs) << c.name;
        size_t phonemes = 0;
        for (const auto& run : runs) {
            // "^", "_", then two ids (phoneme and pad) a phoneme, "$".
            EXPECT_LE((run.ids.size() - 3) / 2, most) << c.name;
            // Holds only because "a" and the space have one id each; a "b" with its two ids would
            // upset the count.
            phonemes += (run.ids.size() - 3) / 2;
            // The last run ends with the sentence, not at a cut, so it is exempt. It is told apart
            // by address, which needs `run` to be a reference.
            if (c.after_words && &run != &runs.back()) {
                // The third id from the end is the last phoneme's, before its pad and "$"; 3 is
                // the space.
                EXPECT_EQ(run.ids[run.ids.size() - 3], 3) << c.name << ": cut inside a word";
            }
        }
        EXPECT_EQ(phonemes, c.sentence.size()) << c.name << ": no phoneme lost";
    }
}

}  // namespace
