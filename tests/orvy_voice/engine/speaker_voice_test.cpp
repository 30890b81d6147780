// The Speaker with the real engine and the test voice (16000 Hz; see
// piper_voice_test.cpp for its sounds): loading, phonemizing, inference,
// normalising, resampling, priming, cutting at pauses and stretching.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "orvy_voice/engine/phonemize.h"
#include "orvy_voice/engine/speaker.h"
#include "tests/orvy_voice/engine/fake_voice.h"
#include "tests/support/support.h"

namespace {

using voice::Speaker;
using voice_testing::CountingVoice;
using Texts = std::vector<std::string>;

std::filesystem::path test_voice() {
    return testing_support::fixtures() / "voice" / "test_voice.onnx";
}

std::pair<std::unique_ptr<CountingVoice>, CountingVoice*> counted() {
    auto voice = std::make_unique<CountingVoice>(voice::load_piper_voice(test_voice()));
    CountingVoice* view = voice.get();
    return {std::move(voice), view};
}

size_t loud_samples(const morse::Samples& s) {
    return static_cast<size_t>(
        std::count_if(s.begin(), s.end(), [](double x) { return std::abs(x) > 0.02; }));
}

double peak(const morse::Samples& s) {
    double p = 0;
    for (double x : s)
        p = std::max(p, std::abs(x));
    return p;
}

TEST(SpeakerVoiceTest, SaysAtTheSpeakersRate) {
    Speaker speaker(test_voice());
    const auto& k = speaker.say("K");
    // 6880 samples at 16000 Hz: 9481.5, rounded to even.
    ASSERT_EQ(k.size(), 9482u);
    EXPECT_NEAR(peak(k), 1.0, 1e-3);  // interpolation may fall between the peaks
    // The tone lasts 0.18 s, the full stop 0.25 s.
    const auto tone_end =
        std::find_if(k.rbegin(), k.rend(), [](double x) { return std::abs(x) > 0.02; });
    EXPECT_NEAR(static_cast<double>(k.rend() - tone_end), 0.18 * 22050, 3);

    Speaker slow(test_voice(), 0.5, 0.5);
    const auto& slow_k = slow.say("K");
    EXPECT_EQ(slow_k.size(), 18963u);  // (72 + 100) x 80 at 16000 Hz
    EXPECT_NEAR(peak(slow_k), 0.5, 1e-3);

    Speaker native(test_voice(), 1.0, 1.0, 16000);
    EXPECT_EQ(native.say("K").size(), 6880u);
}

TEST(SpeakerVoiceTest, PrimingCutsOneUtteranceAtItsPauses) {
    auto [voice, calls] = counted();
    Speaker speaker(std::move(voice));
    speaker.prime({"K", "R", "S", "Two words", "K", "One two three four"});
    EXPECT_EQ(calls->texts, Texts{"K. R. S. Two words."});
    ASSERT_EQ(speaker._cache.size(), 4u);

    // The pieces are the batch's audio, cut in the middle of the full stops.
    const auto whole = speaker._synth("K. R. S. Two words.", speaker.length_scale);
    morse::Samples joined;
    for (const char* t : {"K", "R", "S", "Two words"})
        joined.insert(joined.end(), speaker._cache.at(t).begin(), speaker._cache.at(t).end());
    EXPECT_EQ(joined, whole);

    // Each piece holds as much tone as its text said alone: "kˈeɪ" and "ˈɛs"
    // three tones, "ˈɑːɹ" two, "tˈuː wˈɜːdz" six.
    Speaker alone(test_voice());
    for (const char* t : {"K", "R", "S", "Two words"}) {
        const double expected = static_cast<double>(loud_samples(alone.say(t)));
        EXPECT_NEAR(static_cast<double>(loud_samples(speaker._cache.at(t))), expected,
                    0.01 * expected)
            << t;
    }
    speaker.say("K");
    EXPECT_EQ(calls->texts.size(), 2u);  // the _synth above; say() found K cached
}

// espeak-ng ends no clause at ". " before a lower-case word, so such a batch
// is one sentence without pauses: it cannot be cut and is said text by text.
TEST(SpeakerVoiceTest, BatchWithoutPausesFallsBackToSingleTexts) {
    auto [voice, calls] = counted();
    Speaker speaker(std::move(voice));
    speaker.prime({"sea", "cue", "K"});
    EXPECT_EQ(calls->texts, (Texts{"sea. cue. K.", "sea.", "cue.", "K."}));
    Speaker alone(test_voice());
    for (const char* t : {"sea", "cue", "K"})
        EXPECT_EQ(speaker._cache.at(t), alone.say(t)) << t;
}

// Stands in for the engine: keeps espeak-ng's phonemes of every text it is
// given, sentence by sentence in order, and sounds a block per sentence mark.
class PhonemizingVoice : public voice::VoiceModel {
  public:
    Texts sentences;

    std::vector<voice::AudioChunk> synthesize(const std::string& text,
                                              const voice::SynthesisConfig&) override {
        for (const auto& sentence : voice::phonemize(text, "en-us"))
            sentences.push_back(base::to_utf8(sentence));
        return voice_testing::sentence_blocks(text);
    }
};

// Each answer keeps its own mark, and no stop is left over for espeak-ng to
// say as "dot" before the next answer.
TEST(SpeakerVoiceTest, LessonNeverMakesEspeakNgSayDot) {
    auto voice = std::make_unique<PhonemizingVoice>();
    const PhonemizingVoice* heard = voice.get();
    Speaker speaker(std::move(voice));
    const Texts lesson{"K.", "What?", "Yes!", "R", "Hi.", "No?", "End."};
    speaker.prime(lesson, 3);  // the last batch is a single text
    for (const auto& text : lesson)
        speaker.say(text);
    for (const char* text : {"Fine.", "Why?", "Stop!", "Bye."})
        speaker.say(text);

    const Texts expected{"kˈeɪ.", "wˌʌt?",  "jˈɛs!", "ˈɑːɹ.",   "hˈaɪ.", "nˈoʊ?",
                         "ˈɛnd.", "fˈaɪn.", "wˈaɪ?", "stˈɑːp!", "bˈaɪ."};
    EXPECT_EQ(heard->sentences, expected);
    for (const auto& sentence : heard->sentences)
        EXPECT_EQ(sentence.find("dˈɑːt"), std::string::npos) << sentence;
}

TEST(SpeakerVoiceTest, ShortUtteranceStretch) {
    auto [voice, calls] = counted();
    Speaker speaker(std::move(voice), 1.0, 1.0, 22050, 1.0);
    // 0.43 s -> scale 2 (0.86 s) -> scale 2.5 (1.075 s), long enough.
    const auto& k = speaker.say("K");
    EXPECT_EQ(calls->texts, (Texts{"K.", "K.", "K."}));
    EXPECT_EQ(k.size(), 23704u);  // (90 + 125) x 80 = 17200 at 16000 Hz
    speaker.say("K");
    EXPECT_EQ(calls->texts.size(), 3u);
}

}  // namespace
