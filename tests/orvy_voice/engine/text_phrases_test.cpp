// Text to model input as Piper builds it, over espeak-ng 1.51 and a released
// voice's config: the default espeak map, ids 0-153 (tests/fixtures/voice/
// default_map.onnx.json). The expected ids are Piper's own for these texts.
#include <gtest/gtest.h>

#include "base/json_file.h"
#include "orvy_voice/engine/piper_voice.h"
#include "tests/support/support.h"

namespace {

using Ids = std::vector<int64_t>;
using voice::Phrase;

base::Json default_map_config() {
    return base::read_json(testing_support::fixtures() / "voice" / "default_map.onnx.json");
}

// The config of a newer voice: the default map plus the diphthong keys it
// writes into every config, used only when "vowel_clusters" lists them, as
// Piper's newest configs do: each cluster the phonemes it merges.
base::Json diphthong_config(bool listed) {
    base::Json json = default_map_config();
    const std::vector<std::vector<std::string>> diphthongs = {
        {"a", "\u026a"}, {"a", "\u028a"}, {"\u0254", "\u026a"}, {"e", "\u026a"}, {"o", "\u028a"}};
    int64_t id = 161;
    for (const auto& d : diphthongs)
        json["phoneme_id_map"][d[0] + d[1]] = {id++};
    if (listed) json["vowel_clusters"] = diphthongs;
    return json;
}

// One id list per sentence; a sentence of several model runs fails the test.
std::vector<Ids> sentence_ids(const std::string& text, const base::Json& json) {
    std::vector<Ids> out;
    for (const auto& sentence :
         voice::text_phrases(text, voice::parse_voice_config(json, "test config"))) {
        EXPECT_EQ(sentence.size(), 1u) << text;
        out.push_back(sentence.empty() ? Ids{} : sentence[0].ids);
    }
    return out;
}

struct Case {
    const char* text;
    size_t sentences;
    Ids first;  // the ids of the first sentence
};

void check(const std::vector<Case>& cases, const base::Json& json) {
    for (const auto& c : cases) {
        const auto got = sentence_ids(c.text, json);
        ASSERT_EQ(got.size(), c.sentences) << c.text;
        EXPECT_EQ(got[0], c.first) << c.text;
    }
}

TEST(TextPhrasesTest, ClausePunctuationAsEspeakNgEndsTheClause) {
    check(
        {
            {"Really?!", 1, {1, 0, 88, 0, 120, 0, 21, 0, 59, 0, 24, 0, 21, 0, 13, 0, 2}},
            {"Hi!. Yes.", 2, {1, 0, 20, 0, 120, 0, 14, 0, 74, 0, 4, 0, 2}},
            {"Yes \u2014 no.", 1, {1, 0,  22, 0,   120, 0,  61, 0,   31, 0,  12, 0, 3,
                                   0, 26, 0,  120, 0,   27, 0,  100, 0,  10, 0,  2}},
            {"Hi.\n\nThere.", 2, {1, 0, 20, 0, 120, 0, 14, 0, 74, 0, 2}},
            {"Wait... what?", 1, {1,  0, 35,  0, 120, 0, 18, 0, 74, 0, 32, 0,
                                  35, 0, 121, 0, 102, 0, 32, 0, 13, 0, 2}},
            {"It's O.K., Mr. Smith.", 3, {1,   0, 74, 0, 32,  0, 31, 0, 3,  0, 121, 0, 27, 0,
                                          100, 0, 23, 0, 120, 0, 18, 0, 74, 0, 10,  0, 2}},
            {"a\u3002b", 2, {1, 0, 120, 0, 18, 0, 74, 0, 2}},
        },
        default_map_config());
}

TEST(TextPhrasesTest, OrdinaryCardTexts) {
    check(
        {
            {"K.", 1, {1, 0, 23, 0, 120, 0, 18, 0, 74, 0, 10, 0, 2}},
            {"K", 1, {1, 0, 23, 0, 120, 0, 18, 0, 74, 0, 2}},
            {"Hello, world!", 1, {1, 0,  20, 0,   59, 0,  24, 0,   120, 0,  27, 0,  100, 0, 8, 0, 3,
                                  0, 35, 0,  120, 0,  62, 0,  122, 0,   24, 0,  17, 0,   4, 0, 2}},
            {"73 ok?", 1, {1,  0, 31,  0,   120, 0,  61,  0,   34, 0,  59, 0,   26, 0, 32, 0,   21,
                           0,  3, 0,   126, 0,   88, 0,   120, 0,  21, 0,  122, 0,  3, 0,  121, 0,
                           27, 0, 100, 0,   23,  0,  120, 0,   18, 0,  74, 0,   13, 0, 2}},
            {"K. R. S.", 3, {1, 0, 23, 0, 120, 0, 18, 0, 74, 0, 10, 0, 2}},
        },
        default_map_config());
}

TEST(TextPhrasesTest, DiphthongKeysMergeOnlyWhenListed) {
    // The keys alone change nothing: the voice was trained on single vowels.
    check(
        {
            {"K.", 1, {1, 0, 23, 0, 120, 0, 18, 0, 74, 0, 10, 0, 2}},
            {"Hi!. Yes.", 2, {1, 0, 20, 0, 120, 0, 14, 0, 74, 0, 4, 0, 2}},
        },
        diphthong_config(false));
    check(
        {
            {"K.", 1, {1, 0, 23, 0, 120, 0, 164, 0, 10, 0, 2}},
            {"Hi!. Yes.", 2, {1, 0, 20, 0, 120, 0, 161, 0, 4, 0, 2}},
            {"Now, boy.", 1, {1, 0,  26, 0,   120, 0,   162, 0,  8, 0, 3,
                              0, 15, 0,  120, 0,   163, 0,   10, 0, 2}},
            {"Go.", 1, {1, 0, 66, 0, 120, 0, 165, 0, 10, 0, 2}},
        },
        diphthong_config(true));
}

TEST(TextPhrasesTest, PhonemeSilenceCutsTheSentence) {
    auto json = default_map_config();
    json["inference"]["phoneme_silence"] = {{",", 0.5}, {"!", 0.25}};
    const auto phrases =
        voice::text_phrases("Hello, world! Hi.", voice::parse_voice_config(json, "test config"));
    const std::vector<std::vector<Phrase>> expected{
        {{{1, 0, 20, 0, 59, 0, 24, 0, 120, 0, 27, 0, 100, 0, 8, 0, 2}, 0.5},
         {{1, 0, 3, 0, 35, 0, 120, 0, 62, 0, 122, 0, 24, 0, 17, 0, 4, 0, 2}, 0.25}},
        {{{1, 0, 20, 0, 120, 0, 14, 0, 74, 0, 10, 0, 2}, 0.0}},
    };
    EXPECT_EQ(phrases, expected);
}

}  // namespace
