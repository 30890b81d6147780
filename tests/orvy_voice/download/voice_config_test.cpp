/*
 * Tests how a voice's JSON config becomes the settings the engine uses. Some tests go through a
 * file, which adds the path rule and the file errors, and the others hand parsed JSON straight to
 * the parser with a display name for its messages. Together they fix the defaults for absent
 * fields, the two spellings of vowel clusters, the limits of the numbers and the exact text of the
 * refusals. Phonemes are keys of UTF-32 text, so lengths count code points and not bytes.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "base/errors.h"
#include "orvy_voice/download/voice_config.h"
#include "tests/support/support.h"

namespace {

using base::Json;
using testing_support::fixtures;

TEST(VoiceConfigTest, ReadsTheTestVoice) {
    // The config's path is the model's whole file name with ".json" added, so the ".onnx" stays in
    // it.
    const auto path = voice::voice_config_path(fixtures() / "voice" / "test_voice.onnx");
    EXPECT_EQ(path.filename(), "test_voice.onnx.json");
    const auto config = voice::read_voice_config(path);
    EXPECT_EQ(config.sample_rate, 16000);
    EXPECT_EQ(config.espeak_voice, "en-us");
    EXPECT_FLOAT_EQ(config.noise_scale, 0.667f);
    EXPECT_FLOAT_EQ(config.length_scale, 1.0f);
    EXPECT_FLOAT_EQ(config.noise_w, 0.8f);
    EXPECT_EQ(config.num_speakers, 1);
    // An id list is compared as a vector because one phoneme may stand for several ids.
    EXPECT_EQ(config.phoneme_id_map.ids.at(U"_"), std::vector<int64_t>{0});
    EXPECT_EQ(config.phoneme_id_map.ids.at(U"\u0283"), std::vector<int64_t>{92});  // ʃ

    // The plain voice has one speaker. This one has two, and its map gives the id for each
    // speaker's name.
    const auto two = voice::read_voice_config(fixtures() / "voice" / "test_voice_2spk.onnx.json");
    EXPECT_EQ(two.num_speakers, 2);
    EXPECT_EQ(two.speaker_id_map, (std::map<std::string, int64_t>{{"alpha", 0}, {"beta", 1}}));
}

// A field can be absent in three ways here: "espeak" is missing altogether, "audio" is there but
// has no sample_rate, and "inference" is null. All three fall back to the defaults and none is an
// error. Only phoneme_id_map has to be given.
TEST(VoiceConfigTest, DefaultsForAbsentFields) {
    const auto config = voice::parse_voice_config(Json::parse(R"({"phoneme_id_map": {"a": [5]},
        "audio": {"quality": "low"}, "inference": null})"),
                                                  "x");
    EXPECT_EQ(config.sample_rate, 22050);
    EXPECT_EQ(config.espeak_voice, "en-us");
    EXPECT_FLOAT_EQ(config.noise_w, 0.8f);
    EXPECT_EQ(config.num_speakers, 1);
    EXPECT_EQ(config.phoneme_id_map.ids.at(U"a"), std::vector<int64_t>{5});
    EXPECT_TRUE(config.phoneme_id_map.clusters.empty());
    EXPECT_TRUE(config.phoneme_silence.empty());
}

// "eɪ" is in the id map but not in vowel_clusters, and it must not turn up among the clusters: a
// phoneme of two code points is a cluster only when the config lists it.
TEST(VoiceConfigTest, VowelClustersAndPhonemeSilence) {
    const auto config = voice::parse_voice_config(Json::parse(R"({
        "phoneme_id_map": {"a": [5], "ɪ": [6], "aɪ": [7], "eɪ": [8], ",": [9]},
        "vowel_clusters": ["aɪ"],
        "inference": {"phoneme_silence": {",": 0.25, "aɪ": 0}}})"),
                                                  "x");
    EXPECT_EQ(config.phoneme_id_map.clusters, std::unordered_set<std::u32string>{U"aɪ"});
    // The length is in code points: "aɪ" counts 2, though it takes 3 bytes in UTF-8.
    EXPECT_EQ(config.phoneme_id_map.longest_cluster, 2u);
    // A silence of 0 is kept as an entry of its own and is not dropped as if it were absent.
    EXPECT_EQ(config.phoneme_silence, (voice::PhonemeSilence{{U",", 0.25}, {U"aɪ", 0.0}}));
}

// Piper's newest configs write each cluster as the phonemes it merges and
// carry keys the engine does not need; the older flat list means the same.
TEST(VoiceConfigTest, ClustersAsListsOfPhonemesAndNewerKeys) {
    // This is a member without its outer braces, so that both configs below can splice in the same
    // map and differ only in what follows it.
    const char* map = R"("phoneme_id_map": {"a": [5], "ɪ": [6], "ʊ": [7], "aɪ": [8], "aʊ": [9]})";
    // The values sit on the edges of what is accepted: the highest id is 9 with num_symbols 10,
    // the sample rate is the upper limit of 192000, and the silence is the longest allowed, 10
    // seconds.
    const auto newest = voice::parse_voice_config(
        Json::parse(std::string("{") + map + R"(, "vowel_clusters": [["a", "ɪ"], ["a", "ʊ"]],
            "num_symbols": 10, "hop_length": 256, "default_speaker_id": 0,
            "piper_version": "1.3.0", "phoneme_type": "espeak",
            "audio": {"sample_rate": 192000},
            "inference": {"phoneme_silence": {"a": 10}}})"),
        "new.json");
    // The flat spelling names the merged phonemes directly, and its sample rate is the lower limit
    // of 8000, so both ends of the range are shown to be inclusive.
    const auto flat = voice::parse_voice_config(
        Json::parse(std::string("{") + map + R"(, "vowel_clusters": ["aɪ", "aʊ"],
            "audio": {"sample_rate": 8000}})"),
        "old.json");
    const std::unordered_set<std::u32string> both{U"aɪ", U"aʊ"};
    // ["a", "ɪ"] is joined to "aɪ" before it is stored, which is why both spellings give equal
    // sets.
    EXPECT_EQ(newest.phoneme_id_map.clusters, both);
    EXPECT_EQ(flat.phoneme_id_map.clusters, both);
    EXPECT_EQ(newest.phoneme_id_map.longest_cluster, 2u);
    EXPECT_EQ(newest.sample_rate, 192000);
    EXPECT_EQ(flat.sample_rate, 8000);
    EXPECT_EQ(newest.phoneme_silence, (voice::PhonemeSilence{{U"a", 10.0}}));
}

// Each config has one fault, and the whole message is compared, so a change of wording in the
// parser must be made here too. Some limits are worth knowing. An id must be below num_symbols, so
// id 5 fails with 5 symbols. A cluster needs its merged form in the map, so having "a" and "b" is
// not enough for "ab". A sample rate of twenty digits does not fit 64 bits and is refused as no
// whole number, not as out of range. 1e300 fits a double but not a float.
TEST(VoiceConfigTest, RejectsWhatIsNotAVoiceConfig) {
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"([1, 2])", "voice config v.json: not a JSON object"},
        {R"({})", "voice config v.json: phoneme_id_map is missing or empty"},
        {R"({"phoneme_id_map": {}})", "voice config v.json: phoneme_id_map is missing or empty"},
        {R"({"phoneme_id_map": [1]})", "voice config v.json: phoneme_id_map must be an object"},
        {R"({"phoneme_id_map": {"a": 5}})",
         "voice config v.json: phoneme_id_map['a'] must be a list of ids"},
        {R"({"phoneme_id_map": {"a": [-1]}})",
         "voice config v.json: phoneme_id_map['a'] must be at least 0"},
        {R"({"phoneme_id_map": {"a": [1.5]}})",
         "voice config v.json: phoneme_id_map['a'] must be a whole number"},
        {R"({"phoneme_id_map": {"": [1]}})",
         "voice config v.json: phoneme_id_map has an empty phoneme"},
        {R"({"phoneme_id_map": {"a": [1]}, "phoneme_type": "text"})",
         "voice config v.json: phoneme type 'text' is not supported (only \"espeak\")"},
        {R"({"phoneme_id_map": {"a": [1]}, "phoneme_type": "pinyin"})",
         "voice config v.json: phoneme type 'pinyin' is not supported (only \"espeak\")"},
        {R"({"phoneme_id_map": {"a": [1]}, "audio": {"sample_rate": 0}})",
         "voice config v.json: audio.sample_rate: 0 is out of range (8000 to 192000 Hz)"},
        {R"({"phoneme_id_map": {"a": [1]}, "audio": {"sample_rate": 1}})",
         "voice config v.json: audio.sample_rate: 1 is out of range (8000 to 192000 Hz)"},
        {R"({"phoneme_id_map": {"a": [1]}, "audio": {"sample_rate": 1000000000}})",
         "voice config v.json: audio.sample_rate: 1000000000 is out of range (8000 to 192000 Hz)"},
        {R"({"phoneme_id_map": {"a": [1]}, "audio": {"sample_rate": 99999999999999999999}})",
         "voice config v.json: audio.sample_rate must be a whole number"},
        {R"({"phoneme_id_map": {"a": [1]}, "audio": {"sample_rate": "22050"}})",
         "voice config v.json: audio.sample_rate must be a whole number"},
        {R"({"phoneme_id_map": {"a": [1]}, "audio": 5})",
         "voice config v.json: audio must be an object"},
        {R"({"phoneme_id_map": {"a": [1]}, "espeak": {"voice": 3}})",
         "voice config v.json: espeak.voice must be a voice name"},
        {R"({"phoneme_id_map": {"a": [1]}, "inference": {"noise_w": "x"}})",
         "voice config v.json: inference.noise_w must be a number"},
        {R"({"phoneme_id_map": {"a": [1]}, "inference": {"noise_scale": 1e300}})",
         "voice config v.json: inference.noise_scale is out of range"},
        {R"({"phoneme_id_map": {"a": [1]}, "num_speakers": 0})",
         "voice config v.json: num_speakers must be at least 1"},
        {R"({"phoneme_id_map": {"a": [1]}, "vowel_clusters": "ab"})",
         "voice config v.json: vowel_clusters must be a list of phonemes or of lists of phonemes"},
        {R"({"phoneme_id_map": {"a": [1]}, "vowel_clusters": ["a", ""]})",
         "voice config v.json: vowel_clusters must be a list of phonemes or of lists of phonemes"},
        {R"({"phoneme_id_map": {"a": [1]}, "vowel_clusters": [[]]})",
         "voice config v.json: vowel_clusters must be a list of phonemes or of lists of phonemes"},
        {R"({"phoneme_id_map": {"a": [1]}, "vowel_clusters": [["a", 1]]})",
         "voice config v.json: vowel_clusters must be a list of phonemes or of lists of phonemes"},
        {R"({"phoneme_id_map": {"a": [1]}, "vowel_clusters": [["a", ["b"]]]})",
         "voice config v.json: vowel_clusters must be a list of phonemes or of lists of phonemes"},
        {R"({"phoneme_id_map": {"a": [1], "b": [2]}, "vowel_clusters": ["ab"]})",
         "voice config v.json: vowel_clusters has 'ab', which phoneme_id_map does not have"},
        {R"({"phoneme_id_map": {"a": [1], "ɪ": [2]}, "vowel_clusters": [["a", "ɪ"]]})",
         "voice config v.json: vowel_clusters has [\"a\",\"ɪ\"], merged 'aɪ', which "
         "phoneme_id_map does not have"},
        {R"({"phoneme_id_map": {"a": [1], "b": [5]}, "num_symbols": 5})",
         "voice config v.json: phoneme_id_map['b'] has id 5, not below num_symbols 5"},
        {R"({"phoneme_id_map": {"a": [1]}, "num_symbols": 0})",
         "voice config v.json: num_symbols must be at least 1"},
        {R"({"phoneme_id_map": {"a": [1]}, "inference": {"phoneme_silence": [0.1]}})",
         "voice config v.json: inference.phoneme_silence must be an object"},
        {R"({"phoneme_id_map": {"a": [1]}, "inference": {"phoneme_silence": {"a": "1"}}})",
         "voice config v.json: inference.phoneme_silence['a'] must be a number"},
        {R"({"phoneme_id_map": {"a": [1]}, "inference": {"phoneme_silence": {"a": -0.5}}})",
         "voice config v.json: inference.phoneme_silence['a']: -0.5 is out of range (0 to 10 s)"},
        {R"({"phoneme_id_map": {"a": [1]}, "inference": {"phoneme_silence": {"a": 1e6}}})",
         "voice config v.json: inference.phoneme_silence['a']: 1000000 is out of range (0 to 10 "
         "s)"},
        {R"({"phoneme_id_map": {"a": [1]}, "inference": {"phoneme_silence": {"": 1}}})",
         "voice config v.json: inference.phoneme_silence has an empty phoneme"},
    };
    for (const auto& c : cases) {
        try {
            // Json::parse runs inside the try as well, but the cases are well-formed JSON, so the
            // error caught is the one from the config parser.
            voice::parse_voice_config(Json::parse(c.json), "v.json");
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const base::ValueError& e) {
            // The config is added to the failure output because several cases expect the same
            // message and could not be told apart by it.
            EXPECT_EQ(std::string(e.what()), c.message) << c.json;
        }
    }
}

// The two failures have different types, which lets a caller tell a file that cannot be read from
// one that was read and makes no sense.
TEST(VoiceConfigTest, FileErrors) {
    testing_support::TempDir dir;
    EXPECT_THROW(voice::read_voice_config(dir / "missing.onnx.json"), base::IOError);
    // The text stops after the colon, where a value has to follow, so the JSON parser itself must
    // fail on it.
    testing_support::write_bytes(dir / "bad.onnx.json", "{\"phoneme_id_map\": ");
    EXPECT_THROW(voice::read_voice_config(dir / "bad.onnx.json"), base::ValueError);
}

}  // namespace
