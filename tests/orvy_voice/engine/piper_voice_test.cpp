// The Piper engine on the test voice (scripts/make_test_voice.py): speech
// phonemes are a 440 Hz tone of 12 frames of 80 samples at 16000 Hz, "." is
// 50 silent frames, "," 30 and a space 10; stress marks take no time; every
// duration is multiplied by the length scale and rounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/errors.h"
#include "base/json_file.h"
#include "orvy_voice/engine/piper_voice.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::fixtures;
using voice::PiperVoice;

fs::path test_voice() {
    return fixtures() / "voice" / "test_voice.onnx";
}

float peak(const std::vector<float>& s) {
    float p = 0;
    for (float x : s)
        p = std::max(p, std::abs(x));
    return p;
}

// Number of samples up to and including the last one above `level`.
size_t sounding_length(const std::vector<float>& s, float level = 0.01f) {
    for (size_t i = s.size(); i > 0; --i)
        if (std::abs(s[i - 1]) > level) return i;
    return 0;
}

int zero_crossings(const std::vector<float>& s, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to; ++i)
        n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
}

TEST(PiperVoiceTest, TextBecomesIdsSentenceBySentence) {
    PiperVoice voice(test_voice());
    EXPECT_EQ(voice.config().sample_rate, 16000);
    // k ˈ e ɪ . in the test voice's map: 24 120 18 70 10.
    using Phrases = std::vector<std::vector<voice::Phrase>>;
    EXPECT_EQ(voice::text_phrases("K.", voice.config()),
              (Phrases{{{{1, 0, 24, 0, 120, 0, 18, 0, 70, 0, 10, 0, 2}, 0}}}));
    EXPECT_EQ(voice::text_phrases("K. R. S.", voice.config()).size(), 3u);
    EXPECT_TRUE(voice::text_phrases("", voice.config()).empty());
}

TEST(PiperVoiceTest, OneNormalisedChunkPerSentence) {
    PiperVoice voice(test_voice());
    const auto chunks = voice.synthesize("K. R.", {.length_scale = 1.0, .volume = 0.8});
    ASSERT_EQ(chunks.size(), 2u);
    // "kˈeɪ.": three tones and a stop, (3 x 12 + 50) x 80 samples.
    const auto& k = chunks[0].samples;
    EXPECT_EQ(chunks[0].sample_rate, 16000);
    ASSERT_EQ(k.size(), 6880u);
    EXPECT_NEAR(peak(k), 0.8f, 1e-6);
    EXPECT_EQ(sounding_length(k), 2880u);
    EXPECT_NEAR(zero_crossings(k, 0, 2880), 2 * 440 * 0.18, 2);
    // "ˈɑːɹ.": the length mark takes no time.
    EXPECT_EQ(chunks[1].samples.size(), (2u * 12 + 50) * 80);

    EXPECT_TRUE(voice.synthesize("", {}).empty());
    const auto quiet = voice.synthesize("K.", {.length_scale = 1.0, .volume = 0.0});
    ASSERT_EQ(quiet.size(), 1u);
    EXPECT_EQ(peak(quiet[0].samples), 0.0f);
}

TEST(PiperVoiceTest, LengthGrowsWithTheLengthScale) {
    PiperVoice voice(test_voice());
    const struct {
        double scale;
        size_t samples;
    } cases[] = {{0.5, (3 * 6 + 25) * 80},
                 {1.0, (3 * 12 + 50) * 80},
                 {2.0, (3 * 24 + 100) * 80},
                 {2.5, (3 * 30 + 125) * 80}};
    for (const auto& c : cases) {
        const auto chunks = voice.synthesize("K.", {.length_scale = c.scale, .volume = 1.0});
        ASSERT_EQ(chunks.size(), 1u);
        EXPECT_EQ(chunks[0].samples.size(), c.samples) << c.scale;
    }
}

TEST(PiperVoiceTest, PausesInsideASentence) {
    PiperVoice voice(test_voice());
    // "wˈɛl, kˈeɪ": three tones, a comma and a space (40 silent frames), three tones.
    const auto chunks = voice.synthesize("well, K", {.length_scale = 1.0, .volume = 1.0});
    ASSERT_EQ(chunks.size(), 1u);
    const auto& s = chunks[0].samples;
    ASSERT_EQ(s.size(), (36u + 40 + 36) * 80);
    EXPECT_EQ(peak(std::vector<float>(s.begin() + 2880, s.begin() + 2880 + 3200)), 0.0f);
    EXPECT_GT(peak(std::vector<float>(s.begin() + 6080, s.end())), 0.9f);
}

// A voice with phoneme silence: each piece of the sentence is a model run of
// its own, normalised on its own, followed by its silence.
TEST(PiperVoiceTest, PhonemeSilenceBetweenModelRuns) {
    testing_support::TempDir dir;
    auto config = base::read_json(voice::voice_config_path(test_voice()));
    config["inference"]["phoneme_silence"] = {{",", 0.1}};
    fs::copy_file(test_voice(), dir / "paused.onnx");
    base::write_json_atomic(dir / "paused.onnx.json", config);
    PiperVoice voice(dir / "paused.onnx");

    const auto chunks = voice.synthesize("well, K", {.length_scale = 1.0, .volume = 0.5});
    ASSERT_EQ(chunks.size(), 1u);
    const auto& s = chunks[0].samples;
    // "wˈɛl," (three tones, a comma of 30 frames), 0.1 s, " kˈeɪ" (a space of
    // 10 frames, three tones).
    ASSERT_EQ(s.size(), (36u + 30) * 80 + 1600 + (10 + 36) * 80);
    const auto part = [&s](size_t from, size_t to) {
        return std::vector<float>(s.begin() + static_cast<long>(from),
                                  s.begin() + static_cast<long>(to));
    };
    EXPECT_NEAR(peak(part(0, 2880)), 0.5f, 1e-6);
    EXPECT_EQ(peak(part(2880, 5280 + 1600 + 800)), 0.0f);
    EXPECT_NEAR(peak(part(7680, s.size())), 0.5f, 1e-6);
}

// A config as Piper's newest writes it: diphthong keys in the map, the
// clusters as the phonemes they merge, and keys the engine does not need.
// The test voice's model speaks any of its ids; the diphthongs borrow ids of
// phonemes English never uses.
TEST(PiperVoiceTest, NewestConfigWithClustersAsListsSpeaks) {
    testing_support::TempDir dir;
    auto config = base::read_json(voice::voice_config_path(test_voice()));
    const auto id = [&config](const char* phoneme) {
        return config["phoneme_id_map"][phoneme][0].get<int64_t>();
    };
    const std::vector<std::vector<std::string>> clusters = {
        {"a", "\u026a"}, {"o", "\u028a"}, {"\u0254", "\u026a"}};  // aɪ oʊ ɔɪ
    const char* borrowed[] = {"\u0298", "\u0299", "\u029b"};      // ʘ ʙ ʛ
    for (size_t i = 0; i < clusters.size(); ++i)
        config["phoneme_id_map"][clusters[i][0] + clusters[i][1]] = {id(borrowed[i])};
    config["vowel_clusters"] = clusters;
    config["hop_length"] = 256;
    config["default_speaker_id"] = 0;
    config["piper_version"] = "1.3.0";
    fs::copy_file(test_voice(), dir / "newest.onnx");
    base::write_json_atomic(dir / "newest.onnx.json", config);
    PiperVoice voice(dir / "newest.onnx");

    // aɪ ˈoʊ juː ɐ bˈɔɪ: each diphthong one id.
    const std::vector<int64_t> expected{1,
                                        0,
                                        id("\u0298"),
                                        0,
                                        id(" "),
                                        0,
                                        id("\u02c8"),
                                        0,
                                        id("\u0299"),
                                        0,
                                        id(" "),
                                        0,
                                        id("j"),
                                        0,
                                        id("u"),
                                        0,
                                        id("\u02d0"),
                                        0,
                                        id(" "),
                                        0,
                                        id("\u0250"),
                                        0,
                                        id(" "),
                                        0,
                                        id("b"),
                                        0,
                                        id("\u02c8"),
                                        0,
                                        id("\u029b"),
                                        0,
                                        id("."),
                                        0,
                                        2};
    const auto phrases = voice::text_phrases("I owe you a boy.", voice.config());
    ASSERT_EQ(phrases.size(), 1u);
    ASSERT_EQ(phrases[0].size(), 1u);
    EXPECT_EQ(phrases[0][0].ids, expected);

    const auto chunks = voice.synthesize("I owe you a boy.", {.length_scale = 1.0, .volume = 1.0});
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_GT(peak(chunks[0].samples), 0.9f);

    // A cluster whose merged phoneme the map lacks is refused, naming the
    // config and the cluster.
    config["vowel_clusters"] = base::Json::array({base::Json::array({"a", "\u028a"})});  // aʊ
    base::write_json_atomic(dir / "newest.onnx.json", config);
    try {
        PiperVoice refused(dir / "newest.onnx");
        ADD_FAILURE() << "a missing cluster was accepted";
    } catch (const base::ValueError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("newest.onnx.json"), std::string::npos) << message;
        EXPECT_NE(message.find("vowel_clusters has [\"a\",\"\u028a\"], merged 'a\u028a'"),
                  std::string::npos)
            << message;
    }
}

TEST(PiperVoiceTest, VoiceOfSeveralSpeakersGetsASpeakerId) {
    PiperVoice voice(fixtures() / "voice" / "test_voice_2spk.onnx");
    EXPECT_EQ(voice.config().num_speakers, 2);
    const auto chunks = voice.synthesize("K.", {});
    ASSERT_EQ(chunks.size(), 1u);
    // Speaker 0 speaks at 440 Hz.
    EXPECT_NEAR(zero_crossings(chunks[0].samples, 0, 2880), 2 * 440 * 0.18, 2);
}

TEST(PiperVoiceTest, LoadingErrors) {
    testing_support::TempDir dir;
    const auto copy = [&](const fs::path& from, const std::string& name) {
        fs::copy_file(from, dir / name);
    };
    EXPECT_THROW(PiperVoice(dir / "missing.onnx"), base::IOError);

    copy(test_voice(), "no_config.onnx");
    try {
        PiperVoice v(dir / "no_config.onnx");
        ADD_FAILURE();
    } catch (const base::IOError& e) {
        EXPECT_NE(std::string(e.what()).find("no_config.onnx.json"), std::string::npos) << e.what();
    }

    try {
        PiperVoice v(fixtures() / "voice" / "not_a_voice.onnx");
        ADD_FAILURE();
    } catch (const base::ValueError& e) {
        EXPECT_NE(
            std::string(e.what()).find("is not a Piper voice model: it has no input \"input\""),
            std::string::npos)
            << e.what();
    }

    testing_support::write_bytes(dir / "garbage.onnx", "this is not a model");
    copy(voice::voice_config_path(test_voice()), "garbage.onnx.json");
    EXPECT_THROW(PiperVoice(dir / "garbage.onnx"), base::RuntimeError);

    auto config = base::read_json(voice::voice_config_path(test_voice()));
    config["espeak"]["voice"] = "zz-nonexistent";
    copy(test_voice(), "unknown_language.onnx");
    base::write_json_atomic(dir / "unknown_language.onnx.json", config);
    EXPECT_THROW(PiperVoice(dir / "unknown_language.onnx"), base::LookupError);
}

TEST(PiperVoiceTest, ModelErrorsDuringSynthesisReachTheCaller) {
    testing_support::TempDir dir;
    auto config = base::read_json(voice::voice_config_path(test_voice()));
    config["phoneme_id_map"]["k"] = {500};  // beyond the model's tables
    config.erase("num_symbols");            // which would refuse the config first
    fs::copy_file(test_voice(), dir / "broken.onnx");
    base::write_json_atomic(dir / "broken.onnx.json", config);
    PiperVoice voice(dir / "broken.onnx");
    EXPECT_EQ(voice.synthesize("R.", {}).size(), 1u);
    EXPECT_THROW(voice.synthesize("K.", {}), base::RuntimeError);
}

}  // namespace
