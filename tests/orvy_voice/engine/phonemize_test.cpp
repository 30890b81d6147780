// Phonemes from espeak-ng 1.51 (Debian 12's), with each clause's punctuation
// read from the clause espeak-ng cut (clause_end_test.cpp has the rules).
#include <gtest/gtest.h>

#include <thread>

#include "base/errors.h"
#include "base/text.h"
#include "orvy_voice/engine/phonemize.h"

namespace {

std::vector<std::string> sentences(std::string_view text, const std::string& voice = "en-us") {
    std::vector<std::string> out;
    for (const auto& s : voice::phonemize(text, voice))
        out.push_back(base::to_utf8(s));
    return out;
}

using Sentences = std::vector<std::string>;

TEST(PhonemizeTest, PunctuationEndsOrJoinsSentences) {
    const struct {
        const char* text;
        Sentences expected;
    } cases[] = {
        {"K", {"kˈeɪ"}},
        {"K.", {"kˈeɪ."}},
        {"K. R. S.", {"kˈeɪ.", "ˈɑːɹ.", "ˈɛs."}},
        {"Hello, world! How are you? Fine; thanks: ok.",
         {"həlˈoʊ, wˈɜːld!", "hˈaʊ ɑːɹ juː?", "fˈaɪn; θˈæŋks: ˌoʊkˈeɪ."}},
        {"He said \"hi.\" Then", {"hiː sˈɛd hˈaɪ.", "ðˈɛn"}},
        {"Go (now). Then", {"ɡˌoʊ nˈaʊ.", "ðˈɛn"}},
        {"Hi. 73 ok", {"hˈaɪ.", "sˈɛvənti θɹˈiː ˌoʊkˈeɪ"}},
        {"Line one\nLine two", {"lˈaɪn wˈʌn lˈaɪn tˈuː"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sentences(c.text), c.expected) << c.text;
}

// espeak-ng has read one character of the next clause ahead; when that
// character takes two or three bytes, the step back must take them all.
TEST(PhonemizeTest, NextClauseStartingWithANonAsciiLetter) {
    const struct {
        const char* text;
        Sentences expected;
    } cases[] = {
        {"Yes. Über alles, élan.", {"jˈɛs.", "ˈuːbɚɹ ɐlˈɛz, eɪlˈɑːn."}},
        {"Hi.   Ärger", {"hˈaɪ.", "ˈɛədʒɚ"}},
        {"Ten: Über", {"tˈɛn: ˈuːbɚ"}},
        {"A, ñ", {"ˈeɪ, ˌɛntˈɪldə"}},
        {"Äh. Øre; ﬁn: ça.", {"ˈɛ.", "ˈoːɹ; fˈɪn: sˈɑː."}},
        {"Hi! ¿Qué? Ja", {"hˈaɪ!", "kwˈeɪ?", "jˈɑː"}},
        {"Hi. «Ça», ok", {"hˈaɪ.", "sˈɑː, ˌoʊkˈeɪ"}},
        {"Hi. ÉÉ, ok", {"hˈaɪ.", "ɪˈeɪ, ˌoʊkˈeɪ"}},
        {"End.”  Ärger", {"ˈɛnd.", "ˈɛədʒɚ"}},
        {"a。b", {"ˈeɪ", "bˈiː"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sentences(c.text), c.expected) << c.text;
}

// The clause is the text up to the character espeak-ng read ahead, which may
// be a bracket right after the mark or the first letter after spaces.
TEST(PhonemizeTest, ClausesAsEspeakNgCutsThem) {
    const struct {
        const char* text;
        Sentences expected;
    } cases[] = {
        {"Yes.) Now", {"jˈɛs.", "nˈaʊ"}},
        {"Hi? \"Now\" go", {"hˈaɪ?", "nˈaʊ ɡˈoʊ"}},
        {"Yes。!Now go.", {"jˈɛs", "nˈaʊ ɡˈoʊ."}},
        {"Yes, . Now", {"jˈɛs, nˈaʊ"}},
        {"Hi!\n\nThere?\n\nYes", {"hˈaɪ", "ðˈɛɹ", "jˈɛs"}},
        {"Wait . . . what", {"wˈeɪt.", "wˌʌt"}},
        {"sea. cue.", {"sˈiː kjˈuː."}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sentences(c.text), c.expected) << c.text;
}

// A text ending in exactly two full stops leaves one with espeak-ng, which
// would start the next text with "dot".
TEST(PhonemizeTest, NoTextLeavesInputForTheNext) {
    for (const char* first : {"K..", "Hi ..", "K\"..", "K.", "K?.", "Wait...", "K. ."}) {
        sentences(first);
        EXPECT_EQ(sentences("R."), Sentences{"ˈɑːɹ."}) << first;
    }
}

TEST(PhonemizeTest, DropsLanguageSwitchMarks) {
    const auto out = sentences("Bonjour le weekend, ça va?", "fr");
    EXPECT_EQ(out, (Sentences{"bɔ̃ʒˈuʁ lə- wiːkˈɛnd, sa vˈa?"}));
}

TEST(PhonemizeTest, PhonemesAreDecomposed) {
    // espeak-ng writes "ç" as one code point; the voices know it as "c" + U+0327.
    const auto out = voice::phonemize("ich", "de");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NE(out[0].find(U"c\u0327"), std::u32string::npos);
    EXPECT_EQ(out[0].find(U'\u00e7'), std::u32string::npos);
}

TEST(PhonemizeTest, EmptyAndOddText) {
    EXPECT_TRUE(voice::phonemize("", "en-us").empty());
    EXPECT_TRUE(voice::phonemize(" \n\t ", "en-us").empty());
    // A NUL would end espeak-ng's text early; it is left out instead.
    EXPECT_EQ(sentences(std::string_view("K\0R.", 4)), sentences("KR."));
    EXPECT_NO_THROW(voice::phonemize("K\xff\xfe.", "en-us"));
}

TEST(PhonemizeTest, UnknownVoice) {
    EXPECT_THROW(voice::phonemize("K", "zz-nonexistent"), base::LookupError);
    EXPECT_THROW(voice::check_espeak_voice("zz-nonexistent"), base::LookupError);
    EXPECT_NO_THROW(voice::check_espeak_voice("en-us"));
    EXPECT_EQ(sentences("K"), Sentences{"kˈeɪ"});
}

TEST(PhonemizeTest, CallsFromTwoThreadsDoNotMix) {
    const auto english = sentences("Hello, world! How are you?");
    const auto german = sentences("Guten Tag, wie geht es?", "de");
    std::vector<Sentences> a, b;
    std::thread t1([&] {
        for (int i = 0; i < 30; ++i)
            a.push_back(sentences("Hello, world! How are you?"));
    });
    std::thread t2([&] {
        for (int i = 0; i < 30; ++i)
            b.push_back(sentences("Guten Tag, wie geht es?", "de"));
    });
    t1.join();
    t2.join();
    for (const auto& s : a)
        EXPECT_EQ(s, english);
    for (const auto& s : b)
        EXPECT_EQ(s, german);
}

}  // namespace
