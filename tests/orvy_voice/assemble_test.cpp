#include "orvy_voice/assemble.h"

#include <gtest/gtest.h>

#include "tests/orvy_voice/engine/fake_voice.h"
#include "tests/support/support.h"

namespace {

using lessons::Word;
using voice::Playback;
using Samples = morse::Samples;

// A Speaker on a fake voice whose answers are preset in its cache, so each
// text's audio is known to the sample; `calls` shows whether the engine ran.
struct CachedSpeaker {
    voice_testing::FakeVoice* fake;
    voice::Speaker speaker;
    CachedSpeaker() : CachedSpeaker(voice_testing::make_fake()) {}
    explicit CachedSpeaker(
        std::pair<std::unique_ptr<voice_testing::FakeVoice>, voice_testing::FakeVoice*> made)
        : fake(made.second), speaker(std::move(made.first)) {}
    void answer(const std::string& text, size_t length, double level) {
        speaker._cache[text] = Samples(length, level);
    }
};

Samples zeros(double seconds) {
    return voice::_silence(seconds);
}
// The keying these tests lay out and compare with: the tone's own edge, at 0.7.
const double RISE_MS = morse::Tone{}.rise_ms;
constexpr double AMPLITUDE = 0.7;

Samples keyed(const std::string& text, const lessons::Settings& s) {
    return morse::render(text, s.timing(), s.dit_frequency, 22050, RISE_MS, AMPLITUDE, 0, 0);
}

// The lesson whole, keyed as above, letters plain.
std::pair<Samples, voice::LessonStats> assembled(const std::vector<Word>& cards,
                                                 const lessons::Settings& s, const Playback& p,
                                                 voice::Speaker* speaker = nullptr,
                                                 double voice_gain = 0.7) {
    return voice::assemble(cards, s, p, nullptr, speaker, voice_gain, RISE_MS, AMPLITUDE, "plain");
}
Samples join(std::initializer_list<Samples> parts) {
    Samples out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
Samples scaled(Samples s, double g) {
    for (auto& x : s)
        x *= g;
    return s;
}

lessons::Settings settings_at(double wpm, double fwpm) {
    lessons::Settings s;
    s.wpm = wpm;
    s.fwpm = fwpm;
    s.pre_space = 0.5;
    return s;
}

// Spoken answers as words, with distinct pauses so each shows in the layout.
Playback with_pauses() {
    Playback p;
    p.voice_spelling = false;
    p.thinking_time = 1.0;
    p.after_thinking_time = 0.5;
    p.card_space = 0.25;
    return p;
}

TEST(AssembleTest, MorseFirstAndSpeakFirstLayouts) {
    const auto s = settings_at(20, 20);
    Playback p = with_pauses();
    CachedSpeaker cs;
    cs.answer("kilo", 300, 0.8);
    const std::vector<Word> cards = {Word("{K|kilo}")};

    auto [recognition, stats] = assembled(cards, s, p, &cs.speaker, 0.5);
    EXPECT_EQ(recognition, join({zeros(0.5), keyed("K", s), zeros(1.0),
                                 scaled(Samples(300, 0.8), 0.5), zeros(0.5), zeros(0.25)}));
    EXPECT_EQ(stats.cards, 1);
    EXPECT_EQ(stats.morse, 1);
    EXPECT_EQ(stats.spoken, 1);

    p.speak_first = true;
    auto familiarity = assembled(cards, s, p, &cs.speaker, 0.5).first;
    EXPECT_EQ(familiarity, join({zeros(0.5), scaled(Samples(300, 0.8), 0.5), zeros(1.0),
                                 keyed("K", s), zeros(0.5), zeros(0.25)}));
    EXPECT_TRUE(cs.fake->calls.empty());  // everything came from the cache
}

TEST(AssembleTest, VoiceOnlyAndSilentCards) {
    const auto s = settings_at(20, 20);
    Playback p = with_pauses();
    CachedSpeaker cs;
    cs.answer("answer", 200, 0.4);

    // A voice-only card: thinking time, voice, after-thinking time, card space.
    auto [voice_only, a] = assembled({Word("{|answer}")}, s, p, &cs.speaker, 1.0);
    EXPECT_EQ(voice_only,
              join({zeros(0.5), zeros(1.0), Samples(200, 0.4), zeros(0.5), zeros(0.25)}));
    EXPECT_EQ(a.cards, 1);
    EXPECT_EQ(a.spoken, 1);
    EXPECT_EQ(a.morse, 0);

    // A card that keys K and says nothing: Morse, after-thinking time, card space.
    auto [silent, b] = assembled({Word("{K|}")}, s, p, &cs.speaker, 1.0);
    EXPECT_EQ(silent, join({zeros(0.5), keyed("K", s), zeros(0.5), zeros(0.25)}));
    EXPECT_EQ(b.spoken, 0);
    EXPECT_EQ(b.morse, 1);

    // Spelling on: the voice-only card says nothing and adds nothing.
    p.voice_spelling = true;
    EXPECT_THROW(assembled({Word("{|answer}")}, s, p, &cs.speaker), base::ValueError);
}

TEST(AssembleTest, RepeatsAndTheirGaps) {
    EXPECT_NEAR(voice::repeat_gap(settings_at(20, 10),
                                  [] {
                                      Playback p;
                                      p.repeat_spacing = 1;
                                      return p;
                                  }()),
                0.84, 1e-12);
    EXPECT_NEAR(voice::repeat_gap(settings_at(12, 12),
                                  [] {
                                      Playback p;
                                      p.repeat_spacing = 2;
                                      return p;
                                  }()),
                1.4, 1e-12);

    const auto s = settings_at(12, 12);
    Playback p;
    p.repeats = 2;
    p.repeat_spacing = 2;  // 1.4 s, longer than the word gap: kept as it is
    const auto k = keyed("K", s);
    EXPECT_EQ(assembled({Word("K")}, s, p).first,
              join({zeros(0.5), k, zeros(1.4), k, zeros(1.4), k}));

    p.repeats = -3;  // plays once
    EXPECT_EQ(assembled({Word("K")}, s, p).first, join({zeros(0.5), k}));
}

TEST(AssembleTest, MorseNeverRunsIntoMorse) {
    // Plain copy practice: no voice, no pauses, repeat spacing 0.
    const auto s = settings_at(20, 10);
    const Samples word_gap = zeros(s.timing().word_gap);
    const auto k = keyed("K", s), r = keyed("R", s);
    Playback p;
    EXPECT_EQ(assembled({Word("K"), Word("R")}, s, p).first, join({zeros(0.5), k, word_gap, r}));

    p.repeats = 1;
    p.card_space = 0.1;  // shorter than the word gap: raised to it
    EXPECT_EQ(assembled({Word("K")}, s, p).first, join({zeros(0.5), k, word_gap, k, zeros(0.1)}));

    p.repeats = 0;
    p.card_space = 3.0;  // longer pauses stay exactly as they are
    EXPECT_EQ(assembled({Word("K"), Word("R")}, s, p).first,
              join({zeros(0.5), k, zeros(3.0), r, zeros(3.0)}));
}

TEST(AssembleTest, DroppedCharactersNegativePausesAndNothingToRender) {
    const auto s = settings_at(20, 20);
    Playback p;
    p.thinking_time = -2;  // no silence, not an error
    p.after_thinking_time = -1;
    auto [samples, stats] = assembled({Word("K#"), Word("\\")}, s, p);
    EXPECT_EQ(samples, join({zeros(0.5), keyed("K", s)}));
    EXPECT_EQ(stats.dropped, (std::vector<std::string>{"#", "\\"}));
    EXPECT_EQ(stats.cards, 1);

    // No cards at all, and cards of which nothing can be keyed with nothing
    // said: the second would be a file of silence.
    EXPECT_EQ(testing_support::error_of([&] { assembled({}, s, p); }),
              "ValueError: nothing to render");
    EXPECT_EQ(testing_support::error_of([&] {
                  assembled({Word("#"), Word("%")}, s, p);
              }),
              "UnknownCharacter: nothing in this lesson can be sent as Morse");
    lessons::Settings stopped = s;
    stopped.wpm = 0;
    EXPECT_THROW(assembled({Word("K")}, stopped, p), base::ValueError);
}

TEST(AssembleTest, PrimesOnceAndSkipsTheVoiceWhenOff) {
    const auto s = settings_at(20, 20);
    Playback p;  // spelling on: "K" -> "K", "ARE" -> "A R E"
    CachedSpeaker cs;
    auto [samples, stats] = assembled({Word("K"), Word("ARE")}, s, p, &cs.speaker);
    EXPECT_EQ(stats.spoken, 2);
    EXPECT_EQ(cs.fake->calls.size(), 1u);  // one primed batch
    EXPECT_EQ(cs.fake->calls[0].text, "K. A R E.");

    CachedSpeaker off;
    p.voice_enabled = false;
    auto [morse_only, st] = assembled({Word("K")}, s, p, &off.speaker);
    EXPECT_EQ(st.spoken, 0);
    EXPECT_TRUE(off.fake->calls.empty());
    EXPECT_EQ(morse_only, join({zeros(0.5), keyed("K", s)}));
}

// A lesson beyond the limit is refused from its layout, its answers not said
// yet, before the voice says anything or any audio is made; what the layout
// leaves out (the after-thinking time of a card spoken first without Morse)
// counts nothing.
TEST(AssembleTest, ALessonOverTheLimitIsRefusedBeforeRendering) {
    const auto s = settings_at(20, 20);  // "K": 9 units of 60 ms
    Playback spaced;
    spaced.card_space = 600;
    Playback repeated;  // 101 plays and 100 gaps of 71 word spaces: 3036.54 s a card
    repeated.repeats = 100;
    repeated.repeat_spacing = 71;
    Playback thinking;  // only a spoken card has a thinking time
    thinking.thinking_time = 600;
    Playback first;  // the after-thinking time follows a card's Morse
    first.speak_first = true;
    first.voice_spelling = false;
    first.after_thinking_time = 600;
    const std::string over = "ValueError: the lesson would last ";
    const std::string limit = ", more than the limit of 24 h";
    const struct Case {
        const char* name;
        Playback playback;
        const char* card;
        size_t cards;
        bool with_voice;
        std::string refusal;  // "" when it is not refused
    } cases[] = {
        {"card space", spaced, "K", 145, false, over + "24 h 11 min 19 s" + limit},
        // and a word gap between one card's last play and the next card's first
        {"repeats", repeated, "K", 29, false, over + "24 h 27 min 54 s" + limit},
        {"thinking with a voice", thinking, "K", 145, true, over + "24 h 11 min 19 s" + limit},
        {"thinking without a voice", thinking, "K", 145, false, ""},
        {"spoken first, then Morse", first, "{K|kilo}", 145, true,
         over + "24 h 11 min 19 s" + limit},
        {"spoken first without Morse", first, "{|kilo}", 145, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Word> cards(c.cards, Word(c.card));
        CachedSpeaker cs;
        cs.answer("kilo", 100, 0.5);
        const std::string error = testing_support::error_of(
            [&] { assembled(cards, s, c.playback, c.with_voice ? &cs.speaker : nullptr); });
        EXPECT_EQ(error, c.refusal.empty() ? "no error" : c.refusal);
        EXPECT_TRUE(cs.fake->calls.empty());
    }
}

TEST(LessonAudioTest, BlocksOfAnySizeMakeTheWholeLesson) {
    const auto s = settings_at(20, 12);
    Playback p = with_pauses();
    p.repeats = 1;
    CachedSpeaker cs;
    cs.answer("kilo", 3000, 0.8);
    cs.answer("romeo", 5000, -0.6);
    const std::vector<Word> cards = {Word("{K|kilo}"), Word("{|romeo}"), Word("R#"),
                                     Word("{KR|kilo}")};
    const Samples whole = assembled(cards, s, p, &cs.speaker, 0.5).first;
    for (size_t block : {size_t{1}, size_t{333}, size_t{22050}}) {
        std::vector<size_t> laid_out;
        voice::LessonAudio audio(cards, s, p, nullptr, &cs.speaker, 0.5, RISE_MS, AMPLITUDE,
                                 "plain", [&](size_t n) { laid_out.push_back(n); },
                                 voice::LayOut::first, {});
        EXPECT_EQ(laid_out, (std::vector<size_t>{1, 2, 3, 4}));
        ASSERT_EQ(audio.size(), whole.size());
        EXPECT_EQ(audio.stats().dropped, std::vector<std::string>{"#"});
        Samples read;
        std::vector<double> out(block);
        while (const size_t n = audio.read(out))
            read.insert(read.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(read, whole) << block;
        EXPECT_EQ(audio.read(out), 0u);
    }
    // What the callback throws ends the layout.
    EXPECT_THROW(
        voice::LessonAudio(cards, s, p, nullptr, &cs.speaker, 0.5, RISE_MS, AMPLITUDE, "plain",
                           [](size_t n) {
                               if (n == 2) throw base::Cancelled("cancelled");
                           },
                           voice::LayOut::first, {}),
        base::Cancelled);
}

// Laid out as it is read, a lesson is the same lesson, its answers said in
// the same batches, each only when its first sample is due.
TEST(LessonAudioTest, LaidOutAsReadIsTheSameLessonSaidLater) {
    const auto s = settings_at(20, 20);
    const std::vector<Word> cards = {Word("K"), Word("R"),  Word("S"),  Word("ARE"),
                                     Word("T"), Word("EE"), Word("M#"), Word("KR")};
    for (const bool speak_first : {false, true}) {
        SCOPED_TRACE(speak_first);
        Playback p = with_pauses();
        p.voice_spelling = true;
        p.speak_first = speak_first;
        p.repeats = 1;
        CachedSpeaker first;
        const Samples whole = assembled(cards, s, p, &first.speaker, 0.5).first;
        for (size_t block : {size_t{1}, size_t{333}, size_t{22050}}) {
            CachedSpeaker later;
            std::vector<size_t> laid_out;
            voice::LessonAudio audio(cards, s, p, nullptr, &later.speaker, 0.5, RISE_MS, AMPLITUDE,
                                     "plain", [&](size_t n) { laid_out.push_back(n); },
                                     voice::LayOut::as_read, {});
            EXPECT_TRUE(laid_out.empty());
            Samples read;
            std::vector<double> out(block);
            size_t reads = 0;
            while (const size_t n = audio.read(out)) {
                // The lead-in (and, keyed first, the first Morse) come
                // before anything is said.
                if (reads++ == 0) {
                    EXPECT_TRUE(later.fake->calls.empty()) << block;
                }
                read.insert(read.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
            }
            EXPECT_EQ(read, whole) << block;
            EXPECT_EQ(audio.size(), whole.size());
            EXPECT_EQ(laid_out, (std::vector<size_t>{1, 2, 3, 4, 5, 6, 7, 8}));
            EXPECT_EQ(later.fake->texts(), first.fake->texts());
            EXPECT_EQ(audio.stats().spoken, 8);
            EXPECT_EQ(audio.stats().dropped, std::vector<std::string>{"#"});
        }
    }
    // Cards of which nothing can be keyed, with nothing said, are refused
    // before anything is laid out: they would be a file of silence.
    Playback p = with_pauses();
    EXPECT_EQ(testing_support::error_of([&] {
                  voice::LessonAudio empty({Word("#")}, s, p, nullptr, nullptr, 0.5, RISE_MS,
                                           AMPLITUDE, "plain", {}, voice::LayOut::as_read, {});
              }),
              "UnknownCharacter: nothing in this lesson can be sent as Morse");
}

TEST(SilenceTest, RoundsHalfToEvenAndNeverBelowZero) {
    EXPECT_EQ(voice::_silence(2.5 / 22050).size(), 2u);
    EXPECT_EQ(voice::_silence(3.5 / 22050).size(), 4u);
    EXPECT_EQ(voice::_silence(-1).size(), 0u);
}

}  // namespace
