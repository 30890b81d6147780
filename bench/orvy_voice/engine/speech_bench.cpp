// The speech engine's front end and the Speaker's priming, on the test voice
// of tests/fixtures/voice:
// - phonemizing and mapping 1,000 short card texts (target: under 100 ms);
// - the engine calls that priming a 300-card lesson makes, which must equal
//   the number of six-text batches of its to-do list.
#include <benchmark/benchmark.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "base/random.h"
#include "base/text.h"
#include "orvy_voice/engine/piper_voice.h"
#include "orvy_voice/engine/speaker.h"

namespace {

const std::filesystem::path kVoice =
    std::filesystem::path(ORVY_FIXTURES) / "voice" / "test_voice.onnx";

// Card texts as the spoken-text rules make them: characters said one by one
// ("C Q"), spelled ("sea cue") and phonetic ("Charlie Quebec"), 1 to 5 characters.
std::vector<std::string> card_texts(size_t n, uint64_t seed) {
    static const char* spelled[] = {"ay",    "bee",        "sea", "dee", "ee", "F",   "jee",
                                    "aitch", "eye",        "jay", "kay", "el", "em",  "en",
                                    "oh",    "pee",        "cue", "ar",  "es", "tee", "you",
                                    "vee",   "double you", "ex",  "why", "zee"};
    static const char* phonetic[] = {
        "Alfa",   "Bravo", "Charlie", "Delta",  "Echo",     "Foxtrot", "Golf",   "Hotel",  "India",
        "Juliet", "Kilo",  "Leemuh",  "Mike",   "November", "Oscar",   "Papa",   "Quebec", "Romeo",
        "Sierra", "Tango", "Uniform", "Victor", "Whiskey",  "X-ray",   "Yankee", "Zulu"};
    base::Rng rng = base::make_rng(seed);
    std::vector<std::string> out;
    for (size_t i = 0; i < n; ++i) {
        const auto mode = base::below(rng, 3);
        const auto chars = base::between(rng, 1, 5);
        std::string text;
        for (long long c = 0; c < chars; ++c) {
            const auto letter = base::below(rng, 26);
            if (c) text += ' ';
            if (mode == 0)
                text += static_cast<char>('A' + letter);
            else
                text += mode == 1 ? spelled[letter] : phonetic[letter];
        }
        out.push_back(text);
    }
    return out;
}

void BM_PhonemizeAndMap1000CardTexts(benchmark::State& state) {
    const voice::PiperVoice voice(kVoice);
    const auto texts = card_texts(1000, 7);
    size_t sentences = 0, ids = 0;
    for (auto _ : state) {
        sentences = ids = 0;
        for (const auto& text : texts)
            for (const auto& sentence : voice::text_phrases(text, voice.config())) {
                ++sentences;
                for (const auto& phrase : sentence)
                    ids += phrase.ids.size();
            }
        benchmark::DoNotOptimize(ids);
    }
    state.counters["texts"] = static_cast<double>(texts.size());
    state.counters["sentences"] = static_cast<double>(sentences);
    state.counters["ids"] = static_cast<double>(ids);
    state.counters["target_ms"] = 100;
}
BENCHMARK(BM_PhonemizeAndMap1000CardTexts)->Unit(benchmark::kMillisecond);

class CountingVoice : public voice::VoiceModel {
  public:
    explicit CountingVoice(std::unique_ptr<voice::VoiceModel> inner) : inner_(std::move(inner)) {}
    size_t calls = 0;
    std::vector<voice::AudioChunk> synthesize(const std::string& text,
                                              const voice::SynthesisConfig& config) override {
        ++calls;
        return inner_->synthesize(text, config);
    }

  private:
    std::unique_ptr<voice::VoiceModel> inner_;
};

// The to-do list that priming builds: trimmed, not blank, at most 3 words, new.
size_t texts_to_prime(const std::vector<std::string>& texts) {
    std::set<std::string> seen;
    for (const auto& t : texts) {
        const std::string s = base::trim(t);
        size_t words = 0;
        bool in_word = false;
        for (char32_t c : base::to_u32(s)) {
            if (!base::is_space(c) && !in_word) ++words;
            in_word = !base::is_space(c);
        }
        if (!s.empty() && words <= 3) seen.insert(s);
    }
    return seen.size();
}

// Priming the card texts of a 300-card lesson, said one character at a time
// as in the club's recognition drills ("K", "C Q", "7 3 R").
void BM_Prime300CardLesson(benchmark::State& state) {
    std::vector<std::string> cards;
    base::Rng rng = base::make_rng(11);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int i = 0; i < 300; ++i) {
        std::string text;
        for (long long c = base::between(rng, 1, 4); c > 0; --c) {
            if (!text.empty()) text += ' ';
            text += alphabet[base::below(rng, alphabet.size())];
        }
        cards.push_back(text);
    }
    const size_t todo = texts_to_prime(cards);
    const size_t batches = (todo + 5) / 6;
    size_t calls = 0, cached = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto counting = std::make_unique<CountingVoice>(voice::load_piper_voice(kVoice));
        CountingVoice* view = counting.get();
        voice::Speaker speaker(std::move(counting));
        state.ResumeTiming();
        speaker.prime(cards);
        calls = view->calls;
        cached = speaker._cache.size();
    }
    state.counters["cards"] = static_cast<double>(cards.size());
    state.counters["to_prime"] = static_cast<double>(todo);
    state.counters["batches"] = static_cast<double>(batches);
    state.counters["engine_calls"] = static_cast<double>(calls);
    state.counters["cached"] = static_cast<double>(cached);
    state.counters["calls_equal_batches"] = calls == batches ? 1 : 0;
}
BENCHMARK(BM_Prime300CardLesson)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
