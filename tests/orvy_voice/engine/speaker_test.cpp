// The Speaker's rules, with a fake engine that records every call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "base/errors.h"
#include "orvy_voice/engine/speaker.h"
#include "tests/orvy_voice/engine/fake_voice.h"

namespace {

using voice::Speaker;
using voice_testing::FakeVoice;
using voice_testing::make_fake;
using Texts = std::vector<std::string>;

// A chunk of `seconds` of a steady level at 22050 Hz.
std::vector<voice::AudioChunk> lasting(double seconds) {
    // Rounding gives whole samples: 0.17 s is 3748.5 samples and becomes 3749.
    voice::AudioChunk chunk;
    chunk.sample_rate = 22050;
    chunk.samples.assign(static_cast<size_t>(std::llround(seconds * 22050)), 0.5f);
    return {chunk};
}

// The length scale is 1 / rate: 2.0 gives 0.5 and 0.8 gives 1.25. A rate of 0 has no inverse and
// falls back to 1.0. The view stays behind to read the recorded calls after the fake has moved
// into the Speaker.
TEST(SpeakerTest, FieldsFromRateVolumeAndDefaults) {
    auto [fake, view] = make_fake();
    Speaker fast(std::move(fake), 2.0, 0.7);
    EXPECT_EQ(fast.length_scale, 0.5);
    EXPECT_EQ(fast.volume, 0.7);
    EXPECT_EQ(fast.sample_rate, 22050);
    EXPECT_EQ(fast.min_secs, 0.0);
    fast.say("K");
    ASSERT_EQ(view->calls.size(), 1u);
    EXPECT_EQ(view->calls[0].length_scale, 0.5);
    EXPECT_EQ(view->calls[0].volume, 0.7);

    EXPECT_EQ(Speaker(make_fake().first, 0.0).length_scale, 1.0);
    EXPECT_EQ(Speaker(make_fake().first).length_scale, 1.0);
    EXPECT_EQ(Speaker(make_fake().first, 0.8).length_scale, 1.25);
}

// The same missing path gives a different error type in each build: IOError where ORVY_WITH_PIPER
// is set, MissingComponent where it is not.
TEST(SpeakerTest, LoadingFailsWithoutEngineOrModel) {
#if ORVY_WITH_PIPER
    EXPECT_THROW(Speaker("/nonexistent/voice.onnx"), base::IOError);
#else
    EXPECT_THROW(Speaker("/nonexistent/voice.onnx"), base::MissingComponent);
#endif
}

TEST(SpeakerSayTest, BlankTextIsSilentAndNotCached) {
    auto [fake, view] = make_fake();
    Speaker speaker(std::move(fake));
    // The last entry is a no-break space, two bytes in UTF-8, so a check of single ASCII
    // characters would not find that text blank.
    for (const char* blank : {"", "   ", " \t\n", "\u00a0"}) {
        EXPECT_TRUE(speaker.say(blank).empty()) << blank;
    }
    EXPECT_TRUE(view->calls.empty());
    EXPECT_TRUE(speaker._cache.empty());
}

// The text is trimmed first, then a full stop is added unless the last character is one of . , ! ?
// ; or :. A closing dash or bracket does not count as a mark, so "K-" becomes "K-.".
TEST(SpeakerSayTest, SpokenTextGetsAFullStopUnlessPunctuated) {
    const struct {
        const char* text;
        const char* spoken;
    } cases[] = {
        {"K", "K."},
        {"Yes!", "Yes!"},
        {"well,", "well,"},
        {"  K \t", "K."},
        {"why?", "why?"},
        {"so;", "so;"},
        {"as:", "as:"},
        {"end.", "end."},
        {"two words", "two words."},
        {"caf\u00e9", "caf\u00e9."},
        {"K-", "K-."},
        {"(K)", "(K)."},
    };
    for (const auto& c : cases) {
        // A new fake for each row keeps texts() down to that row's single call.
        auto [fake, view] = make_fake();
        Speaker speaker(std::move(fake));
        speaker.say(c.text);
        ASSERT_EQ(view->texts(), Texts{c.spoken}) << c.text;
        EXPECT_EQ(view->calls[0].length_scale, 1.0);
    }
}

TEST(SpeakerSayTest, CachesByTheTextAsPassed) {
    auto [fake, view] = make_fake();
    Speaker speaker(std::move(fake));
    const morse::Samples& first = speaker.say("K");
    const morse::Samples& again = speaker.say("K");
    // Comparing addresses shows that the second call hands out the stored buffer itself, not an
    // equal copy.
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(view->calls.size(), 1u);
    // The fake sounds one sentence as 4410 level samples followed by 4410 quiet ones.
    EXPECT_EQ(first.size(), static_cast<size_t>(2 * 4410));

    // " K " is another key, though it is said the same way.
    speaker.say(" K ");
    EXPECT_EQ(view->texts(), (Texts{"K.", "K."}));
    EXPECT_EQ(speaker._cache.size(), 2u);
    // Adding " K " must not move the buffer stored for "K", so the cache needs a container whose
    // elements keep their address as it grows.
    EXPECT_EQ(&speaker.say("K"), &first);  // earlier references stay valid
}

TEST(SpeakerSayTest, EmptyEngineResultIsCachedAsEmpty) {
    auto [fake, view] = make_fake();
    view->respond = [](const std::string&, double) { return std::vector<voice::AudioChunk>{}; };
    // A minimum of 0.4 s would normally start the stretch, but 0 s of audio leaves no factor
    // target / secs to work with.
    Speaker speaker(std::move(fake), 1.0, 1.0, 22050, 0.4);
    EXPECT_TRUE(speaker.say("K").empty());
    EXPECT_TRUE(speaker.say("K").empty());
    EXPECT_EQ(view->calls.size(), 1u);  // no stretch of an empty buffer, no second call
    // The key is present although its buffer is empty, so a cache hit has to be judged by the key
    // and not by the buffer's size.
    EXPECT_TRUE(speaker._cache.contains("K"));
}

TEST(SpeakerSayTest, EngineErrorsPassUnchangedAndCacheNothing) {
    auto [fake, view] = make_fake();
    view->respond = [](const std::string&, double) -> std::vector<voice::AudioChunk> {
        throw base::RuntimeError("voice model failed: boom");
    };
    Speaker speaker(std::move(fake));
    try {
        speaker.say("K");
        FAIL() << "no error";
    } catch (const base::RuntimeError& e) {
        EXPECT_STREQ(e.what(), "voice model failed: boom");
    }
    EXPECT_TRUE(speaker._cache.empty());
    // prime() lets the engine's error out as well.
    EXPECT_THROW(speaker.prime({"A", "B"}), base::RuntimeError);
}

// Short-utterance stretch: the length scale of every engine call, for a fake
// whose result lasts secs(scale).
std::vector<double> stretch_scales(double min_secs, const std::string& text,
                                   std::function<double(double)> secs, double rate = 1.0,
                                   size_t* final_samples = nullptr) {
    auto [fake, view] = make_fake();
    // The length of the fake's result depends on the scale alone, so each test decides how far the
    // audio grows from one round to the next.
    view->respond = [secs](const std::string&, double scale) { return lasting(secs(scale)); };
    Speaker speaker(std::move(fake), rate, 1.0, 22050, min_secs);
    const auto& audio = speaker.say(text);
    if (final_samples) *final_samples = audio.size();
    // Repeated calls may change the scale but never the text.
    for (const auto& call : view->calls)
        EXPECT_EQ(call.text, view->calls[0].text);
    return view->scales();
}

// The factor target / secs is held between 1.25 and 2.0. The first two fakes return 0.5 s at any
// scale but 1.0, so one more call is enough and the list shows exactly one factor.
TEST(SpeakerStretchTest, DoublesAtMostAndGrowsByAtLeastAQuarter) {
    // 0.17 s against 0.4 s: the factor 2.35 is capped at 2.0.
    EXPECT_EQ(stretch_scales(0.4, "K", [](double s) { return s == 1.0 ? 0.17 : 0.5; }),
              (std::vector<double>{1.0, 2.0}));
    // 0.35 s against 0.4 s: the factor 1.14 is raised to 1.25.
    EXPECT_EQ(stretch_scales(0.4, "K", [](double s) { return s == 1.0 ? 0.35 : 0.5; }),
              (std::vector<double>{1.0, 1.25}));
    // Between the bounds the factor is target / secs: 0.4 / 0.3.
    const auto scales = stretch_scales(0.4, "K", [](double s) { return 0.3 * s; });
    // At scale 4 / 3 the fake lasts 0.4 s again, give or take a rounding error that lasting()
    // removes by going to 8820 whole samples, so there is no third call.
    ASSERT_EQ(scales.size(), 2u);
    EXPECT_NEAR(scales[1], 4.0 / 3.0, 1e-12);
}

// Every round asks for the full factor 2, as even 0.08 s is far below 1 s. Here the limit on the
// scale, 8.0, ends the loop after three more calls, before the limit on rounds is reached.
TEST(SpeakerStretchTest, ScaleGoesTwoFourEightThenStops) {
    size_t samples = 0;
    auto scales = stretch_scales(
        1.0, "K", [](double s) { return 0.01 * s; }, 1.0, &samples);
    EXPECT_EQ(scales, (std::vector<double>{1.0, 2.0, 4.0, 8.0}));
    EXPECT_EQ(samples, 1764u);  // the result at 8.0 stands: 0.08 s
}

TEST(SpeakerStretchTest, AtMostFiveMoreSyntheses) {
    // Always 0.39 s against 0.4 s: 1.25 per round, five rounds, still short.
    size_t samples = 0;
    auto scales = stretch_scales(
        0.4, "K", [](double) { return 0.39; }, 1.0, &samples);
    // One first call and five more. The last scale is 1.25 to the fifth, about 3.05, well under
    // 8.0, so it is the number of rounds that stops the loop here.
    ASSERT_EQ(scales.size(), 6u);
    for (size_t i = 0; i < scales.size(); ++i)
        EXPECT_NEAR(scales[i], std::pow(1.25, i), 1e-12);
    EXPECT_EQ(samples, static_cast<size_t>(std::llround(0.39 * 22050)));
}

// Reaching the target exactly is enough: 0.2 s doubled is 0.4 s and ends the loop, and a first
// result of 0.4 s is not stretched at all.
TEST(SpeakerStretchTest, StopsWhenLongEnough) {
    EXPECT_EQ(stretch_scales(0.4, "K", [](double s) { return 0.2 * s; }),
              (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(stretch_scales(0.4, "K", [](double) { return 0.4; }), (std::vector<double>{1.0}));
}

TEST(SpeakerStretchTest, TargetPerWordAndOnlyForShortTexts) {
    // Two words: target 0.8 s; 0.5 s grows by 1.6.
    auto two = stretch_scales(0.4, "two words", [](double s) { return 0.5 * s; });
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NEAR(two[1], 1.6, 1e-12);
    // Three words are never stretched, though 0.1 s is far below the 1.2 s that three times 0.4 s
    // would ask for. A minimum of 0 turns the stretch off for a single word too.
    EXPECT_EQ(stretch_scales(0.4, "three short words", [](double) { return 0.1; }).size(), 1u);
    EXPECT_EQ(stretch_scales(0.0, "K", [](double) { return 0.1; }).size(), 1u);
    // Starts from the Speaker's own length scale.
    EXPECT_EQ(stretch_scales(
                  0.4, "K", [](double) { return 0.01; }, 2.0),
              (std::vector<double>{0.5, 1.0, 2.0, 4.0, 8.0}));
}

// The fake's "K." lasts 8820 samples, 0.4 s, far short of the 5 s asked for. The single call shows
// that prime() does not stretch and that say() takes the cached buffer as it is.
TEST(SpeakerStretchTest, PrimedTextIsNotStretched) {
    auto [fake, view] = make_fake();
    Speaker speaker(std::move(fake), 1.0, 1.0, 22050, 5.0);
    speaker.prime({"K"});
    speaker.say("K");
    EXPECT_EQ(view->texts(), Texts{"K."});
}

TEST(SpeakerPrimeTest, SkipsBlanksDuplicatesLongTextsAndCachedOnes) {
    auto [fake, view] = make_fake();
    Speaker speaker(std::move(fake));
    speaker.prime({"K", " K ", "k", "two words here", "four words are here"});
    // " K " counts as a repeat of "K" once trimmed, while "k" is a text of its own because case
    // matters. Three words still go into a batch and four do not.
    EXPECT_EQ(view->texts(), Texts{"K. k. two words here."});
    EXPECT_TRUE(speaker._cache.contains("K"));
    EXPECT_TRUE(speaker._cache.contains("k"));
    EXPECT_TRUE(speaker._cache.contains("two words here"));
    EXPECT_FALSE(speaker._cache.contains("four words are here"));
    EXPECT_EQ(speaker._cache.size(), 3u);

    speaker.say("K");
    speaker.say("two words here");
    EXPECT_EQ(view->calls.size(), 1u);

    // Already cached, blank or too long: nothing to do, no engine call.
    speaker.prime({"K", "", "   ", "k", "one two three four"});
    EXPECT_EQ(view->calls.size(), 1u);
    // Cached texts drop out before the batch is put together, so the engine hears "new." and not
    // "K. new.".
    speaker.prime({"K", "new"});
    EXPECT_EQ(view->texts(), (Texts{"K. k. two words here.", "new."}));
}

// Six is the default batch size, so the seventh text goes out alone. Each batch uses the Speaker's
// own length scale, 0.5 at rate 2.0.
TEST(SpeakerPrimeTest, BatchesOfSixThenTheRestAlone) {
    auto [fake, view] = make_fake();
    Speaker speaker(std::move(fake), 2.0);
    speaker.prime({"A", "B", "C", "D", "E", "F", "G"});
    EXPECT_EQ(view->texts(), (Texts{"A. B. C. D. E. F.", "G."}));
    for (const auto& call : view->calls)
        EXPECT_EQ(call.length_scale, 0.5);
    EXPECT_EQ(speaker._cache.size(), 7u);

    auto [fake2, view2] = make_fake();
    Speaker small(std::move(fake2));
    small.prime({"A", "B", "C", "D", "E"}, 2);
    EXPECT_EQ(view2->texts(), (Texts{"A. B.", "C. D.", "E."}));
    // A batch of 0 texts could never work through the list, so the size is refused with an error.
    EXPECT_THROW(small.prime({"X"}, 0), base::ValueError);
}

// Primed texts are said as say() says them: a second mark after the text's
// own ("Yes!." or "end..") would change what the voice hears.
TEST(SpeakerPrimeTest, FullStopOnlyWhereTheTextHasNoMark) {
    auto [fake, view] = make_fake();
    Speaker speaker(std::move(fake));
    // The rule has to hold on three paths: texts joined into one batch, a single text left to
    // itself, and a batch size of 1.
    speaker.prime({"Yes!", "no?", "K", "end."});
    speaker.prime({"well,"});  // a batch of one
    speaker.prime({"why?", "so;", "B"}, 1);
    EXPECT_EQ(view->texts(), (Texts{"Yes! no? K. end.", "well,", "why?", "so;", "B."}));
}

TEST(SpeakerPrimeTest, CachesThePiecesCutAtThePauses) {
    auto [fake, view] = make_fake();
    Speaker speaker(std::move(fake));
    speaker.prime({"K", "R", "S"});
    const auto whole = voice_testing::sentence_blocks("K. R. S.")[0].samples;
    // Blocks of 4410: level, quiet, level, quiet, level, quiet. The inner
    // pauses [4410, 8820) and [13230, 17640) are cut at 6615 and 15435.
    ASSERT_EQ(whole.size(), 26460u);
    EXPECT_EQ(speaker._cache.at("K").size(), 6615u);
    // R gets the second half of the first pause, its own 4410 level samples and the first half of
    // the second pause: 2205 + 4410 + 2205 = 8820. S keeps the closing quiet whole, since only
    // inner pauses are cut, and so comes to 11025.
    EXPECT_EQ(speaker._cache.at("R").size(), 15435u - 6615u);
    EXPECT_EQ(speaker._cache.at("S").size(), 26460u - 15435u);
    // R opens with 2205 quiet samples, so index 2205 is the first one at the level 0.5.
    EXPECT_EQ(speaker._cache.at("R")[0], 0.0);
    EXPECT_EQ(speaker._cache.at("R")[4410 - 2205], 0.5);
}

TEST(SpeakerPrimeTest, BatchThatDoesNotCutIsSaidTextByText) {
    auto [fake, view] = make_fake();
    // The batch's audio has a single inner pause; single texts sound normal.
    view->respond = [](const std::string& text, double) {
        // Only the joined batch is longer than two characters. Its audio has two sentences where
        // three pieces need two inner pauses, so the cut fails.
        return voice_testing::sentence_blocks(text.size() > 2 ? "K. RS." : text);
    };
    Speaker speaker(std::move(fake));
    speaker.prime({"K", "R", "S"});
    EXPECT_EQ(view->texts(), (Texts{"K. R. S.", "K.", "R.", "S."}));
    // Each buffer is a whole utterance of 8820 samples, so nothing of the batch's audio was kept.
    for (const char* t : {"K", "R", "S"})
        EXPECT_EQ(speaker._cache.at(t).size(), 8820u) << t;
}

TEST(SpeakerPrimeTest, PrimingCardByCardGivesTheBatchesOfPrimingWhole) {
    // The list holds what could shift a batch: a text too long to prime, a second B and a padded "
    // H". Primed whole, A to F fill the first batch of six and G to K make the second.
    const std::vector<std::string> cards = {
        "A", "B", "C", "one two three four", "D", "B", "E", "F", "G", " H", "I", "J", "K"};
    auto [whole_fake, whole_view] = make_fake();
    Speaker whole(std::move(whole_fake));
    whole.prime(cards);
    for (const auto& text : cards)
        whole.say(text);

    auto [card_fake, card_view] = make_fake();
    Speaker by_card(std::move(card_fake));
    for (size_t i = 0; i < cards.size(); ++i) {
        // prime_next() is given the cards from the one now due to the end, so it can fill a batch
        // ahead of need. The check skips it for cards that an earlier batch has already cached.
        if (!by_card._cache.contains(cards[i])) by_card.prime_next(std::span(cards).subspan(i));
        by_card.say(cards[i]);
    }
    // The same utterances (in another order: each batch as its first card comes).
    auto sorted = [](Texts texts) {
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    EXPECT_EQ(sorted(card_view->texts()), sorted(whole_view->texts()));
    EXPECT_EQ(whole_view->texts().front(), "A. B. C. D. E. F.");
    // Equal caches mean equal keys and equal samples, so both ways also cut their batches at the
    // same places.
    EXPECT_EQ(by_card._cache, whole._cache);
}

TEST(SpeakerSynthTest, JoinsChunksAndResamplesToTheSpeakersRate) {
    auto [fake, view] = make_fake();
    // The fake picks its answer by the exact text, which works because _synth() passes the text on
    // as given. Trimming and the added full stop happen before it.
    view->respond = [](const std::string& text, double) {
        std::vector<voice::AudioChunk> chunks;
        if (text == "none") return chunks;
        const int rate = text == "same" ? 22050 : text == "zero" ? 0 : 16000;
        chunks.push_back({std::vector<float>(8000, 0.25f), rate});
        chunks.push_back({std::vector<float>(8000, -0.5f), rate});
        // A last sample unlike its neighbours shows whether resampling really ends on it.
        chunks.back().samples.back() = 0.75f;
        return chunks;
    };
    Speaker speaker(std::move(fake));
    EXPECT_TRUE(speaker._synth("none", 1.0).empty());
    EXPECT_EQ(speaker._synth("same", 1.0).size(), 16000u);
    EXPECT_EQ(speaker._synth("zero", 1.0).size(), 16000u);  // rate unknown: kept as it is

    // One second at 16000 Hz is exactly one second at 22050 Hz, ends kept.
    const auto audio = speaker._synth("low", 1.0);
    ASSERT_EQ(audio.size(), 22050u);
    EXPECT_EQ(audio.front(), 0.25);
    EXPECT_EQ(audio.back(), 0.75);
    // The step between the chunks lies at input samples 7999 and 8000, near output 11025. Output
    // 11000 reads position 7981.7 and 11040 reads 8010.7, each between two equal samples, so the
    // values are exact.
    EXPECT_EQ(audio[11000], 0.25);
    EXPECT_EQ(audio[11040], -0.5);
    EXPECT_EQ(view->calls[3].length_scale, 1.0);
}

// The chunks are joined first and one rate then holds for all of them: 200 samples at 11025 Hz
// become 400 at 22050 Hz. With the first chunk's rate they would stay 200.
TEST(SpeakerSynthTest, TakesTheRateOfTheLastChunk) {
    auto [fake, view] = make_fake();
    view->respond = [](const std::string&, double) {
        return std::vector<voice::AudioChunk>{{std::vector<float>(100, 0.1f), 22050},
                                              {std::vector<float>(100, 0.1f), 11025}};
    };
    Speaker speaker(std::move(fake));
    EXPECT_EQ(speaker._synth("x", 1.0).size(), 400u);
}

}  // namespace
