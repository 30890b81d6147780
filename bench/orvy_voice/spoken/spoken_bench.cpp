// The spoken text of every card of a 2,000-card lesson against a 150-rule
// wordify file, with spelling on and with spelling off: lesson assembly does
// this twice per lesson. Target: under 100 ms each.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "base/files.h"
#include "base/format.h"
#include "base/random.h"
#include "orvy_voice/spoken/spoken_text.h"

namespace {

namespace fs = std::filesystem;

// 150 rules shaped like the club's: whole-word abbreviations, a few that
// match anywhere, and spelling overrides for punctuation.
base::Json club_sized_rules() {
    base::Json rules = base::Json::array();
    // These 10 rules set overrideSpell and leave onlyAlone out; the 15 abbreviations below do the
    // reverse. Together they fill 25 of the 150 places.
    const char* punctuation[][2] = {
        {"?", "question mark"}, {".", "period"}, {",", "comma"}, {"/", "stroke"}, {"&", "and"},
        {"+", "plus"},          {"=", "equals"}, {"-", "dash"},  {"(", "open"},   {")", "close"}};
    for (const auto& [c, r] : punctuation)
        rules.push_back({{"characters", c}, {"replacement", r}, {"overrideSpell", true}});
    const char* abbreviations[][2] = {{"CQ", "seek you"},
                                      {"DE", "from"},
                                      {"UR", "your"},
                                      {"RST", "R S T"},
                                      {"73", "best regards"},
                                      {"FB", "fine business"},
                                      {"OM", "old man"},
                                      {"TU", "thank you"},
                                      {"QTH", "location"},
                                      {"WX", "weather"},
                                      {"ABT", "about"},
                                      {"<BT>", "break"},
                                      {"<AR>", "end of message"},
                                      {"<SK>", "end of contact"},
                                      {"5NN", "five nine nine"}};
    for (const auto& [c, r] : abbreviations)
        rules.push_back({{"characters", c}, {"replacement", r}, {"onlyAlone", true}});
    // The fixed seed gives the same rules on each run, so timings of different runs compare like
    // with like.
    base::Rng rng = base::make_rng(5);
    // Fills up to 150 whatever the lists above hold: with their 25 rules, 125 are made here.
    // Nothing checks for repeats, so a random word may occur twice or match an abbreviation.
    while (rules.size() < 150) {
        std::string word;
        // The length, 2 to 4 letters, is drawn once, before the loop counts it down.
        for (auto n = base::between(rng, 2, 4); n > 0; --n)
            word += static_cast<char>('A' + base::below(rng, 26));
        // Zero is one of five equal draws, so about four in five of these rules are onlyAlone and
        // the rest are not.
        rules.push_back({{"characters", word},
                         {"replacement", "word " + word},
                         {"onlyAlone", base::below(rng, 5) != 0}});
    }
    return base::Json{{"wordifications", rules}};
}

// Builds one long text of 2,000 space-separated items and has get_words cut it into cards. About
// half the items come from the phrase list, the rest are random groups of 3 to 5 letters and
// digits.
std::vector<lessons::Word> two_thousand_cards() {
    const std::vector<std::string> phrases = {
        "CQ", "DE", "K7ABC", "{UR|your}", "RST",  "5NN",  "73",           "{QTH|location}",
        "TU", "FB", "OM",    "<BT>",      "ABT?", "K7/P", "{|good copy}", "{NAME|name|1}",
        "WX"};
    base::Rng rng = base::make_rng(9);
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        if (!text.empty()) text += ' ';
        if (base::below(rng, 2) == 0) {
            text += phrases[base::below(rng, phrases.size())];
        } else {
            // The 36 draws, 0 to 35, cover the letters and digits and stop short of the literal's
            // closing null.
            for (auto n = base::between(rng, 3, 5); n > 0; --n)
                text += "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[base::below(rng, 36)];
        }
    }
    return lessons::get_words(text);
}

// Does the work of the three benchmarks below. Rules and cards are made before the timed loop, so
// only the speak_text calls count.
void speak_all(benchmark::State& state, bool spelling, const char* mode) {
    // The random number keeps runs at the same time from sharing a file.
    const fs::path path =
        fs::temp_directory_path() / base::sprintf("orvy-wordify-%u.json", std::random_device{}());
    base::write_file_atomic(path, club_sized_rules().dump());
    const voice::Wordifier rules(path);
    // The file can go only once the Wordifier has been constructed from it.
    base::remove_quietly(path);
    const auto cards = two_thousand_cards();
    size_t characters = 0;
    for (auto _ : state) {
        // Reset on each pass, so spoken_bytes is the total of one pass however many iterations
        // run.
        characters = 0;
        for (const auto& card : cards)
            characters += voice::speak_text(card, &rules, spelling, mode).size();
    }
    // The number of cards get_words returned, not the 2,000 asked for.
    state.counters["cards"] = static_cast<double>(cards.size());
    state.counters["rules"] = static_cast<double>(rules.rules.size());
    state.counters["spoken_bytes"] = static_cast<double>(characters);
}

void BM_SpeakTextSpelling(benchmark::State& state) {
    speak_all(state, true, "plain");
}
void BM_SpeakTextSpellingPhonetic(benchmark::State& state) {
    speak_all(state, true, "phonetic");
}
void BM_SpeakTextWords(benchmark::State& state) {
    speak_all(state, false, "plain");
}
// An iteration is one pass over the whole lesson, so the milliseconds shown compare directly with
// the target.
BENCHMARK(BM_SpeakTextSpelling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpeakTextSpellingPhonetic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpeakTextWords)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
